qx_add_bench(bench_colour SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_colour.cpp
             LINKS pixo tablo envo heapo)
if(OpenCV_FOUND)
  # The peer: cvtColor / threshold / split on the same pixels.
  target_link_libraries(bench_colour PRIVATE ${OpenCV_LIBS})
  target_compile_definitions(bench_colour PRIVATE QX_BENCH_OPENCV=1)
endif()
