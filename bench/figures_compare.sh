#!/bin/sh
# Times what the model figures add to `triglance --info` on the 1,000,000- and
# 10,000,000-facet spheres and the 50 MB of random bytes: `info_figures_run MODEL load` (the
# read, weld and compact mesh of --info) beside `info_figures_run MODEL figures` (the same and
# the figures) and `triglance --info` itself, side by side in one hyperfine run per model; then
# the peak memory of each from /usr/bin/time -v (median of RUNS), and the figures' own time and
# peak above the loaded mesh. With BASE_BUILD, a build from before the figures, its
# `triglance --info` runs beside them too. Models: bench/make_big_models.py (sphere_10m.stl
# included).
#   bench/figures_compare.sh BUILD_FOLDER MODEL_FOLDER [RUNS [BASE_BUILD]]
set -eu
build=${1:?usage: figures_compare.sh BUILD_FOLDER MODEL_FOLDER [RUNS]}
models=${2:?usage: figures_compare.sh BUILD_FOLDER MODEL_FOLDER [RUNS]}
runs=${3:-5}
triglance="$build/src/app/triglance"
run="$build/bench/info_figures_run"
base=${4:+$4/src/app/triglance}
for tool in hyperfine /usr/bin/time python3 "$triglance" "$run" ${base:+"$base"}; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
list="$models/sphere_moved.stl $models/sphere_10m.stl $models/random.stl"
# Read once here, so that every run reads from the page cache.
# shellcheck disable=SC2086
cat $list >/dev/null || { echo "run bench/make_big_models.py $models" >&2; exit 2; }

json=$(mktemp)
trap 'rm -f "$json"' EXIT
# The median time of each command and its processor time (user and system, a mean): on a busy
# machine the second shows what a command costs better than the first.
report() {
    python3 -c 'import json, statistics, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print("  %-18s median %6.3f s, processor %6.3f s" %
          (r["command"], statistics.median(r["times"]), r["user"] + r["system"]))' "$json"
}

# The median of RUNS runs of a command: its maximum resident set size, in MB.
peak() {
    for _ in $(seq "$runs"); do
        /usr/bin/time -v "$@" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'
    done | sort -n | awk '{ v[NR] = $1 } END { printf "%d", v[int((NR + 1) / 2)] / 1024 }'
}

# The median of RUNS runs of the figures alone: seconds, processor seconds on all threads and
# MB above the loaded mesh.
own() {
    for _ in $(seq "$runs"); do
        "$run" "$1" figures-own | sed -n 's/^figures_[a-z_]*: //p' | paste -sd' '
    done | sort -n | awk '{ s[NR] = $1; m[NR] = $2; p[NR] = $3 } END {
        n = int((NR + 1) / 2); printf "%.3f s (processor %.3f s), %d MB", s[n], p[n], m[n] / 1024 }'
}

for model in $list; do
    name=$(basename "$model")
    echo "== $name"
    if [ -n "$base" ]; then
        set -- -n "before the figures" "$base --info $model"
    else
        set --
    fi
    hyperfine -N --warmup 1 --runs "$runs" --export-json "$json" \
        -n "load" "$run $model load" \
        -n "load + figures" "$run $model figures" \
        -n "triglance --info" "$triglance --info $model" "$@"
    report
    printf '  peak: load %s MB, load + figures %s MB, triglance --info %s MB' \
        "$(peak "$run" "$model" load)" "$(peak "$run" "$model" figures)" \
        "$(peak "$triglance" --info "$model")"
    [ -z "$base" ] || printf ", before the figures %s MB" "$(peak "$base" --info "$model")"
    echo
    printf '  the figures alone: %s above the mesh\n' "$(own "$model")"
done
