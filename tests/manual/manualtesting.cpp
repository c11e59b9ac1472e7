/*
 * Helpers for the manual window's tests: one puts the text box in a recognisable state, one
 * captures that state for comparing before and after an action, and one lists the controls the
 * window should have.
 */
#include "manualtesting.h"

#include "common/crlftextedit.h"
#include "manual/manualtext.h"

#include <QApplication>
#include <QPalette>

#include <QScrollBar>

ManualView ViewOf(CrLfTextEdit* box)
{
    // Anchor and position are kept apart, so a selection turned round counts as a change.
    return {box->crlfText(), box->verticalScrollBar()->value(), box->textCursor().anchor(),
            box->textCursor().position()};
}

void ScrollAndSelect(CrLfTextEdit* box)
{
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(2000);
    // Keeping the anchor at 2000 selects 300 characters. The text must reach position 2300.
    cursor.setPosition(2300, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    // Comes last because setting the cursor can itself scroll the box to show it.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum() / 2);
}

// Needs the QApplication to exist, since Label1's background comes from its palette at the time of
// the call.
QList<DesignedControl> ManualWindowLayout()
{
    // clang-format off
    return {
        {.Name = "Label2", .Kind = "QLabel", .Place = {0, 0, 7335, 1215}, .Caption = "",
         .Background = QColor(0, 0, 0)},
        {.Name = "Picture1", .Kind = "QLabel", .Place = {840, 0, 5655, 1215}, .Background = QColor(64, 64, 64),
         .Picture = {378, 79}},
        {.Name = "Label1", .Kind = "QLabel", .Place = {0, 1200, 7335, 375}, .Caption = "META TAG MANUAL",
         .Font = {"MS Sans Serif", 18, true, true}, .Background = QApplication::palette().color(QPalette::Window),
         .Centred = true},
        {.Name = "txtMetaManual", .Kind = "QPlainTextEdit", .Place = {0, 1680, 7335, 4695},
         .Caption = ManualText()},
        {.Name = "cmdPrint", .Kind = "QPushButton", .Place = {1200, 6360, 1935, 375},
         .Caption = "Print META TAG Manual"},
        {.Name = "cmdReturn", .Kind = "QPushButton", .Place = {3720, 6360, 2415, 375},
         .Caption = "Return To Meta Tag Generator"},
    };
    // clang-format on
}
