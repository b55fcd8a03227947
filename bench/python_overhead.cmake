# The Python binding's overhead (python_overhead.py): labelling from Python
# against the same call from C, numpy-to-image conversion against
# numpy.copy.  Built when the binding is (QX_PYTHON); bench_python_overhead
# is a small script that runs the Python side with the C helper.
if(TARGET qx_python)
  add_executable(qxbench_label_host ${CMAKE_CURRENT_SOURCE_DIR}/label_host.cpp)
  target_link_libraries(qxbench_label_host PRIVATE blob pixo colx envo heapo)
  target_include_directories(qxbench_label_host PRIVATE ${QX_INCLUDE_DIR})
  add_dependencies(qxbench_label_host qx_python)
  file(GENERATE OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/bench_python_overhead
       CONTENT "#!/bin/sh\nPYTHONPATH='${CMAKE_SOURCE_DIR}/python' PYTHONDONTWRITEBYTECODE=1 exec ${Python_EXECUTABLE} '${CMAKE_CURRENT_SOURCE_DIR}/python_overhead.py' '$<TARGET_FILE:qxbench_label_host>' \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
endif()
