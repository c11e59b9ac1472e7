#!/usr/bin/env bash
# Runs COMMAND on a virtual X server of its own, managed by openbox, for
# tests of what a real window manager makes of the program's windows. The
# server and the window manager are stopped afterwards; COMMAND's exit status
# is the script's. Xvfb, openbox and xprop come from ./x.
# Usage: run-under-openbox.sh COMMAND [ARGUMENTS...]
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: run-under-openbox.sh COMMAND [ARGUMENTS...]" >&2; exit 2; }
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "run-under-openbox: $tool is missing (./x installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
openbox_pid=
stop_all() {
  # The script's status stays COMMAND's (or its own failure's), whatever
  # the two servers end with, and both are stopped even when one has
  # already ended.
  local status=$?
  set +e
  # Only the processes this script started.
  if [ -n "$openbox_pid" ]; then
    kill "$openbox_pid" 2>/dev/null
    wait "$openbox_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work" || { echo "run-under-openbox: cannot remove $work" >&2; [ "$status" -ne 0 ] || status=1; }
  exit "$status"
}
trap stop_all EXIT

# Xvfb picks a free display and writes its number once it takes clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
deadline=$((SECONDS + 20))
until [ -s "$work/display" ]; do
  if [ $SECONDS -ge $deadline ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "run-under-openbox: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
DISPLAY=:$(cat "$work/display")
export DISPLAY

# openbox manages the screen once it names its check window on the root,
# and that window names openbox back.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
openbox_pid=$!
deadline=$((SECONDS + 20))
until check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*') \
    && xprop -id "$check" -notype _NET_WM_NAME 2>/dev/null | grep -q '"Openbox"'; do
  if [ $SECONDS -ge $deadline ] || ! kill -0 "$openbox_pid" 2>/dev/null; then
    echo "run-under-openbox: openbox did not take the screen $DISPLAY:" >&2
    cat "$work/openbox.log" >&2
    exit 1
  fi
  sleep 0.1
done

status=0
"$@" || status=$?
exit $status
