# Label images and label lists of the 4000 x 3000 labelling scene
# (blob_scene.h), against OpenCV's connected components when installed.
if(TARGET survo)
  qx_add_bench(bench_labels SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_labels.cpp
               LINKS survo pixo tablo envo heapo)
  if(OpenCV_FOUND)
    target_link_libraries(bench_labels PRIVATE opencv_core opencv_imgproc)
    target_compile_definitions(bench_labels PRIVATE QX_BENCH_OPENCV=1)
  endif()
endif()
