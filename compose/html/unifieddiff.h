// A unified diff of two texts, as `diff -u` writes it, for metatag-compose
// check: what a run would change in a page.
#pragma once

#include <string>
#include <string_view>

// The diff from `before` to `after` with three lines of context, under the
// header "--- a/NAME" and "+++ b/NAME", the names quoted as git quotes them
// (so that patch reads any name back); empty when the texts are equal.
// Lines keep their line ends (CR LF or LF); a last line without one is
// followed by "\ No newline at end of file".
std::string UnifiedDiff(std::string_view name, std::string_view before, std::string_view after);
