#!/usr/bin/env bash
# End to end against f3d: renders a 1,000,000-facet binary STL at 800x600 with the floor on,
# `triglance FILE --output out.png` beside `f3d --output out.png --resolution 800,600 FILE`
# (on a private X server started once, f3d needs a display; its start is not counted), timed
# side by side with hyperfine, then the peak memory of each with /usr/bin/time -v.
#   bench/floor_compare.sh [BUILD_DIR] [MODEL.stl]
# BUILD_DIR defaults to build; without MODEL the 1,000,000-facet binary sphere of
# bench/make_big_models.py is used (generated once), or bench/floor_make_model.py's ring.
# Needs hyperfine, f3d and Xvfb (scripts/setup.sh --bench). RUNS sets hyperfine's runs.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${1:-$root/build}"
model="${2:-}"
triglance="$build/src/app/triglance"
work="$(mktemp -d)"
xvfb_pid=
cleanup() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

for tool in hyperfine f3d Xvfb /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh --bench" >&2; exit 2; }
done
[ -x "$triglance" ] || { echo "no $triglance: build the triglance target first" >&2; exit 2; }

# The reader's benchmark models when their generator is there (the same file serves both
# comparisons), else a ring of our own.
if [ -z "$model" ]; then
    if [ -f "$here/make_big_models.py" ]; then
        model="$build/models/big/sphere_moved.stl"
        [ -f "$model" ] || python3 "$here/make_big_models.py" "$(dirname "$model")"
    else
        model="$build/models/floor_compare_1m.stl"
        [ -f "$model" ] || { mkdir -p "$(dirname "$model")"; python3 "$here/floor_make_model.py" "$model"; }
    fi
fi

# A settings file of our own, so the stored parameters of a real user never take part.
export TRIGLANCE_CONFIG="$work/settings.conf"

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb_pid <&3
read -r display <&3
export DISPLAY=":$display"

trig_cmd="$triglance $model --output $work/triglance.png --size 800x600 --floor on"
f3d_cmd="f3d --output $work/f3d.png --resolution 800,600 $model"

hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/times.json" \
    -n triglance "$trig_cmd" -n f3d "$f3d_cmd"

python3 - "$work/times.json" <<'EOF'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print(f"median {r['command']}: {r['median']:.3f} s")
EOF

peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}'; }
echo "peak triglance: $(peak $trig_cmd) KB"
echo "peak f3d:       $(peak $f3d_cmd) KB"
