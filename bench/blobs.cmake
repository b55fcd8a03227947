# Labelling a 4000 x 3000 binary scene into raw and cluster blobs, against
# OpenCV's connected components with statistics when OpenCV is installed.
if(TARGET blob)
  qx_add_bench(bench_blobs SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_blobs.cpp
               LINKS blob colx pixo tablo envo heapo)
  if(OpenCV_FOUND)
    target_link_libraries(bench_blobs PRIVATE opencv_core opencv_imgproc)
    target_compile_definitions(bench_blobs PRIVATE QX_BENCH_OPENCV=1)
  endif()
endif()
