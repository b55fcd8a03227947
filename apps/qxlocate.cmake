# qxlocate finds the sample picture's bracket at any angle and scale among
# other parts with a shape model and draws the poses (`make demo`).
if(TARGET shapo AND TARGET porta AND TARGET canvo)
  add_executable(qxlocate ${CMAKE_CURRENT_LIST_DIR}/qxlocate/main.c)
  target_link_libraries(qxlocate PRIVATE qxdemo shapo canvo porta pixo envo heapo m)
  target_include_directories(qxlocate PRIVATE ${QX_INCLUDE_DIR})
  target_compile_definitions(qxlocate PRIVATE
                             QX_SAMPLE_IMAGE="${CMAKE_SOURCE_DIR}/examples/parts.png")
endif()
