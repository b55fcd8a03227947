# Helpers shared by every library, test and benchmark of the tree.

set(QX_INCLUDE_DIR ${CMAKE_SOURCE_DIR}/include)

# The project version (top-level CMakeLists.txt) is the one version number:
# its major is the SONAME and the symbol version of the export script, and
# envo's qxGetVersion reports major and minor.
set(QX_VERSION_SCRIPT ${CMAKE_BINARY_DIR}/exports.map)
configure_file(${CMAKE_SOURCE_DIR}/cmake/exports.map.in ${QX_VERSION_SCRIPT} @ONLY)
include(${CMAKE_SOURCE_DIR}/cmake/qx_install.cmake)

# qx_add_library(name SOURCES ... [LINKS ...] [PRIVATE_LINKS ...] [NO_HEAPO])
# One shared library with SONAME the project's major version, hidden symbols
# and the export version script; every library links the memory pool unless
# NO_HEAPO.  The library is also registered for `make install`
# (qx_install.cmake).
function(qx_add_library name)
  cmake_parse_arguments(ARG "NO_HEAPO" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${QX_INCLUDE_DIR}>
                             $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
                             PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src/internal)
  set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION}
                        SOVERSION ${PROJECT_VERSION_MAJOR} LINK_DEPENDS ${QX_VERSION_SCRIPT})
  target_compile_definitions(${name} PRIVATE QX_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
                             QX_VERSION_MINOR=${PROJECT_VERSION_MINOR})
  target_link_options(${name} PRIVATE -Wl,--version-script=${QX_VERSION_SCRIPT}
                      -Wl,--no-undefined)
  if(NOT ARG_NO_HEAPO)
    target_link_libraries(${name} PUBLIC heapo)
  endif()
  if(ARG_LINKS)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  endif()
  if(ARG_PRIVATE_LINKS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LINKS})
  endif()
  set(public_links ${ARG_LINKS})
  if(NOT ARG_NO_HEAPO)
    list(PREPEND public_links heapo)
  endif()
  qx_install_library(${name} ${public_links})
endfunction()

# qx_add_test(name SOURCES ... LINKS ...)
# One GoogleTest program, registered with ctest as one test.
function(qx_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${QX_INCLUDE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # Requests too large for memory must come back as null, as in a plain
  # build, rather than stop the sanitizer run.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
                       "ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1")
endfunction()

# qx_add_bench(name SOURCES ... LINKS ...)
function(qx_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${QX_INCLUDE_DIR})
endfunction()
