# bench_morfo: thresholds, morphology and the distance transform of 4000 x
# 3000 pictures, against OpenCV (single-threaded) when installed.
if(TARGET morfo)
  qx_add_bench(bench_morfo SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_morfo.cpp
               LINKS morfo pixo tablo envo heapo)
  if(OpenCV_FOUND)
    target_link_libraries(bench_morfo PRIVATE opencv_core opencv_imgproc)
    target_compile_definitions(bench_morfo PRIVATE QX_BENCH_OPENCV=1)
  endif()
endif()
