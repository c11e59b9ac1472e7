#include "manualtesting.h"

#include "common/crlftextedit.h"

#include <QScrollBar>

ManualView ViewOf(CrLfTextEdit* box)
{
    return {box->crlfText(), box->verticalScrollBar()->value(), box->textCursor().anchor(),
            box->textCursor().position()};
}

void ScrollAndSelect(CrLfTextEdit* box)
{
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(2000);
    cursor.setPosition(2300, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum() / 2);
}
