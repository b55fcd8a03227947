# Blob features from Python against cv2.connectedComponentsWithStats
# (python_features.py), on the scene the label host writes; built with the
# binding's overhead benchmark (python_overhead.cmake).
if(TARGET qx_python)
  file(GENERATE OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/bench_python_features
       CONTENT "#!/bin/sh\nPYTHONPATH='${CMAKE_SOURCE_DIR}/python' PYTHONDONTWRITEBYTECODE=1 exec ${Python_EXECUTABLE} '${CMAKE_CURRENT_SOURCE_DIR}/python_features.py' '$<TARGET_FILE:qxbench_label_host>' \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
endif()
