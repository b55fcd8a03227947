if(TARGET filtra)
  qx_add_bench(bench_filtra SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_filtra.cpp
               LINKS filtra pixo tablo envo heapo)
  if(OpenCV_FOUND)
    # The peers: medianBlur, Sobel, resize and warpAffine, single-threaded.
    target_link_libraries(bench_filtra PRIVATE ${OpenCV_LIBS})
    target_compile_definitions(bench_filtra PRIVATE QX_BENCH_OPENCV=1)
  endif()
endif()
