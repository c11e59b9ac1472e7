#!/usr/bin/env bash
# Checks the Debian packages that build_packages.sh built: their
# dependencies, then unpacks each into a fresh folder and starts the unpacked
# programs: the window program on Qt's offscreen platform, metatag-compose on
# a page from its standard input.
#
# The package is unpacked with `dpkg -x` rather than installed with
# `dpkg -i`: the files land exactly where dpkg -i would put them below the
# folder, without root and without touching this machine's package
# database, which other runs on a shared machine may be using. What dpkg -i
# adds, the dependency check, is done on its own: the package's Depends must
# hold on this machine, name real Debian packages, and cover every library
# the program links and the fonts it asks for.
#
# That the program started correctly is read from Qt's own painting log
# (QT_LOGGING_RULES, read by Qt rather than the program): Qt names each
# top-level window it draws into its backing store. The About window must
# be drawn first and, ten seconds on, the generator window, with the
# program still running; only then is it stopped.
#
# Usage: package_test.sh DEB_DIR WORK_DIR
set -euo pipefail
deb_dir=$1 work=$2

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work/root" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"

shopt -s nullglob
debs=("$deb_dir"/*.deb)
[ ${#debs[@]} -eq 2 ] || { echo "expected two packages in $deb_dir, found: ${debs[*]}"; exit 1; }
shopt -u nullglob
deb=$(ls "$deb_dir"/metatag-generator_*.deb)
compose_deb=$(ls "$deb_dir"/metatag-compose_*.deb)
echo "packages: $(basename "$deb") $(basename "$compose_deb")"

# Dependencies.
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
mapfile -t depended < <(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/[[:space:]]//g' | grep -v '^$')
depends_on() {
  local package
  for package in "${depended[@]}"; do [ "$package" = "$1" ] && return 0; done
  return 1
}
for package in libqt6widgets6 libqt6printsupport6 libqt6gui6 libqt6core6 fonts-liberation fonts-dejavu-core; do
  depends_on "$package" || fail "the package does not depend on $package"
done
# dpkg-checkbuilddeps judges a dependency list against the installed
# packages, as dpkg -i would judge the package's.
dpkg-checkbuilddeps -d "$depends" /dev/null || fail "its dependencies do not hold on this machine"

# The Debian package that holds a file, whichever side of the /usr merge
# the file was registered on.
owner() {
  local path=$1 other
  case $path in /usr/*) other=${path#/usr} ;; *) other=/usr$path ;; esac
  { dpkg-query -S "$path" 2>/dev/null || dpkg-query -S "$other" 2>/dev/null || true; } | head -n 1 | cut -d: -f1
}

# Unpack, and find every library the unpacked program links.
dpkg -x "$deb" "$work/root"
program=$work/root/usr/bin/metatag-generator
[ -x "$program" ] || { echo "the package holds no program at /usr/bin/metatag-generator"; exit 1; }
for entry in "usr/share/applications" "usr/share/metainfo" "usr/share/icons/hicolor/256x256/apps"; do
  [ -n "$(ls -A "$work/root/$entry" 2>/dev/null)" ] || fail "the package holds nothing in /$entry"
done
libraries=$(ldd "$program")
if grep -q 'not found' <<<"$libraries"; then
  fail "libraries not found: $(grep 'not found' <<<"$libraries" | tr -s '\t\n' ' ')"
fi
while read -r needed; do
  path=$(awk -v lib="$needed" '$1 == lib { print $3 }' <<<"$libraries")
  package=$(owner "$path")
  depends_on "$package" || fail "it links $needed from $package, which it does not depend on"
done < <(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for face in "Liberation Sans" "Liberation Serif" "DejaVu Sans" "DejaVu Serif"; do
  # fc-match always answers, with a stand-in when the face is missing.
  matched=$(fc-match -f '%{family[0]}|%{file}' "$face")
  [ "${matched%%|*}" = "$face" ] || { fail "the face $face is not installed (fc-match offers ${matched%%|*})"; continue; }
  file=${matched#*|}
  package=$(owner "$file")
  depends_on "$package" || fail "the face $face comes from $file ($package), which it does not depend on"
done

# Start it.
log=$work/program.log
env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 \
  QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.widgets.painting=true" \
  "$program" >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

drawn_line() { # the first log line in which Qt draws the named window
  grep -n -m 1 -E "^qt\.widgets\.painting: Drawing .* of [A-Za-z]+\(0x[0-9a-f]+, name=\"$1\"\)" "$log" | cut -d: -f1
}
wait_until_drawn() { # window, seconds
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ] && kill -0 "$pid" 2>/dev/null; do
    [ -n "$(drawn_line "$1")" ] && return 0
    sleep 0.2
  done
  [ -n "$(drawn_line "$1")" ]
}

if ! wait_until_drawn frmAbout 10; then
  fail "the About window was not drawn within ten seconds"
elif ! wait_until_drawn frmMetaAdvancedNew 15; then
  fail "the generator window was not drawn within fifteen seconds of the About window"
elif [ "$(drawn_line frmAbout)" -ge "$(drawn_line frmMetaAdvancedNew)" ]; then
  fail "the generator window was drawn before the About window"
fi
sleep 1
if kill -0 "$pid" 2>/dev/null; then
  echo "the unpacked program drew the About window, then the generator window, and runs on"
else
  wait "$pid" && status=0 || status=$?
  fail "the program ended by itself, with status $status"
fi

if [ "$failures" -ne 0 ]; then
  echo "--- the program's output (painting lines left out):"
  grep -v '^qt\.widgets\.painting' "$log" | head -n 40 || true
fi

# The command-line package: installable without a desktop, so without Qt or
# the window program, and all it links is covered by its Depends.
compose_depends=$(dpkg-deb --field "$compose_deb" Depends)
echo "metatag-compose Depends: $compose_depends"
# From here on depends_on answers for this package.
mapfile -t depended < <(tr ',|' '\n\n' <<<"$compose_depends" | sed 's/(.*//; s/[[:space:]]//g' | grep -v '^$')
for package in "${depended[@]}"; do
  case $package in
    *qt* | metatag-generator | fonts-*) fail "metatag-compose depends on $package" ;;
  esac
