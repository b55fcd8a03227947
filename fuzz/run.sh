#!/bin/sh
# Runs the image loader fuzz targets from a build of this folder for the
# given number of seconds each (default 120), starting from freshly made
# seeds.  Findings are written into <build>/findings/.  A target that stops
# on a finding does not stop the others: the script goes on with the next
# one and ends with the count of targets that found something (0: none).
#   fuzz/run.sh build/fuzz 300
set -u
build=${1:?usage: run.sh <build dir> [seconds]}
seconds=${2:-120}
# The sanitizer runtime is a shared library here, loaded right after the
# C++ runtime that libFuzzer pulls in; that order is harmless.
# Allocation failures come back as null, as in a plain build: FreeImage
# then gives no bitmap instead of the sanitizer stopping the run.
export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:allocator_may_return_null=1
mkdir -p "$build/seeds" "$build/corpus" "$build/corpus-bitmap" "$build/findings" || exit 1
"$build/make_seeds" "$build/seeds" || exit 1
stopped=0
run() {
    name=$1
    shift
    if ! "$@"; then
        echo "run.sh: $name stopped on a finding (see $build/findings/)" >&2
        stopped=$((stopped + 1))
    fi
}
# The loader targets set load limits of their own (see fuzz_load_image.cpp),
# so no header can ask for more memory than the limit below; a time-out
# (2 s), an out-of-memory stop (1 GiB) or a leak is a finding like a crash.
run fuzz_load_image "$build/fuzz_load_image" -max_total_time="$seconds" -timeout=2 \
    -rss_limit_mb=1024 -artifact_prefix="$build/findings/" -print_final_stats=1 \
    "$build/corpus" "$build/seeds"
# The same files from disk (file name loaders, pages, multi-page documents).
mkdir -p "$build/corpus-file"
run fuzz_load_file "$build/fuzz_load_file" -max_total_time="$seconds" -timeout=2 \
    -rss_limit_mb=1024 -artifact_prefix="$build/findings/" -print_final_stats=1 \
    "$build/corpus-file" "$build/seeds-file"
run fuzz_load_bitmap "$build/fuzz_load_bitmap" -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="$build/findings/" -print_final_stats=1 "$build/corpus-bitmap" "$build/seeds"
# The path cut tool (stated preconditions broken on purpose: build with
# -DQX_FUZZ_PRECONDITIONS=OFF, or a broken one stops the run).
if [ -x "$build/fuzz_cut" ]; then
    mkdir -p "$build/corpus-cut"
    run fuzz_cut "$build/fuzz_cut" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=1024 \
        -artifact_prefix="$build/findings/" -print_final_stats=1 "$build/corpus-cut"
fi
# API-level stress of the image, matrix, mask and pixel libraries; a
# setting QX_FUZZ_TRACE prints the calls an input makes.
if [ -x "$build/fuzz_images" ]; then
    mkdir -p "$build/corpus-images"
    run fuzz_images "$build/fuzz_images" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -malloc_limit_mb=1024 -artifact_prefix="$build/findings/" \
        -print_final_stats=1 "$build/corpus-images"
fi
exit "$stopped"
