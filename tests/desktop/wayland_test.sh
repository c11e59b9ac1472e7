#!/usr/bin/env bash
# Runs the installed program as a native Wayland client, through the
# platform plugin of Debian's qt6-wayland, on a Weston of its own (the
# headless backend, in a runtime folder of its own, so that no desktop
# session is needed or disturbed).
#
# The program's windows are read from the Wayland protocol log that
# libwayland writes for WAYLAND_DEBUG=client: each top-level window is an
# xdg_toplevel, and its title is the set_title request the program sends
# for it. The About window must get its title first and, ten seconds on,
# the generator window its own, with the program still running. There is
# no X display in the program's environment, so it cannot fall back to X.
#
# The program writes nothing of its own to its output; anything there
# besides the protocol log is Qt saying that something did not work on
# this platform, and fails the test.
#
# Usage: wayland_test.sh PROGRAM WORK_DIR
set -euo pipefail
program=$1 work=$2

source "$(dirname "$0")/../support/captions.sh"
about_title=$(caption AboutCaption)
generator_title=$(caption GeneratorCaption)

# The tools, where the session below looks for them; ./x installs them.
for tool in weston wayland-info; do
  [ -x "/usr/bin/$tool" ] || [ -x "/bin/$tool" ] || { echo "FAIL: $tool is missing (./x installs it)"; exit 1; }
done

rm -rf "$work"
mkdir -p "$work/home"
# Wayland sockets live in XDG_RUNTIME_DIR, which must be private (0700, as
# mktemp makes it) and short: a socket path has at most 107 characters.
runtime=$(mktemp -d)
socket=wayland-test
weston_log=$work/weston.log
program_log=$work/program.log

weston_pid='' program_pid=''
stop() { # pid: ends the process and waits for it
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  stop "$program_pid"
  stop "$weston_pid"
  rm -rf "$runtime"
}
trap cleanup EXIT

session=(env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 XDG_RUNTIME_DIR="$runtime")
"${session[@]}" weston --backend=headless-backend.so --socket="$socket" --no-config --idle-time=0 \
  --log="$weston_log" &
weston_pid=$!

# Weston is ready when a client that connects sees its xdg_wm_base, the
# interface through which Qt opens top-level windows. What wayland-info
# last said is kept for the failure message.
info_log=$work/wayland-info.log
deadline=$((SECONDS + 20))
until "${session[@]}" WAYLAND_DISPLAY="$socket" wayland-info >"$info_log" 2>&1; grep -q "'xdg_wm_base'" "$info_log"; do
  if ! kill -0 "$weston_pid" 2>/dev/null; then
    echo "FAIL: Weston ended before it took clients; its log:"
    cat "$weston_log"
    exit 1
  fi
  if [ $SECONDS -ge $deadline ]; then
    echo "FAIL: Weston offered no xdg_wm_base on $runtime/$socket within 20 seconds; its log:"
    cat "$weston_log"
    echo "wayland-info's last answer:"
    tail -n 20 "$info_log"
    exit 1
  fi
  sleep 0.2
done
echo "Weston answers on $socket"

"${session[@]}" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
  "$program" >"$program_log" 2>&1 &
program_pid=$!

titles() { # the titles of the program's top-level windows, in the order it set them
  sed -n 's/.* -> xdg_toplevel@[0-9]*\.set_title("\(.*\)")$/\1/p' "$program_log"
}
title_time() { # title: when the program set it, by the protocol log's clock
  grep -m 1 -F ".set_title(\"$1\")" "$program_log" | sed -n 's/^\[ *\([0-9]*\.[0-9]*\)\].*/\1/p'
}
wait_for_title() { # title seconds: true once the title has been set
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ] && kill -0 "$program_pid" 2>/dev/null; do
    titles | grep -qxF "$1" && return 0
    sleep 0.1
  done
  titles | grep -qxF "$1"
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! wait_for_title "$about_title" 15; then
  fail "no window titled \"$about_title\" within fifteen seconds"
elif ! wait_for_title "$generator_title" 20; then
  fail "no window titled \"$generator_title\" within twenty seconds of the About window"
else
  # The log's clock counts milliseconds, with microseconds after the point,
  # and wraps around at 2^32 microseconds.
  gap=$(awk -v a="$(title_time "$about_title")" -v g="$(title_time "$generator_title")" \
    'BEGIN { d = g - a; if (d < 0) d += 4294967.296; printf "%.2f", d / 1000 }')
  echo "the generator window came $gap s after the About window"
  # The About window closes ten seconds after it was loaded, just before
  # it was shown, and the generator window is built and shown at once.
  awk -v gap="$gap" 'BEGIN { exit !(gap >= 9.5 && gap <= 15) }' \
    || fail "the generator window came $gap s after the About window, not about ten"
fi
sleep 1
kill -0 "$program_pid" 2>/dev/null || fail "the program ended by itself"

echo "window titles, in the order the program set them:"
titles | sed 's/^/  /'
expected=$(printf '%s\n' "$about_title" "$generator_title")
[ "$(titles)" = "$expected" ] || fail "expected exactly the About window, then the generator window"

other_output=$(grep -vE '^\[ *[0-9]+\.[0-9]+\] ' "$program_log" || true)
if [ -n "$other_output" ]; then
  fail "the program wrote more than the protocol log:"
  echo "$other_output" | head -n 40
fi

[ "$failures" -eq 0 ]
