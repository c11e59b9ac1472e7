// What the report's page carries inline, since it fetches nothing: its style
// sheet, and the small script of its filter by code and search by path.
#pragma once

#include <string_view>

// Lays the report out without a sideways scroll at any width: long URLs and
// titles wrap, and each page's views and findings stack on a phone.
extern const std::string_view ReportStyle;

// Shows the filter (hidden without scripts, where the report reads whole),
// and keeps the pages shown to the code or severity chosen and the paths
// holding the text searched for. The code chosen is the address's fragment
// ("report.html#title-missing"), so that a link can open the report
// filtered. Reads only the pages' data-codes and data-path attributes.
extern const std::string_view ReportScript;
