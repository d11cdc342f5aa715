#!/usr/bin/env bash
# End to end: a picture streamed into a running view with `triglance --send-picture` shows at
# the view's top-left; a stalled frame, an over-long frame and a sender gone mid-stream each
# leave the window answering and not busy (Ctrl+C copies a picture again); a later paint
# covers the picture; closing the window removes its socket. Needs an X display (DISPLAY).
#   tests/stream/stream_end_to_end.sh TRIGLANCE ARTEFACT_DIR VIEWER [VIEWER ARGUMENTS...]
# e.g. tests/stream/stream_end_to_end.sh build/src/app/triglance out/stream \
#          build/src/app/triglance examples/bracket_binary.stl
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
triglance=$1 artefacts=$2
shift 2
helper="$here/stream_e2e.py"

mkdir -p "$artefacts"
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
viewer=
clipboard_owners=()
cleanup() {
  [[ -n "$viewer" ]] && kill "$viewer" 2>/dev/null || true
  for owner in "${clipboard_owners[@]}"; do kill "$owner" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "stream_end_to_end: $*" >&2; exit 1; }

# Runs a command every tenth of a second until it succeeds; fails after $1 seconds.
wait_until() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

"$@" >"$artefacts/viewer.log" 2>&1 &
viewer=$!
socket="$XDG_RUNTIME_DIR/triglance/view-$viewer.sock"
wait_until 60 test -S "$socket" || fail "the view never listened on $socket"
window=
find_window() { window=$(xdotool search --onlyvisible --pid "$viewer" | head -1); [[ -n "$window" ]]; }
wait_until 60 find_window || fail "no window appeared"
"$triglance" --list-views | grep -q "^$viewer	$socket\$" || fail "--list-views does not list the view"

# Let the first frame settle: two screenshots a second apart agree.
shot() { import -window root "$1"; }
settled() {
  shot "$work/a.png"; sleep 1; shot "$work/b.png"
  [[ $(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1) == 0 ]]
}
wait_until 60 settled || fail "the window never settled"
read -r vx vy vw vh < <(python3 "$helper" origin "$window")
echo "view at $vx,$vy size ${vw}x$vh"

# Not busy: Ctrl+C puts a picture on the clipboard (copy is disabled while busy).
not_busy() {
  # xclip keeps the clipboard until someone takes it over; in the foreground so it can be ended.
  echo reset | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
  clipboard_owners+=($!)
  wait_until 10 sh -c 'xclip -selection clipboard -o | grep -q "^reset$"' || return 1
  xdotool windowfocus --sync "$window" key ctrl+c
  wait_until 10 sh -c 'xclip -selection clipboard -t TARGETS -o | grep -q "^image/"'
}

python3 "$helper" picture "$work/picture.png"
"$triglance" --send-picture "$work/picture.png" --view "$viewer" || fail "--send-picture failed"
shot "$artefacts/streamed.png"
python3 "$helper" shows "$artefacts/streamed.png" "$vx" "$vy" "$vw" ||
  fail "the picture is not at the view's top-left (see $artefacts/streamed.png)"
not_busy || fail "busy after a whole stream"

for mode in stall overlong midstream; do
  python3 "$helper" send "$socket" "$mode" || fail "$mode: the view stopped answering"
  not_busy || fail "$mode: the view stayed busy"
done

# A paint of the view (here after a resize) draws the frame over the streamed picture.
"$triglance" --send-picture "$work/picture.png" --view "$viewer" || fail "--send-picture failed"
xdotool windowsize "$window" $(xdotool getwindowgeometry "$window" |
  awk '/Geometry/ { split($2, s, "x"); print s[1] + 16, s[2] }')
covered() { shot "$work/c.png"; ! python3 "$helper" shows "$work/c.png" "$vx" "$vy" "$vw"; }
wait_until 20 covered || fail "the streamed picture stayed after a repaint"
cp "$work/c.png" "$artefacts/repainted.png"

python3 "$here/close_window.py" "$window"
wait_until 30 sh -c "! kill -0 $viewer" || fail "the viewer did not close"
status=0
wait "$viewer" || status=$?
viewer=
((status == 0)) || fail "the viewer exited with status $status"
[[ ! -e "$socket" ]] || fail "the socket file stayed after the viewer closed"
echo "stream_end_to_end: passed"
