#!/usr/bin/env bash
# Stops the print servers that start-cupsd.sh started in RUN_DIR and removes
# the folder with their spool and job files.
# Usage: stop-cupsd.sh RUN_DIR
set -uo pipefail

run_dir=${1:?usage: stop-cupsd.sh RUN_DIR}

for pid_file in "$run_dir"/*/cupsd.pid; do
  [ -f "$pid_file" ] || continue
  pid=$(cat "$pid_file")
  # Only a cupsd whose pid file this run wrote is ours to stop.
  if [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = cupsd ]; then
    kill "$pid"
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
done
rm -rf "$run_dir"
exit 0
