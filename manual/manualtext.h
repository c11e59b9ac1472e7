#pragma once

#include <QFontMetricsF>
#include <QString>

// The manual's layout assumes a tab stop every this many columns, on screen
// and on paper alike.
inline constexpr int ManualTabStopColumns = 8;

// That stop's width for a font, in the units of the metrics' paint device
// (the screen's, or the printer's at its resolution). In a proportional face
// a column is the font's average character width, as in an edit control; a
// stop of 8 blanks would be too narrow for the capitals of the manual's
// terms, whose explanations would then start a stop or two right of their
// further lines.
inline qreal ManualTabStopDistance(const QFontMetricsF& metrics)
{
    return ManualTabStopColumns * metrics.averageCharWidth();
}

// The program's manual: plain ASCII lines, each ended by CR LF, with tabs
// that assume a stop every ManualTabStopColumns columns. Its last section
// carries the maker's contact lines and copyright line from the build
// settings.
QString ManualText();
