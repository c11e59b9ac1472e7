#!/usr/bin/env bash
# Starts the program under a virtual X server, waits, and saves a screenshot:
# of the window with the given caption, or of the whole screen.
# Usage: tools/screenshot.sh OUTPUT.png [SECONDS] [WINDOW CAPTION]
# SCREEN sets the virtual screen (default 1024x768x24). For a dense screen:
#   SCREEN=2048x1536x24 QT_SCALE_FACTOR=2 tools/screenshot.sh OUT.png 3
set -euo pipefail
out=$(realpath -m "$1"); wait_s=${2:-3}; caption=${3:-}
cd "$(dirname "$0")/.."
export out wait_s caption
xvfb-run -a -s "-screen 0 ${SCREEN:-1024x768x24}" bash -c '
  ./build/about/metatag-generator & pid=$!
  sleep "$wait_s"
  if [ -n "$caption" ]; then
    id=$(xwininfo -root -tree | grep -F "\"$caption\"" | head -n 1 | awk "{print \$1}")
    import -window "$id" "$out"
  else
    import -window root "$out"
  fi
  kill $pid 2>/dev/null || true'
