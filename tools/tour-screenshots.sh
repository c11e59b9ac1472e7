#!/usr/bin/env bash
# Takes the README's tour screenshots: runs the built program under a
# virtual X server, works it from the keyboard with xdotool as a user
# would, and saves each window as it appears: the About window, the
# generator window with a composed request, a writing tip and the manual
# window. Needs xdotool (apt-get install xdotool).
# Usage: tools/tour-screenshots.sh OUTPUT_FOLDER [SCALE]
# With SCALE 2 the program runs with QT_SCALE_FACTOR=2 on a larger screen,
# as on a screen with two device pixels to the logical pixel, and the files
# are named NAME@2x.png.
set -euo pipefail
out=$(realpath -m "$1"); scale=${2:-1}
cd "$(dirname "$0")/.."
command -v xdotool >/dev/null || { echo "needs xdotool: apt-get install xdotool" >&2; exit 1; }
mkdir -p "$out"

suffix=""; screen=1024x768x24
if [ "$scale" != 1 ]; then suffix="@${scale}x"; screen=2048x1536x24; fi
export out suffix QT_SCALE_FACTOR=$scale

xvfb-run -a -s "-screen 0 $screen" bash -c '
  set -euo pipefail
  # The window with the given caption, once it is shown.
  window() {
    local id="" tries=0
    while [ -z "$id" ] && [ $tries -lt 100 ]; do
      id=$(xwininfo -root -tree | grep -F "\"$1\"" | head -n 1 | awk "{print \$1}")
      [ -n "$id" ] || { sleep 0.1; tries=$((tries + 1)); }
    done
    [ -n "$id" ] || { echo "no window \"$1\"" >&2; exit 1; }
    echo "$id"
  }
  shoot() { sleep 0.5; import -window "$(window "$1")" "$out/$2$suffix.png"; echo "$out/$2$suffix.png"; }
  keys() { xdotool key --delay 60 "$@"; }
  type() { xdotool type --delay 30 "$1"; }

  ./build/about/metatag-generator & pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT

  shoot "About #1 QUOBI Meta Tag Generator" about
  keys Return
  window "#1 QUOBI Meta Tag Generator" >/dev/null
  sleep 0.5

  # A request: title, description, keywords, the robots tag, the author.
  type "Home"
  keys Tab; type "Toys and games for every age, sent the same day."
  keys Tab; type "toys, games, puzzles"
  keys Tab Tab Tab Tab Tab Tab Tab Tab            # on to "Author:"
  keys space shift+Tab shift+Tab                  # tick it, back to its field
  type "Example Web"
  keys Tab Tab Tab Tab Tab Tab Tab                # on to "Robots:"
  keys space shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
  keys alt+Down Down Return                        # the list: "INDEX,FOLLOW"
  keys alt Down c                                  # File, Create Meta Tags
  shoot "#1 QUOBI Meta Tag Generator" generator

  keys alt Right Down t                            # Help, Title Secrets
  shoot "#1 QUOBI TITLE SECRETS" tip
  keys Return

  keys alt Right Down m                            # Help, Meta Tag Manual
  shoot "#1 QUOBI Meta Tag Manual" manual
'
