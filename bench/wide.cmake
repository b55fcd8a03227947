# bench_wide: the 16-bit gray paths of morfo and filtra against OpenCV on
# CV_16U.
if(TARGET morfo AND TARGET filtra)
  qx_add_bench(bench_wide SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_wide.cpp
               LINKS filtra morfo pixo tablo envo heapo)
  if(OpenCV_FOUND)
    target_link_libraries(bench_wide PRIVATE opencv_core opencv_imgproc)
    target_compile_definitions(bench_wide PRIVATE QX_BENCH_OPENCV=1)
  endif()
endif()
