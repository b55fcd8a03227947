# The fuzz configuration (QX_FUZZ): clang, the sanitizer build, libFuzzer's
# coverage instrumentation in every library, and one shared sanitizer
# runtime for the libraries and the fuzz programs (the libraries are linked
# with --no-undefined, so they need the runtime as a library of their own).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_C_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QX_FUZZ needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()
set(QX_SANITIZE ON)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                OUTPUT_VARIABLE QX_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(QX_ASAN_RUNTIME_DIR ${QX_ASAN_RUNTIME} DIRECTORY)
add_compile_options(-g -fsanitize=fuzzer-no-link -shared-libsan)
add_link_options(-shared-libsan -Wl,-rpath,${QX_ASAN_RUNTIME_DIR})
