// A unified diff of two texts, as `diff -u` writes it, for metatag-compose
// check: what a run would change in a page.
#pragma once

#include <string>
#include <string_view>

// Whether a text has CR line ends and no LF at all.
bool LinesEndWithCrAlone(std::string_view text);

// The diff from `before` to `after` with three lines of context, under the
// header "--- a/NAME" and "+++ b/NAME", the names quoted as git quotes them
// (so that patch reads any name back); empty when the texts are equal.
// Lines keep their line ends (CR LF or LF); a last line without one is
// followed by "\ No newline at end of file". In a text whose lines end with
// CR alone (LinesEndWithCrAlone: the old Mac's), patch, which ends lines at
// LF alone, sees one line: with CrLines::Shown each CR-ended line is one of
// the diff's, its CR kept and an LF after it, readable but not for patch to
// apply to that text; with CrLines::AsPatchReads the whole text is one line.
enum class CrLines { Shown, AsPatchReads };
std::string UnifiedDiff(std::string_view name, std::string_view before, std::string_view after,
                        CrLines crLines = CrLines::Shown);
