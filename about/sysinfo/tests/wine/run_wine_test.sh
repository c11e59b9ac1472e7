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

# The prefix is set up before the test program runs. wineboot's exit status
# does not tell whether the prefix is complete, and what it started may
# still be writing the registry when it returns, so wait until every Wine
# process of the prefix has ended, then ask the registry for the user's
# temporary folder, in which the test program makes its folders.
if ! timeout 300 wineboot --init; then
  echo "run_wine_test: wineboot failed to set up the Wine prefix, or took over 300 seconds" >&2
  exit 1
fi
if ! timeout 120 wineserver -w; then
  echo "run_wine_test: Wine was still setting up the prefix after 120 seconds" >&2
  exit 1
fi
if ! timeout 60 wine reg query 'HKCU\Environment' /v TEMP >/dev/null; then
  echo "run_wine_test: the new Wine prefix names no temporary folder; it is not usable" >&2
  exit 1
fi

# The test program and its helper are console programs: no display is
# needed. Without one Wine only warns that it cannot open windows.
wine "$test_program" "$@"
