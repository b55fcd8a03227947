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
