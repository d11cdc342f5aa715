#!/usr/bin/env bash
# A file manager's thumbnail against f3d: `triglance --thumbnail 256 MODEL out.png` beside
# `f3d --output out.png --resolution 256,256 MODEL`, side by side in one hyperfine run.
# f3d needs a display; it is timed twice: started by `xvfb-run -a` on every run (the X
# server's start counted), and on one X server started beforehand (only f3d counted).
# triglance renders with an empty settings store, that is the default parameters (floor on).
#   bench/thumbnail_compare.sh [BUILD_DIR] [MODEL.stl]
# BUILD_DIR defaults to build; MODEL to the 1,000,000-facet binary sphere of
# bench/make_big_models.py (generated into BUILD_DIR/models/big when missing).
# Needs hyperfine, f3d, Xvfb and xvfb-run (scripts/setup.sh --bench). RUNS sets the runs.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$(dirname "$here")/build}"
model="${2:-$build/models/big/sphere_moved.stl}"
triglance="$build/src/app/triglance"
work="$(mktemp -d)"
xvfb_pid=
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

for tool in hyperfine f3d Xvfb xvfb-run; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh --bench" >&2; exit 2; }
done
[ -x "$triglance" ] || { echo "no $triglance: build the triglance target first" >&2; exit 2; }
[ -f "$model" ] || python3 "$here/make_big_models.py" "$(dirname "$model")"
cat "$model" >/dev/null # from the page cache from here on

export TRIGLANCE_CONFIG="$work/settings.conf"

# A private X server for the second f3d case.
for n in $(seq 150 199); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    display=":$n"
    for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.05; done
    break
done
[[ -n "$xvfb_pid" ]] || { echo "no free display number for Xvfb" >&2; exit 2; }

hyperfine -N --warmup 1 --runs "${RUNS:-10}" --export-json "$work/times.json" \
    -n "triglance --thumbnail 256" "$triglance --thumbnail 256 $model $work/triglance.png" \
    -n "f3d under xvfb-run" "xvfb-run -a f3d --output $work/f3d-a.png --resolution 256,256 $model" \
    -n "f3d on a running X server" "env DISPLAY=$display f3d --output $work/f3d-b.png --resolution 256,256 $model"

python3 - "$work/times.json" <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
ours = results[0]["median"]
for r in results:
    print(f"median {r['command']:28s} {r['median']:7.3f} s   (user {r['user']:.3f} s, system {r['system']:.3f} s)")
for r in results[1:]:
    print(f"triglance / {r['command']}: {ours / r['median']:.2f}")
EOF
