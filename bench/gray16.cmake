# bench_gray16: 16-bit gray conversions against memcpy of the 16-bit bytes,
# and the 65 536-level histogram against OpenCV's calcHist.
if(TARGET survo)
  qx_add_bench(bench_gray16 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_gray16.cpp
               LINKS survo pixo tablo envo heapo)
  if(OpenCV_FOUND)
    target_link_libraries(bench_gray16 PRIVATE opencv_core opencv_imgproc)
    target_compile_definitions(bench_gray16 PRIVATE QX_BENCH_OPENCV=1)
  endif()
endif()
