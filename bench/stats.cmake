# bench_stats: histogram, projections and pixel count of a 4000 x 3000 gray
# image against memcpy of its bytes (the memory floor), and against OpenCV's
# calcHist / reduce / countNonZero when OpenCV is installed.
if(TARGET survo)
  qx_add_bench(bench_stats SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_stats.cpp
               LINKS survo pixo tablo envo heapo)
  if(OpenCV_FOUND)
    target_link_libraries(bench_stats PRIVATE opencv_core opencv_imgproc)
    target_compile_definitions(bench_stats PRIVATE QX_BENCH_OPENCV=1)
  endif()
endif()
