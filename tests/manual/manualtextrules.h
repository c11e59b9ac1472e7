// The layout rules of the manual text, as a checker that names every slip it
// finds, so that a test can both require a clean text and show that a slip
// of each kind is caught.
#pragma once

#include <QString>
#include <QStringList>

namespace ManualTextRules {

inline constexpr int LineCount = 182;
inline constexpr int MaxCharactersAfterLeadingTabs = 70;
inline constexpr int MaxColumns = 79;
inline constexpr int ColumnsPerTabStop = 8;

// The problems found in a manual text; empty when it keeps every rule.
QStringList Check(const QString& text);

} // namespace ManualTextRules
