# bench_cut: shots of a bull's-eye and a rake over a 4000 x 3000 RGB frame
# against OpenCV's remap (INTER_LINEAR) taking the same bilinear samples.
if(OpenCV_FOUND)
  qx_add_bench(bench_cut SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_cut.cpp
               LINKS trax canvo colx geon pixo tablo envo heapo ${OpenCV_LIBS})
endif()
