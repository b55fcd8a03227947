# bench_metro: sub-pixel edges of a 4000 x 3000 picture against OpenCV's
# GaussianBlur + Canny with the same smoothing (one thread), and the
# geometric circle fit of 10 000 points.
if(TARGET metro)
  qx_add_bench(bench_metro SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_metro.cpp
               LINKS metro pixo tablo envo heapo)
  if(OpenCV_FOUND)
    target_link_libraries(bench_metro PRIVATE opencv_core opencv_imgproc)
    target_compile_definitions(bench_metro PRIVATE QX_BENCH_OPENCV=1)
  endif()
endif()
