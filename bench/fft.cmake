# bench_fft: our complex forward transforms against FFTW's, single-threaded,
# in the same run.  Built only when FFTW is installed.
if(TARGET PkgConfig::FFTW3)
  qx_add_bench(bench_fft SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_fft.cpp
               LINKS geon envo heapo PkgConfig::FFTW3)
endif()
