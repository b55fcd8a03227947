#!/bin/sh
# Runs the API-level stress targets (analysis, collections, geometry, controls) from a
# build of this folder for the given number of seconds each (default 300).
# Best configured with -DQX_FUZZ_PRECONDITIONS=OFF, so the targets may break
# stated preconditions and reach the safe paths behind them.  Each target
# goes on after a crash (fork mode); findings are written into
# <build>/findings-<target>/.  A target that ends on a finding does not stop
# the others; the script ends with the count of such targets.
#   fuzz/run_api.sh build/fuzz 600
set -u
build=${1:?usage: run_api.sh <build dir> [seconds]}
seconds=${2:-300}
export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
stopped=0
for target in analysis collections geometry controls; do
    mkdir -p "$build/corpus-$target" "$build/findings-$target" || exit 1
    "$build/fuzz_$target" -fork=1 -ignore_crashes=1 -max_total_time="$seconds" -max_len=4096 \
        -timeout=20 -rss_limit_mb=2048 -artifact_prefix="$build/findings-$target/" \
        -print_final_stats=1 "$build/corpus-$target" ||
        { echo "run_api.sh: fuzz_$target ended on a finding" >&2; stopped=$((stopped + 1)); }
done
exit "$stopped"
