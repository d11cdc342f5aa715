#!/bin/sh
# Builds a libFuzzer target with clang (AddressSanitizer + UBSan) in its own build folder and
# runs it for a given time, one job, seeded with real files and the generated seeds:
#   stl      the STL reader and weld (seeds: tests/fuzz/seeds/stl, tests/data/stl, examples,
#            and the shared corpus beside the checkout when it is there)
#   mgi      the .mgi material image reader (seeds: tests/fuzz/seeds/mgi, res/materials)
#   archive  CArchive::ReadObject with the scene, image and camera classes
#            (seeds: tests/fuzz/seeds/archive)
#   tools/fuzz.sh [TARGET] [SECONDS] [extra libFuzzer options...]   (default stl, 600 seconds)
#   tools/fuzz.sh seeds      rewrites the generated seeds in tests/fuzz/seeds
# New inputs go to tests/fuzz/corpus-work/TARGET, faults to tests/fuzz/crashes/TARGET-*.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
target=stl
case "${1:-}" in
stl | mgi | archive | seeds)
    target=$1
    shift
    ;;
esac
seconds=${1:-600}
[ $# -gt 0 ] && shift
build="$here/build-fuzz"
seeds="$here/tests/fuzz/seeds"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTRIGLANCE_FUZZ=ON -DTRIGLANCE_SANITIZE=ON -DTRIGLANCE_TESTS=OFF -DTRIGLANCE_BENCH=OFF >/dev/null

if [ "$target" = seeds ]; then
    cmake --build "$build" --target make_fuzz_seeds -j2
    exec "$build/tests/fuzz/make_fuzz_seeds" "$seeds" "$here/tests/data/stl/trimesh__teapot.stl"
fi

work="$here/tests/fuzz/corpus-work/$target"
crashes="$here/tests/fuzz/crashes"
mkdir -p "$work" "$crashes"
# Per target: the program, the longest input worth trying and the seed folders. libFuzzer
# writes new inputs into the first folder, so the work folder comes first.
case "$target" in
stl)
    program=stl_read_fuzzer
    set -- -max_len=1048576 "$@" "$work" "$seeds/stl" "$here/tests/data/stl" "$here/examples"
    [ -d "$here/../shared/stl-corpus" ] && set -- "$@" "$here/../shared/stl-corpus"
    ;;
mgi)
    program=mgi_load_fuzzer
    set -- -max_len=262144 "$@" "$work" "$seeds/mgi" "$here/res/materials"
    ;;
archive)
    program=archive_read_fuzzer
    set -- -max_len=131072 "$@" "$work" "$seeds/archive"
    ;;
esac
cmake --build "$build" --target "$program" -j2
exec "$build/tests/fuzz/$program" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -artifact_prefix="$crashes/$target-" "$@"
