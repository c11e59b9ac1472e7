#!/usr/bin/env bash
# Builds the Debian packages with CPack into a fresh folder, for the tests
# that check them (package_test, lintian_test).
# Usage: build_packages.sh CPACK CPACK_CONFIG OUT_DIR
set -euo pipefail
cpack=$1 cpack_config=$2 out=$3

rm -rf "$out"
mkdir -p "$out"
"$cpack" --config "$cpack_config" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
shopt -s nullglob
debs=("$out"/*.deb)
[ ${#debs[@]} -gt 0 ] || { cat "$out/cpack.log"; echo "CPack made no package"; exit 1; }
for deb in "${debs[@]}"; do echo "built $(basename "$deb")"; done
