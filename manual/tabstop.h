#pragma once

#include <QFontMetricsF>

// Plain text here is laid out for a tab stop every 8 columns. In a
// proportional face a column is the font's average character width, as in
// an edit control; a stop of 8 blanks would be too narrow for the capitals
// of the manual's terms, whose explanations would then start a stop or two
// right of their further lines. Measured in the units of the metrics' paint
// device: the screen's, or the printer's at its resolution.
inline qreal TabStopDistance(const QFontMetricsF& metrics)
{
    constexpr int ColumnsPerTabStop = 8;
    return ColumnsPerTabStop * metrics.averageCharWidth();
}
