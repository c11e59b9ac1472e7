#!/usr/bin/env bash
# Installs the build into a staging folder under /usr, as a package build
# does, and checks that exactly the expected files land there: the program,
# its manual page, its desktop entry, its AppStream metainfo and its icon at
# each size of the hicolor theme, each icon of the size its folder names;
# beside them the command-line program metatag-compose, which must run, its
# manual page, its JSON Schema and its bash completion; and each Debian package's copyright file, changelog and
# lintian overrides.
# Usage: install_test.sh CMAKE BUILD_DIR STAGING_DIR APP_ID
set -euo pipefail
cmake=$1 build_dir=$2 staging=$3 app_id=$4

rm -rf "$staging"
DESTDIR="$staging" "$cmake" --install "$build_dir" --prefix /usr >/dev/null

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expected=(
  usr/bin/metatag-generator
  usr/share/man/man1/metatag-generator.1.gz
  usr/bin/metatag-compose
  usr/share/man/man1/metatag-compose.1.gz
  usr/share/metatag-compose/metatag-compose.schema.json
  usr/share/bash-completion/completions/metatag-compose
  usr/share/doc/metatag-generator/copyright
  usr/share/doc/metatag-generator/changelog.Debian.gz
  usr/share/lintian/overrides/metatag-generator
  usr/share/doc/metatag-compose/copyright
  usr/share/doc/metatag-compose/changelog.Debian.gz
  usr/share/lintian/overrides/metatag-compose
  "usr/share/applications/$app_id.desktop"
  "usr/share/metainfo/$app_id.metainfo.xml"
)
for size in 16 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done

installed=$(cd "$staging" && find . -type f -printf '%P\n' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
if [ "$installed" != "$wanted" ]; then
  fail "installed files differ from the expected ones (< installed, > expected):"
  diff <(echo "$installed") <(echo "$wanted") || true
fi

[ -x "$staging/usr/bin/metatag-generator" ] || fail "the program is not executable"
first_example=$'<head>\r\n<title>Home</title>\r\n<meta name="robots" content="INDEX,FOLLOW">\r\n</head>'
compose_output=$(mktemp)
trap 'rm -f "$compose_output"' EXIT
status=0
"$staging/usr/bin/metatag-compose" <<<'{"title":"Home","robots":"INDEX,FOLLOW"}' >"$compose_output" || status=$?
[ "$status" -eq 0 ] || fail "the installed metatag-compose ended with status $status"
composed=$(od -c "$compose_output")
[ "$composed" = "$(printf '%s' "$first_example" | od -c)" ] || fail "the installed metatag-compose wrote: $composed"

for size in 16 24 32 48 64 128 256; do
  icon="$staging/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ -f "$icon" ] || continue
  actual=$(identify -format '%wx%h' "$icon")
  [ "$actual" = "${size}x${size}" ] || fail "$icon is $actual"
done

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "installed as expected: ${#expected[@]} files"
