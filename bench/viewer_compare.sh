#!/usr/bin/env bash
# The viewer window against fstl (Debian's fast Qt STL viewer) on a private Xvfb, measured
# the same way from outside by polling the screen's pixels (build/bench/window_settle):
#   1. launch until the model is drawn and the viewer is idle (a loading window does not
#      count), and for Triglance also until a first picture of the model filled the view
#      ("shown": its coarse picture on a big model; told from the empty viewer's settled
#      view, so that the window's own first paint is not taken for the model), each viewer
#      RUNS times in turns, with its
#      peak memory (/usr/bin/time -v); Triglance's peak without a model once, for the memory
#      a facet costs;
#   2. the distinct pictures each viewer shows per second while the model is dragged with the
#      mouse (xdotool) in a view of about 800 x 600 with the floor on (Triglance's default),
#      along a path that never comes back to the same turn;
#   3. after the button is released, how long until the last picture (a big model's whole one)
#      is on show with the viewer idle.
#   bench/viewer_compare.sh [BUILD_DIR] [MODEL.stl]
# Needs fstl, xdotool and /usr/bin/time (scripts/setup.sh --bench). RUNS (default 5);
# FSTL=0 leaves fstl out (for models it cannot open in the time given).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${1:-$root/build}"
model="${2:-}"
runs="${RUNS:-5}"
with_fstl="${FSTL:-1}"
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

facets=$(( ($(stat -c %s "$model") - 84) / 50 ))
echo "model: $model ($(stat -c %s "$model") bytes, $facets facets if binary)"
viewers=(tri)
[[ $with_fstl == 1 ]] && viewers+=(fstl)
view_region=400,40,790,580
for viewer in "${viewers[@]}"; do : > "$work/$viewer.ms"; : > "$work/$viewer.shown"; : > "$work/$viewer.mb"; done
launch() { # VIEWER STILL_OPTION... -- ARGS... -> the line of window_settle; the peak in
           # $work/VIEWER.time
    local viewer=$1; shift
    local still=()
    while [[ $1 != -- ]]; do still+=("$1"); shift; done
    shift
    "$settle" launch --quiet-ms 2000 --timeout-ms 600000 --region "$view_region" "${still[@]}" \
        -- /usr/bin/time -v -o "$work/$viewer.time" "$@"
}
# The empty viewer's settled view is the picture without the model that the first picture of
# the model is told from (the window's own first paint is not the model).
line=$(launch empty --keep-still "$work/empty.still" -- "$triglance")
empty_mb=$(peak_mb "$work/empty.time")
echo "triglance without a model: $line, peak $empty_mb MB"
for ((i = 1; i <= runs; i++)); do
    for viewer in "${viewers[@]}"; do
        if [[ $viewer == tri ]]; then cmd=("$triglance" "$model"); else cmd=(fstl "$model"); fi
        # A tenth of the view away from the empty one by more than a few levels: the sphere,
        # its reflection and its shadow take about a quarter, the loading window a hundredth.
        still=(); [[ $viewer == tri ]] && still=(--still "$work/empty.still" --share 0.1)
        line=$(launch "$viewer" "${still[@]}" -- "${cmd[@]}")
        echo "${line##*settled_ms=}" >> "$work/$viewer.ms"
        shown=${line##*shown_ms=}; echo "${shown%% *}" >> "$work/$viewer.shown"
        peak_mb "$work/$viewer.time" >> "$work/$viewer.mb"; echo >> "$work/$viewer.mb"
        echo "run $i $viewer: $line, peak $(peak_mb "$work/$viewer.time") MB"
    done
done
tri_ms=$(median < "$work/tri.ms")
tri_shown=$(median < "$work/tri.shown")
tri_mb=$(grep . "$work/tri.mb" | median)
echo "triglance, median of $runs: model drawn and idle ${tri_ms} ms, first picture of the model" \
     "${tri_shown} ms, peak ${tri_mb} MB ($(awk -v p="$tri_mb" -v e="$empty_mb" -v f="$facets" \
     'BEGIN { printf "%.1f", (p - e) * 1048576 / f }') bytes a facet above the empty viewer)"
if [[ $with_fstl == 1 ]]; then
    fstl_ms=$(median < "$work/fstl.ms")
    fstl_mb=$(grep . "$work/fstl.mb" | median)
    echo "fstl, median of $runs: model drawn and idle ${fstl_ms} ms, peak ${fstl_mb} MB"
    awk -v a="$tri_ms" -v s="$tri_shown" -v b="$fstl_ms" -v m="$tri_mb" -v n="$fstl_mb" 'BEGIN {
        printf "ratios triglance/fstl: launch %.2f, first picture %.2f, peak memory %.2f\n",
               a / b, s / b, m / n }'
fi

# Dragging: a Lissajous path over the view's middle (turns about changing axes do not repeat a
# picture) while the screen is polled.
drag() { # VIEWER REGION COMMAND...
    local viewer=$1 region=$2; shift 2
    # Its output is kept: a viewer gone before the end of the drag says why.
    setsid "$@" >"$work/$viewer.drag.log" 2>&1 &
    local viewer_pid=$! win=
    for _ in $(seq 600); do
        win=$(xdotool search --onlyvisible --pid "$viewer_pid" 2>/dev/null | head -n 1 || true)
        [[ -n "$win" ]] && break
        sleep 0.1
    done
    if [[ $viewer == fstl ]]; then
        xdotool windowmove --sync "$win" 0 0 windowsize --sync "$win" 800 600
    fi
    # The model drawn and the viewer idle first.
    "$settle" idle --group "$viewer_pid" --quiet-ms 2000 --timeout-ms 600000 >/dev/null
    IFS=, read -r rx ry rw rh <<<"$region"
    local cx=$((rx + rw / 2)) cy=$((ry + rh / 2))
    xdotool mousemove --sync "$cx" "$cy" mousedown 1
    # One xdotool reads the whole path (a step every 10 ms for about 8 s): a process started for
    # every step would take the viewer's cores as a user's mouse never does.
    awk -v cx="$cx" -v cy="$cy" 'BEGIN {
        for (t = 1; t <= 800; ++t)
            printf "mousemove %d %d\nsleep 0.01\n", cx + 200 * sin(t / 37), cy + 150 * sin(t / 23)
    }' | xdotool - &
    local mover=$!
    sleep 1
    local line
    line=$("$settle" frames --seconds 6 --region "$region")
    echo "drag $viewer at about 800x600, floor on: $line"
    wait "$mover"
    xdotool mouseup 1
    # After the release: until the last change of the screen, with the viewer idle after it
    # (a big model's whole picture replacing the coarse one that turned).
    line=$("$settle" idle --group "$viewer_pid" --quiet-ms 2000 --timeout-ms 600000)
    echo "release $viewer: whole picture ${line#idle_ms=} ms after the button went up"
    if ! kill -0 "$viewer_pid" 2>/dev/null; then
        local status=0
        wait "$viewer_pid" || status=$?
        echo "the $viewer viewer ended by itself (status $status); its output:"
        cat "$work/$viewer.drag.log"
        return
    fi
    kill "$viewer_pid"; wait "$viewer_pid" 2>/dev/null || true
}
drag tri "$view_region" "$triglance" "$model"
[[ $with_fstl == 1 ]] && drag fstl 0,0,800,600 fstl "$model"
exit 0
