// Helpers of the manual window's tests: what the user sees of the manual.
#pragma once

#include "support/designtable.h"

#include <QList>
#include <QString>

class CrLfTextEdit;

// The manual window's layout table: each control's kind, place, caption,
// font and colours as the window was designed.
QList<DesignedControl> ManualWindowLayout();

// What the user sees of the manual: its text, scroll position and selection.
struct ManualView {
    QString Text;
    int ScrollPosition = 0;
    int Anchor = 0;
    int Position = 0;
    bool operator==(const ManualView&) const = default;
};
ManualView ViewOf(CrLfTextEdit* box);

// Scrolls the manual away from its start and selects part of it.
void ScrollAndSelect(CrLfTextEdit* box);
