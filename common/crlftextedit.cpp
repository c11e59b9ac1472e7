#include "common/crlftextedit.h"

#include <QMimeData>
#include <QTextDocumentFragment>

QString CrLfTextEdit::crlfText() const
{
    return toCrLf(toPlainText());
}

void CrLfTextEdit::setCrlfText(const QString& text)
{
    setPlainText(fromCrLf(text));
}

QString CrLfTextEdit::toCrLf(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

QString CrLfTextEdit::fromCrLf(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QMimeData* CrLfTextEdit::createMimeDataFromSelection() const
{
    // Ownership passes to the caller (the clipboard or a drag), as Qt's
    // contract for this function says.
    auto* data = new QMimeData;
    data->setText(toCrLf(textCursor().selection().toPlainText()));
    return data;
}
