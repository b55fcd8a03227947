qx_add_bench(bench_colx SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_colx.cpp LINKS colx heapo envo)
