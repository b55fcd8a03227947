find_package(PNG REQUIRED)
qx_add_bench(bench_decode SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_decode.cpp
             LINKS porta pixo envo freeimage PNG::PNG)
if(OpenCV_FOUND)
  # The peer: cv::imdecode of the same encoded bytes.
  target_link_libraries(bench_decode PRIVATE ${OpenCV_LIBS})
  target_compile_definitions(bench_decode PRIVATE QX_BENCH_OPENCV=1)
endif()
