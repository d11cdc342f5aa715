#!/bin/sh
# Builds the STL reader's libFuzzer target with clang (AddressSanitizer + UBSan) in its own
# build folder and runs it for a given time, seeded with the shared STL corpus.
#   tools/fuzz.sh [SECONDS] [extra libFuzzer options...]     (default 600 seconds, one job)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
[ $# -gt 0 ] && shift
build="$here/build-fuzz"
seeds="$here/../shared/stl-corpus"
work="$here/tests/fuzz/corpus-work"
crashes="$here/tests/fuzz/crashes"
mkdir -p "$work" "$crashes"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTRIGLANCE_FUZZ=ON -DTRIGLANCE_SANITIZE=ON -DTRIGLANCE_TESTS=OFF -DTRIGLANCE_BENCH=OFF >/dev/null
cmake --build "$build" --target stl_read_fuzzer -j2
# 64 KiB inputs are enough to reach every path, and keep each run fast.
exec "$build/tests/fuzz/stl_read_fuzzer" -max_total_time="$seconds" -max_len=65536 \
    -rss_limit_mb=2048 -artifact_prefix="$crashes/" "$@" "$work" "$seeds"
