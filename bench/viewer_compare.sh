#!/usr/bin/env bash
# The viewer window against fstl (Debian's fast Qt STL viewer) on a private Xvfb, measured
# the same way from outside by polling the screen's pixels (build/bench/window_settle):
#   1. launch to the picture settled, opening a 1,000,000-facet binary STL (floor on, the
#      default), each viewer RUNS times in turns, with its peak memory (/usr/bin/time -v);
#   2. frames per second while the model is dragged with the mouse (xdotool) in a view of
#      about 800 x 600 with the floor on.
#   bench/viewer_compare.sh [BUILD_DIR] [MODEL.stl]
# Needs fstl, xdotool and /usr/bin/time (scripts/setup.sh --bench). RUNS (default 5).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${1:-$root/build}"
model="${2:-}"
runs="${RUNS:-5}"
triglance="$build/src/app/triglance"
settle="$build/bench/window_settle"
work="$(mktemp -d)"
xvfb_pid=
cleanup() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

for tool in fstl xdotool Xvfb /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh --bench" >&2; exit 2; }
done
[[ -x "$triglance" && -x "$settle" ]] || { echo "build the triglance and window_settle targets first" >&2; exit 2; }
if [[ -z "$model" ]]; then
    model="$build/models/big/sphere_moved.stl"
    [[ -f "$model" ]] || python3 "$here/make_big_models.py" "$(dirname "$model")"
fi

# A private server: nothing else draws on it. No window manager, so windows sit at (0, 0).
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb_pid <&3
read -r display <&3
export DISPLAY=":$display"
export NO_AT_BRIDGE=1

# A store of our own: the frame placed so that the view is about 800 x 600 beside the pane
# (the pane takes about 395 pixels on the left).
export TRIGLANCE_CONFIG="$work/settings.conf"
cat > "$TRIGLANCE_CONFIG" <<CONF
[Workspace]
Left=0
Top=0
Width=1195
Height=630
Maximized=0
CONF

peak_mb() { awk -F': ' '/Maximum resident/ { printf "%.0f", $2 / 1024 }' "$1"; }
median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

echo "model: $model ($(stat -c %s "$model") bytes)"
: > "$work/tri.ms"; : > "$work/fstl.ms"; : > "$work/tri.mb"; : > "$work/fstl.mb"
for ((i = 1; i <= runs; i++)); do
    for viewer in tri fstl; do
        if [[ $viewer == tri ]]; then cmd=("$triglance" "$model"); else cmd=(fstl "$model"); fi
        line=$("$settle" launch --quiet-ms 2000 -- /usr/bin/time -v -o "$work/$viewer.time" "${cmd[@]}")
        ms=${line##*settled_ms=}
        echo "$ms" >> "$work/$viewer.ms"
        peak_mb "$work/$viewer.time" >> "$work/$viewer.mb"; echo >> "$work/$viewer.mb"
        echo "run $i $viewer: $line, peak $(peak_mb "$work/$viewer.time") MB"
    done
done
tri_ms=$(median < "$work/tri.ms"); fstl_ms=$(median < "$work/fstl.ms")
echo "launch to settled picture, median of $runs: triglance ${tri_ms} ms, fstl ${fstl_ms} ms," \
     "ratio $(awk -v a="$tri_ms" -v b="$fstl_ms" 'BEGIN { printf "%.2f", a / b }')"
echo "peak memory, median: triglance $(grep . "$work/tri.mb" | median) MB," \
     "fstl $(grep . "$work/fstl.mb" | median) MB"

# Dragging: the view's middle is turned back and forth while the screen is polled.
"$triglance" "$model" >/dev/null 2>&1 &
viewer_pid=$!
for _ in $(seq 200); do
    win=$(xdotool search --onlyvisible --class triglance 2>/dev/null | head -n 1 || true)
    [[ -n "$win" ]] && break
    sleep 0.1
done
sleep 4 # the first frame of a big model
xdotool mousemove --sync 800 330 mousedown 1
(
    end=$((SECONDS + 8))
    x=800
    step=6
    while ((SECONDS < end)); do
        x=$((x + step))
        ((x > 1100 || x < 500)) && step=$((-step))
        xdotool mousemove "$x" 330
        sleep 0.01
    done
) &
mover=$!
sleep 1
# The viewer's own CPU time per frame seen (all its threads), which tells what a frame costs
# when other processes take turns on the cores.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$viewer_pid/stat"; }
ticks_before=$(cpu_ticks)
line=$("$settle" frames --seconds 6 --region 400,40,790,580)
ticks=$(($(cpu_ticks) - ticks_before))
frames=$(sed 's/.*frames=\([0-9]*\).*/\1/' <<<"$line")
echo "drag at about 800x600, floor on: $line, viewer CPU $(awk -v t="$ticks" -v f="$frames" \
    -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.0f", (f > 0 ? 1000 * t / hz / f : 0) }') ms per frame"
wait "$mover"
xdotool mouseup 1
kill "$viewer_pid"; wait "$viewer_pid" 2>/dev/null || true
