qx_add_bench(bench_frame SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_frame.cpp LINKS heapo tablo envo)
