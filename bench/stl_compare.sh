#!/bin/sh
# Times `triglance --info` against admesh and assimp on the 1,000,000- and 10,000,000-facet
# models, side by side in one hyperfine run per case, and the weld's slow case (a circle around
# the origin against the same circle moved away), then reports each command's peak memory from
# /usr/bin/time -v (the median of PEAK_RUNS runs, 3 unless set), the 50,000,000-facet model's
# when it is there. Peers: scripts/setup.sh --bench. Models: bench/make_big_models.py (the
# circles are written by bench/stl_make_circles.py when missing).
#   bench/stl_compare.sh BUILD_FOLDER MODEL_FOLDER [RUNS]
set -eu
build=${1:?usage: stl_compare.sh BUILD_FOLDER MODEL_FOLDER [RUNS]}
models=${2:?usage: stl_compare.sh BUILD_FOLDER MODEL_FOLDER [RUNS]}
runs=${3:-10}
triglance="$build/src/app/triglance"
moved="$models/sphere_moved.stl"
centred="$models/sphere_centred.stl"
ascii="$models/sphere_moved_ascii.stl"
ring_centred="$models/ring_centred.stl"
ring_moved="$models/ring_moved.stl"
random_bytes="$models/random.stl"
big="$models/sphere_10m.stl"
huge="$models/sphere_50m.stl"
circle_centred="$models/circle_centred.stl"
circle_moved="$models/circle_moved.stl"
peak_runs=${PEAK_RUNS:-3}
for tool in hyperfine admesh assimp /usr/bin/time "$triglance"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
[ -f "$circle_centred" ] && [ -f "$circle_moved" ] ||
    python3 "$(dirname "$0")/stl_make_circles.py" "$models"
for model in "$moved" "$centred" "$ascii" "$ring_centred" "$ring_moved" "$random_bytes" "$big" \
    "$circle_centred" "$circle_moved"; do
    [ -f "$model" ] || { echo "missing $model: run bench/make_big_models.py $models" >&2; exit 2; }
    cat "$model" >/dev/null # from the page cache from here on
done

json=$(mktemp)
trap 'rm -f "$json"' EXIT
# hyperfine prints means; the medians follow each case.
medians() {
    python3 -c 'import json,sys
for r in json.load(open(sys.argv[1]))["results"]:
    print("  median %-26s %7.3f s" % (r["command"], r["median"]))' "$json"
}

echo "== binary, 1,000,000 facets: read and weld"
hyperfine -N --warmup 1 --runs "$runs" --export-json "$json" \
    -n "triglance --info" "$triglance --info $moved" \
    -n "admesh --exact" "admesh --exact $moved" \
    -n "admesh --no-check" "admesh --no-check $moved"
medians

echo "== binary, 10,000,000 facets: read and weld"
hyperfine -N --warmup 1 --runs "$runs" --export-json "$json" \
    -n "triglance --info 10M" "$triglance --info $big" \
    -n "admesh --no-check 10M" "admesh --no-check $big"
medians

echo "== binary sphere centred on the origin against the same sphere moved away"
hyperfine -N --warmup 1 --runs "$runs" --export-json "$json" \
    -n "triglance --info centred" "$triglance --info $centred" \
    -n "triglance --info moved" "$triglance --info $moved"
medians

echo "== ring in the y-z plane around the origin against the same ring moved away"
hyperfine -N --warmup 1 --runs "$runs" --export-json "$json" \
    -n "triglance --info ring centred" "$triglance --info $ring_centred" \
    -n "triglance --info ring moved" "$triglance --info $ring_moved"
medians

echo "== a circle of 200,000 vertices around the origin in the y-z plane against the same moved away"
hyperfine -N --warmup 1 --runs "$runs" --export-json "$json" \
    -n "triglance --info circle centred" "$triglance --info $circle_centred" \
    -n "triglance --info circle moved" "$triglance --info $circle_moved"
medians

echo "== 50 MB of random bytes"
hyperfine -N --warmup 1 --runs "$runs" --export-json "$json" \
    -n "triglance --info random" "$triglance --info $random_bytes"
medians

echo "== ASCII, 1,000,000 facets"
hyperfine -N --warmup 1 --runs "$runs" --export-json "$json" \
    -n "triglance --info ascii" "$triglance --info $ascii" \
    -n "assimp info -r" "assimp info $ascii -r"
medians

echo "== peak memory (maximum resident set size, median of $peak_runs runs; MB = 2^20 bytes)"
peak() {
    label=$1
    shift
    kb=$(for _ in $(seq "$peak_runs"); do
        /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'
    done | sort -n | sed -n "$(((peak_runs + 1) / 2))p")
    printf '%-28s %6d MB\n' "$label" $((kb / 1024))
}
peak "triglance --info binary" "$triglance" --info "$moved"
peak "triglance --info centred" "$triglance" --info "$centred"
peak "triglance --info ascii" "$triglance" --info "$ascii"
peak "triglance --info ring centred" "$triglance" --info "$ring_centred"
peak "triglance --info random" "$triglance" --info "$random_bytes"
peak "triglance, tiny model" "$triglance" --info "$(dirname "$0")/../tests/data/stl/trimesh__unit_cube.STL"
peak "admesh --exact" admesh --exact "$moved"
peak "admesh --no-check" admesh --no-check "$moved"
peak "assimp info -r" assimp info "$ascii" -r
peak "triglance --info 10M" "$triglance" --info "$big"
peak "admesh --no-check 10M" admesh --no-check "$big"
if [ -f "$huge" ]; then
    echo "== binary, 50,000,000 facets (median of 3 runs)"
    cat "$huge" >/dev/null
    hyperfine -N --runs 3 --export-json "$json" -n "triglance --info 50M" "$triglance --info $huge"
    medians
    peak "triglance --info 50M" "$triglance" --info "$huge"
fi
