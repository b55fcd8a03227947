# Shape models: the accuracy table over rendered scenes (shapo_accuracy) and
# the search timed against OpenCV's linemod and a matchTemplate angle sweep
# (bench_shapo).
if(TARGET shapo AND TARGET porta)
  add_executable(shapo_accuracy ${CMAKE_CURRENT_SOURCE_DIR}/shapo_accuracy.cpp)
  target_link_libraries(shapo_accuracy PRIVATE shapo porta pixo tablo envo heapo)
  target_include_directories(shapo_accuracy PRIVATE ${QX_INCLUDE_DIR}
                             ${CMAKE_SOURCE_DIR}/tests/shapo)
  target_compile_definitions(shapo_accuracy PRIVATE
                             QX_SAMPLE_IMAGE="${CMAKE_SOURCE_DIR}/examples/parts.png")
endif()

if(TARGET shapo AND TARGET porta)
  qx_add_bench(bench_shapo SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_shapo.cpp
               LINKS shapo porta pixo tablo envo heapo)
  target_include_directories(bench_shapo PRIVATE ${CMAKE_SOURCE_DIR}/tests/shapo)
  target_compile_definitions(bench_shapo PRIVATE
                             QX_SAMPLE_IMAGE="${CMAKE_SOURCE_DIR}/examples/parts.png")
  if(OpenCV_FOUND)
    target_link_libraries(bench_shapo PRIVATE opencv_core opencv_imgproc)
    target_compile_definitions(bench_shapo PRIVATE QX_BENCH_OPENCV=1)
    # linemod lives in OpenCV contrib's rgbd module (libopencv-contrib-dev).
    find_package(OpenCV QUIET COMPONENTS rgbd)
    if(TARGET opencv_rgbd)
      target_link_libraries(bench_shapo PRIVATE opencv_rgbd)
      target_compile_definitions(bench_shapo PRIVATE QX_BENCH_LINEMOD=1)
    endif()
  endif()
endif()
