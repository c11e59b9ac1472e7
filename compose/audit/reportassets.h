// What the report's page carries inline, since it fetches nothing: its style
// sheet, and the small script of its filter by code and search by path.
#pragma once

#include "compose/audit/siteaudit.h"

#include <string>
#include <string_view>
#include <vector>

// The style sheet. Lays the report out without a sideways scroll at any
// width: long URLs and titles wrap, and each page's views and findings
// stack on a phone. Written once for the report rather than on each page:
// the site's name on the cards, and what to do about each finding of the
// codes `kinds` (after each finding, an element of the class of its code)
// in the colour of its severity.
std::string ReportStyle(const std::vector<FindingKind>& kinds, std::string_view site);

// The script. Shows the filter (hidden without scripts, where the report
// reads whole), and keeps the pages shown to the code or severity chosen
// and the paths holding the text searched for. The code chosen is the
// address's fragment ("report.html#title-missing"), so that a link can open
// the report filtered. Reads each page's path from its heading's link and
// its codes from its findings' classes; `kinds`' severities are given it.
std::string ReportScript(const std::vector<FindingKind>& kinds);
