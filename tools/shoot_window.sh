#!/usr/bin/env bash
# Takes the README's screenshot of the viewer window: the example bracket with the parameter
# pane filled (default parameters, every group open, one property selected so that its
# description shows), on a private Xvfb, into docs/images/viewer-window.png.
#   tools/shoot_window.sh [BUILD_DIR] [MODEL.stl]
# BUILD_DIR defaults to build (the triglance target must be built); MODEL defaults to
# examples/bracket_binary.stl. Needs Xvfb, xdotool and ImageMagick (scripts/setup.sh installs
# them). The stored settings of the user are neither read nor changed.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
model="${2:-$root/examples/bracket_binary.stl}"
triglance="$build/src/app/triglance"
[ -x "$triglance" ] || { echo "no $triglance: build the triglance target first" >&2; exit 2; }

work="$(mktemp -d)"
xvfb_pid=
viewer_pid=
cleanup() {
    [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

for n in $(seq 140 170); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    break
done
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/${DISPLAY#:}" ] && break; sleep 0.1; done

export TRIGLANCE_CONFIG="$work/settings.conf" LC_ALL=C.UTF-8 NO_AT_BRIDGE=1
"$triglance" "$model" >"$work/viewer.log" 2>&1 &
viewer_pid=$!

window=
for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --class triglance 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { cat "$work/viewer.log" >&2; echo "the window did not appear" >&2; exit 1; }

# Wait until the picture stops changing, then select the material ("表面仕上げ", the first row
# of the second group) so that the description box shows its text.
previous=
for _ in $(seq 100); do
    sleep 0.3
    current=$(import -window root "$work/shot.png" && md5sum <"$work/shot.png")
    [ "$current" = "$previous" ] && break
    previous=$current
done
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --sync 60 244 click 1
sleep 1
mkdir -p "$root/docs/images"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$root/docs/images/viewer-window.png"
echo docs/images/viewer-window.png
