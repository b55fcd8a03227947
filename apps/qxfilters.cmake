# qxfilters writes a contact sheet of the filters and transforms, each tile
# captioned (`make demo`).
if(TARGET filtra AND TARGET porta)
  add_executable(qxfilters ${CMAKE_CURRENT_LIST_DIR}/qxfilters/main.c)
  target_link_libraries(qxfilters PRIVATE qxdemo filtra porta pixo tablo envo heapo m)
  target_include_directories(qxfilters PRIVATE ${QX_INCLUDE_DIR})
  target_compile_definitions(qxfilters PRIVATE
                             QX_SAMPLE_IMAGE="${CMAKE_SOURCE_DIR}/examples/parts.png")
endif()