done
dpkg-checkbuilddeps -d "$compose_depends" /dev/null || fail "the dependencies of metatag-compose do not hold on this machine"

compose_root=$work/compose-root
dpkg -x "$compose_deb" "$compose_root"
packed=$(cd "$compose_root" && find . -type f -printf '%P\n' | sort | tr '\n' ' ')
wanted="usr/bin/metatag-compose usr/share/bash-completion/completions/metatag-compose \
usr/share/doc/metatag-compose/changelog.Debian.gz usr/share/doc/metatag-compose/copyright \
usr/share/lintian/overrides/metatag-compose usr/share/man/man1/metatag-compose.1.gz \
usr/share/metatag-compose/metatag-compose.schema.json "
[ "$packed" = "$wanted" ] || fail "metatag-compose holds other files than its program, manual page, completion, schema and Debian files: $packed"
[ -e "$work/root/usr/bin/metatag-compose" ] && fail "the window program's package holds metatag-compose too"
compose=$compose_root/usr/bin/metatag-compose
if [ -x "$compose" ]; then
  while read -r needed; do
    path=$(ldd "$compose" | awk -v lib="$needed" '$1 == lib { print $3 }')
    package=$(owner "$path")
    depends_on "$package" || fail "metatag-compose links $needed from $package, which it does not depend on"
  done < <(readelf -d "$compose" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  expected=$'<head>\r\n<title>Home</title>\r\n<meta name="robots" content="INDEX,FOLLOW">\r\n</head>'
  status=0
  env -i PATH=/usr/bin:/bin "$compose" <<<'{"title":"Home","robots":"INDEX,FOLLOW"}' >"$work/compose.out" || status=$?
  [ "$status" -eq 0 ] || fail "the unpacked metatag-compose ended with status $status"
  actual=$(od -c "$work/compose.out")
  if [ "$actual" = "$(printf '%s' "$expected" | od -c)" ]; then
    echo "the unpacked metatag-compose composed the first example"
  else
    fail "the unpacked metatag-compose wrote: $actual"
  fi
else
  fail "the package metatag-compose holds no program at /usr/bin/metatag-compose"
fi

if [ "$failures" -ne 0 ]; then
  exit 1
fi
