# Sourced by the tests' shell scripts: the windows' captions, read from the
# one list that the C++ tests share, designcaptions.h beside this file.
# caption NAME prints the caption of that name; it fails when there is none.
design_captions=$(dirname "${BASH_SOURCE[0]}")/designcaptions.h
caption() {
  local text
  text=$(sed -n "s/^inline constexpr char $1\\[\\] = \"\\(.*\\)\";\$/\\1/p" "$design_captions")
  [ -n "$text" ] || { echo "FAIL: no $1 in $design_captions" >&2; return 1; }
  printf '%s' "$text"
}
