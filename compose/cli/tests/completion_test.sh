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

# The commands, then each one's options and arguments.
expect 'apply\naudit\ncheck\nexport\nextract\nmy pages\nother.json\nsite\nsite.json\nsitemap\nwith space.json' metatag-compose ''
expect 'apply\naudit' metatag-compose a
expect '--help\n--lf\n--version' metatag-compose -
expect '--help\n--lf\n--page\n--quiet' metatag-compose apply -
expect '--help\n--lf\n--page\n--quiet' metatag-compose check --lf -
expect '--force\n--help\n--lf' metatag-compose export -
expect '--base-url\n--baseline\n--description-chars\n--description-px\n--exclude\n--fail-on\n--help\n--json\n--report\n--site\n--title-chars\n--title-px\n--write-baseline' metatag-compose audit -
expect 'my pages\nother.json\nsite\nsite.json\nwith space.json' metatag-compose audit site --baseline ''
expect 'my pages\nsite' metatag-compose audit --exclude 'drafts/**' ''
expect 'warning' metatag-compose audit site --fail-on w
expect 'my pages\nsite' metatag-compose audit --fail-on notice ''
expect 'my pages\nsite' metatag-compose apply ''
expect 'my pages\nother.json\nsite\nsite.json\nwith space.json' metatag-compose apply site ''
expect 'my pages\nother.json\nsite\nsite.json\nwith space.json' metatag-compose check --page index.html ''
expect 'index.html\nmy pages\nold.htm\nsite' metatag-compose apply --page ''
expect 'my pages\nsite' metatag-compose export ''
expect 'site\nsite.json' metatag-compose export --force site/.. s
expect 'my pages\nsite' metatag-compose audit ''
expect 'my pages\nsite' metatag-compose audit --json ''
expect 'index.html\nmy pages\nold.htm\nsite' metatag-compose audit site --report ''
expect '' metatag-compose audit site --title-px ''
expect 'my pages\nsite' metatag-compose audit --base-url https://example.com/ ''
expect '' metatag-compose --version ''
expect '--base-url\n--check\n--dates\n--help\n--site' metatag-compose sitemap -
expect 'my pages\nsite' metatag-compose sitemap ''
expect 'my pages\nother.json\nsite\nsite.json\nwith space.json' metatag-compose sitemap site --dates ''
expect '--base-url\n--help\n--output\n--quiet' metatag-compose extract -
expect 'my pages\nsite' metatag-compose extract ''
expect 'my pages\nother.json\nsite\nsite.json\nwith space.json' metatag-compose extract site -o ''
# A file that is a command's name is an argument of that command, not the command.
expect 'my pages\nother.json\nsite\nsite.json\nwith space.json' metatag-compose apply check ''

# The older forms' arguments.
expect 'site\nsite.json' metatag-compose --into-dir site/.. s
expect 'my pages\nsite' metatag-compose --into-dir ''
expect 'my pages\nsite' metatag-compose --out-dir ''
expect 'my pages\nsite' metatag-compose --audit ''
expect 'index.html\nmy pages\nold.htm\nsite' metatag-compose --into ''

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "bash completion: all cases passed"
