#!/usr/bin/env bash
# metatag-compose's bash completion, sourced into a bash of its own and
# driven as bash drives it: the options, then the files each place takes.
# Usage: completion_test.sh COMPLETION-FILE
set -uo pipefail
completion=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# shellcheck source=/dev/null
source "$completion" || { echo "FAIL: cannot source $completion"; exit 1; }
[ "$(complete -p metatag-compose)" = "complete -F _metatag_compose metatag-compose" ] \
  || fail "complete -p says: $(complete -p metatag-compose 2>&1)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir site 'my pages'
touch site.json other.json index.html old.htm notes.txt 'with space.json'

# complete WORDS...: the completions for the last word, sorted, one a line.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _metatag_compose metatag-compose "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
  local want=$1; shift
  local got
  got=$(complete_words "$@")
  [ "$got" = "$(printf '%b' "$want")" ] || fail "metatag-compose ${*:2}: got [$got], want [$(printf '%b' "$want")]"
}

expect '--into\n--into-dir' metatag-compose --in
expect '--check' metatag-compose --into index.html --ch
expect '--force' metatag-compose --out-dir site --f
expect '--audit\n--base-url\n--check\n--description-chars\n--description-px\n--force\n--help\n--into\n--into-dir\n--json\n--lf\n--out-dir\n--report\n--title-chars\n--title-px\n--version' metatag-compose -
expect 'my pages\nsite' metatag-compose --audit ''
expect 'index.html\nmy pages\nold.htm\nsite' metatag-compose --audit site --report ''
expect '' metatag-compose --audit site --title-px ''
expect 'my pages\nother.json\nsite\nsite.json\nwith space.json' metatag-compose ''
expect 'site\nsite.json' metatag-compose --into-dir site/.. s
expect 'my pages\nsite' metatag-compose --into-dir ''
expect 'my pages\nsite' metatag-compose --out-dir ''
expect 'index.html\nmy pages\nold.htm\nsite' metatag-compose --into ''
expect '' metatag-compose --version ''

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "bash completion: all cases passed"
