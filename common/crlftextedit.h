#pragma once

#include <QPlainTextEdit>

#include <string>
#include <string_view>

// A multi-line text box whose line breaks are CR LF, as the program's texts
// are: the text read from it and the text copied or dragged out of it end
// their lines with CR LF, while the box itself shows each line plainly.
// Lines end where the user pressed Enter or Shift+Enter; the text comes out
// exactly as typed, no-break spaces included.
//
// A box may hold many megabytes. Each conversion is one pass over the text,
// and the UTF-8 forms, for code that works on std::string, need no copy of
// the whole text as a QString on the way.
class CrLfTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

    QString crlfText() const;
    std::string crlfUtf8() const;

    // Each CR LF starts a new line, and so does a lone CR or LF.
    void setCrlfText(const QString& text);
    void setCrlfUtf8(std::string_view text);

protected:
    QMimeData* createMimeDataFromSelection() const override;
};
