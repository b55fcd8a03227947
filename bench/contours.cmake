# Outline tracing of a 4000 x 3000 binary scene of about 5000 blobs: every
# outline (holes included) with qxFindContours and with the bare kernel,
# against OpenCV's findContours (RETR_LIST, CHAIN_APPROX_NONE) when OpenCV
# is installed.
if(TARGET survo)
  qx_add_bench(bench_contours SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_contours.cpp
               LINKS survo kernx colx pixo tablo envo heapo)
  if(OpenCV_FOUND)
    target_link_libraries(bench_contours PRIVATE opencv_core opencv_imgproc)
    target_compile_definitions(bench_contours PRIVATE QX_BENCH_OPENCV=1)
  endif()
endif()
