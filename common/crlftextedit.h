#pragma once

#include <QPlainTextEdit>

// A multi-line text box whose line breaks are CR LF, as the program's texts
// are: the text read from it and the text copied or dragged out of it end
// their lines with CR LF, while the box itself shows each line plainly.
class CrLfTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

    QString crlfText() const;
    void setCrlfText(const QString& text);

    static QString toCrLf(QString text);
    static QString fromCrLf(QString text);

protected:
    QMimeData* createMimeDataFromSelection() const override;
};
