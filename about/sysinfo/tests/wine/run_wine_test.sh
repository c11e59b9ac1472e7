#!/usr/bin/env bash
# Runs the Windows test program under Wine, in a Wine prefix made for this
# run and removed afterwards, so that the test starts from Wine's default
# registry and leaves nothing behind.
# Usage: run_wine_test.sh TEST_PROGRAM.exe [test program arguments...]
set -euo pipefail
test_program=$1
shift

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/sysinfo-wine-XXXXXX")
export WINEPREFIX
# Quiet, and no Mono or Gecko: their install prompts would wait for a user.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

cleanup() {
  # Ends this prefix's Wine server and whatever still runs in it.
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

# The test program and its helper are console programs: no display is
# needed. Without one Wine only warns that it cannot open windows.
wine "$test_program" "$@"
