#pragma once

#include <QString>

// The manual's layout assumes a tab stop every this many columns, on screen
// and on paper alike.
inline constexpr int ManualTabStopColumns = 8;

// The program's manual: plain ASCII lines, each ended by CR LF, with tabs
// that assume a stop every ManualTabStopColumns columns. Its last section
// carries the maker's contact lines and copyright line from the build
// settings.
QString ManualText();
