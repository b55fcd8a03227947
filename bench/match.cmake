# Template matching on a 1024 x 1024 textured scene with a 64 x 64 template
# cut from it, against OpenCV's matchTemplate + minMaxLoc (one thread) when
# OpenCV is installed.
if(TARGET fynd)
  qx_add_bench(bench_match SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_match.cpp
               LINKS fynd pixo tablo envo heapo)
  if(OpenCV_FOUND)
    target_link_libraries(bench_match PRIVATE opencv_core opencv_imgproc)
    target_compile_definitions(bench_match PRIVATE QX_BENCH_OPENCV=1)
  endif()
endif()
