#!/usr/bin/env bash
# Takes the README's screenshots of the viewer window, on a private Xvfb with the default
# parameters and the parameter pane filled (every group open, one row selected so that its
# description shows):
#   tools/shoot_window.sh [BUILD_DIR] [MODEL.stl]
#       the window with MODEL, the material row selected: docs/images/viewer-window.png;
#   tools/shoot_window.sh --figures [BUILD_DIR] [MODEL.stl]
#       the pane alone once the model's figures are in, scrolled down to them, the closed row
#       selected: docs/images/pane-figures.png;
#   tools/shoot_window.sh --open-edges [BUILD_DIR] [MODEL.stl]
#       the window with 表示 → 開いた縁を表示 on once the lines are drawn, the pane as for
#       --figures (MODEL defaults to examples/torn_sphere_binary.stl): docs/images/open-edges.png.
# BUILD_DIR defaults to build (the triglance target must be built); MODEL defaults to
# examples/bracket_binary.stl. Needs Xvfb, xdotool and ImageMagick (scripts/setup.sh installs
# them). The stored settings of the user are neither read nor changed.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
shot=window
# On the Xvfb screen below, the height of the pane's row "閉じている" once the grid is scrolled
# to its end, and the pane's width with its border.
CLOSED_ROW_Y=500
PANE_WIDTH=390
case "${1:-}" in
--figures) shot=figures; shift ;;
--open-edges) shot=open-edges; shift ;;
esac
build="${1:-$root/build}"
default_model="$root/examples/bracket_binary.stl"
[ "$shot" = open-edges ] && default_model="$root/examples/torn_sphere_binary.stl"
model="${2:-$default_model}"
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

# The interface in Japanese, as the README describes it.
export TRIGLANCE_CONFIG="$work/settings.conf" LC_ALL=C.UTF-8 LANGUAGE=ja NO_AT_BRIDGE=1
[ "$shot" = open-edges ] && printf '[ETC]\nOPENEDGES=1\n' >"$TRIGLANCE_CONFIG"
"$triglance" "$model" >"$work/viewer.log" 2>&1 &
viewer_pid=$!

window=
for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --class triglance 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { cat "$work/viewer.log" >&2; echo "the window did not appear" >&2; exit 1; }

# Until the screen stops changing: the picture drawn, the figures and the lines come.
settle() {
    local previous= current
    for _ in $(seq 100); do
        sleep 0.3
        current=$(import -window root "$work/shot.png" && md5sum <"$work/shot.png")
        [ "$current" = "$previous" ] && break
        previous=$current
    done
}
settle
eval "$(xdotool getwindowgeometry --shell "$window")"
mkdir -p "$root/docs/images"
if [ "$shot" = window ]; then
    # The material ("表面仕上げ", the first row of the second group).
    xdotool mousemove --sync 60 244 click 1
else
    # The grid scrolled to its end with the wheel, then the row "閉じている" (the sixth from
    # the end, above the description box).
    xdotool mousemove --sync 100 300
    for _ in $(seq 10); do xdotool click 5; done
    settle
    xdotool mousemove --sync 60 "$CLOSED_ROW_Y" click 1
fi
settle
case "$shot" in
window) out="$root/docs/images/viewer-window.png" crop="${WIDTH}x${HEIGHT}" ;;
figures) out="$root/docs/images/pane-figures.png" crop="${PANE_WIDTH}x${HEIGHT}" ;;
open-edges) out="$root/docs/images/open-edges.png" crop="${WIDTH}x${HEIGHT}" ;;
esac
import -window root -crop "$crop+${X}+${Y}" +repage "$out"
echo "${out#"$root"/}"
