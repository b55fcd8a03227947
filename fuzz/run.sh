#!/bin/sh
# Runs both fuzz targets from a build of this folder for the given number of
# seconds each (default 120), starting from freshly made seeds.  Findings
# are written into <build>/findings/.
#   fuzz/run.sh build/fuzz 300
set -eu
build=${1:?usage: run.sh <build dir> [seconds]}
seconds=${2:-120}
# The sanitizer runtime is a shared library here, loaded right after the
# C++ runtime that libFuzzer pulls in; that order is harmless.
# Allocation failures come back as null, as in a plain build: FreeImage
# then gives no bitmap instead of the sanitizer stopping the run.
export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:allocator_may_return_null=1
mkdir -p "$build/seeds" "$build/corpus" "$build/corpus-bitmap" "$build/findings"
"$build/make_seeds" "$build/seeds"
# Fork mode goes on after a timeout or an out-of-memory stop (FreeImage
# allocates whatever size a header claims, so a few hundred bytes can ask
# for gigabytes); such inputs are kept in findings/ and counted, crashes
# still end the run.
"$build/fuzz_load_image" -fork=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 \
    -artifact_prefix="$build/findings/" -print_final_stats=1 "$build/corpus" "$build/seeds"
"$build/fuzz_load_bitmap" -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="$build/findings/" -print_final_stats=1 "$build/corpus-bitmap" "$build/seeds"
# API-level stress of the image, matrix, mask and pixel libraries; a
# setting QX_FUZZ_TRACE prints the calls an input makes.
if [ -x "$build/fuzz_images" ]; then
    mkdir -p "$build/corpus-images"
    "$build/fuzz_images" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -malloc_limit_mb=1024 -artifact_prefix="$build/findings/" -print_final_stats=1 \
        "$build/corpus-images"
fi
