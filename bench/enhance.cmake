qx_add_bench(bench_enhance SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_enhance.cpp
             LINKS lumo halvo kernx pixo tablo envo heapo)
if(OpenCV_FOUND)
  # The peers: GaussianBlur, and GaussianBlur + addWeighted for the sharpen.
  target_link_libraries(bench_enhance PRIVATE ${OpenCV_LIBS})
  target_compile_definitions(bench_enhance PRIVATE QX_BENCH_OPENCV=1)
endif()
