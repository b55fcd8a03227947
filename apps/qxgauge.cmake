# qxgauge is the gauging demo of `make demo`: a found circle, a found line
# and a measured width drawn over the sample picture with their values.
if(TARGET metro AND TARGET canvo AND TARGET porta)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(QXGAUGE_CAIRO REQUIRED IMPORTED_TARGET cairo)
  add_executable(qxgauge ${CMAKE_CURRENT_SOURCE_DIR}/qxgauge/main.c)
  target_link_libraries(qxgauge PRIVATE metro canvo porta pixo envo heapo PkgConfig::QXGAUGE_CAIRO m)
  target_include_directories(qxgauge PRIVATE ${QX_INCLUDE_DIR})
  target_compile_definitions(qxgauge PRIVATE
                             QX_SAMPLE_IMAGE="${CMAKE_SOURCE_DIR}/examples/parts.png")
endif()
