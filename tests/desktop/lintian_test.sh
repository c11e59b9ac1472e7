#!/usr/bin/env bash
# Runs Debian's lintian on every package in the folder: any error or
# warning fails. Info tags are shown too, for the log, without failing.
# Usage: lintian_test.sh DEB_DIR
set -euo pipefail
deb_dir=$1

shopt -s nullglob
debs=("$deb_dir"/*.deb)
[ ${#debs[@]} -gt 0 ] || { echo "no package in $deb_dir"; exit 1; }

failures=0
for deb in "${debs[@]}"; do
  echo "== lintian $(basename "$deb")"
  lintian --fail-on error,warning --display-info "$deb" || failures=$((failures + 1))
done
[ "$failures" -eq 0 ]
