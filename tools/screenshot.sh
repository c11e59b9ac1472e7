#!/usr/bin/env bash
# Starts the program under a virtual X server, waits, and saves a screenshot
# of the whole screen. Usage: tools/screenshot.sh OUTPUT.png [SECONDS] [extra env...]
set -euo pipefail
out=$(realpath -m "$1"); wait_s=${2:-3}
cd "$(dirname "$0")/.."
xvfb-run -a -s "-screen 0 1024x768x24" bash -c "
  ${3:-} ./build/about/metatag-generator & pid=\$!
  sleep $wait_s
  import -window root '$out'
  kill \$pid 2>/dev/null || true"
