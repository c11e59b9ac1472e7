#!/usr/bin/env bash
# Starts the installed program from its installed menu entry, as a desktop
# does: `gio launch` (GLib's desktop entry launcher, from libglib2.0-bin)
# reads the entry and runs its Exec line, which finds the program on the
# PATH. The staged program comes first on the PATH here, as /usr/bin does
# after installing the package.
#
# Passes when the About window appears on the X display and belongs to a
# process of the staged program (its _NET_WM_PID, whose executable is the
# staged program) that was not running before the launch.
#
# Usage: menu_entry_test.sh STAGING_DIR APP_ID
set -euo pipefail
staging=$1 app_id=$2

source "$(dirname "$0")/../support/captions.sh"
about_title=$(caption AboutCaption)
entry=$staging/usr/share/applications/$app_id.desktop
program=$(realpath "$staging/usr/bin/metatag-generator")

[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display (./x test runs the tests under Xvfb)"; exit 1; }
for tool in gio xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (./x installs it)"; exit 1; }
done
# xdotool answers "no window" and "no display" alike with status 1: it must
# reach the display before its searches mean anything.
xdotool getdisplaygeometry >/dev/null || { echo "FAIL: xdotool cannot reach the display $DISPLAY"; exit 1; }
[ -f "$entry" ] || { echo "FAIL: no menu entry at $entry"; exit 1; }

staged_processes() { # the processes whose executable is the staged program
  local exe
  for exe in /proc/[0-9]*/exe; do
    [ "$(readlink "$exe" 2>/dev/null)" = "$program" ] && basename "$(dirname "$exe")"
  done
  return 0
}
cleanup() {
  local pid
  for pid in $(staged_processes); do kill "$pid" 2>/dev/null || true; done
}

before=$(staged_processes)
[ -z "$before" ] || { echo "FAIL: the staged program runs already: $before"; exit 1; }
trap cleanup EXIT

PATH="$staging/usr/bin:$PATH" gio launch "$entry"

# The About window's owner, once a window with its title belongs to the
# staged program.
deadline=$((SECONDS + 20)) pid=''
while [ -z "$pid" ] && [ $SECONDS -lt $deadline ]; do
  # No window of that title yet is status 1.
  for window in $(xdotool search --name "^${about_title}\$" || true); do
    # A window of another program may close between the two questions.
    owner=$(xdotool getwindowpid "$window" 2>/dev/null || true)
    if [ -n "$owner" ] && [ "$(readlink "/proc/$owner/exe" 2>/dev/null)" = "$program" ]; then
      pid=$owner
      break
    fi
  done
  [ -n "$pid" ] || sleep 0.2
done
if [ -z "$pid" ]; then
  echo "FAIL: no window titled \"$about_title\" of $program within twenty seconds"
  echo "windows on $DISPLAY:"
  xwininfo -root -tree | grep -E '^ +0x' | head -n 20
  exit 1
fi
echo "the menu entry started $program (process $pid), which shows \"$about_title\" (window $window)"

# The program is not this script's child: gio launch handed it on to
# whoever reaps orphans, who may leave it a zombie for a while.
running() { [ -e "/proc/$1" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }
kill "$pid"
deadline=$((SECONDS + 10))
while running "$pid" && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
! running "$pid" || { echo "FAIL: process $pid did not end when asked to"; exit 1; }
