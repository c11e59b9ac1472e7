#!/usr/bin/env bash
# Stops the print servers that start-cupsd.sh started in RUN_DIR and removes
# the folder with their spool and job files. A server that does not end on
# TERM within five seconds is killed; one that still runs after that, or a
# folder that cannot be removed, fails the clean-up.
# Usage: stop-cupsd.sh RUN_DIR
set -uo pipefail

run_dir=${1:?usage: stop-cupsd.sh RUN_DIR}
status=0

# Whether the process is gone within the tenths of a second given.
ends_within() {
  local pid=$1 tenths=$2
  for _ in $(seq "$tenths"); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$pid" 2>/dev/null
}

for pid_file in "$run_dir"/*/cupsd.pid; do
  [ -f "$pid_file" ] || continue
  pid=$(cat "$pid_file")
  # Only a cupsd whose pid file this run wrote is ours to stop.
  if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = cupsd ]; then
    kill "$pid"
    ends_within "$pid" 50 && continue
    echo "stop-cupsd: cupsd $pid did not end within five seconds of TERM; killing it" >&2
    kill -KILL "$pid" 2>/dev/null
    if ! ends_within "$pid" 20; then
      echo "stop-cupsd: cupsd $pid still runs" >&2
      status=1
    fi
  fi
done
rm -rf "$run_dir" || { echo "stop-cupsd: cannot remove $run_dir" >&2; status=1; }
exit $status
