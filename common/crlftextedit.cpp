#include "common/crlftextedit.h"

#include <QMimeData>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextDocumentFragment>

#include <algorithm>
#include <vector>

namespace {

// Calls addLine for each line of the text and addBreak between two lines,
// where the separator ends a line.
template <typename AddLine, typename AddBreak>
void ForEachLine(QStringView text, QChar separator, AddLine addLine, AddBreak addBreak)
{
    for (qsizetype end; (end = text.indexOf(separator)) >= 0; text = text.sliced(end + 1)) {
        addLine(text.first(end));
        addBreak();
    }
    addLine(text);
}

// The lines of a text block: Shift+Enter puts a line separator into it.
template <typename AddLine, typename AddBreak>
void ForEachLineOfBlock(QStringView block, AddLine addLine, AddBreak addBreak)
{
    ForEachLine(block, QChar::LineSeparator, addLine, addBreak);
}

// The box's raw text with CR LF line breaks: Enter starts a new text block,
// a paragraph separator in the raw text.
QString CrLfFromRaw(QStringView raw)
{
    QString text;
    text.reserve(raw.size() + raw.count(QChar::ParagraphSeparator) + raw.count(QChar::LineSeparator));
    const auto addLine = [&](QStringView line) { text += line; };
    const auto addBreak = [&] { text += u"\r\n"; };
    ForEachLine(
        raw, QChar::ParagraphSeparator, [&](QStringView block) { ForEachLineOfBlock(block, addLine, addBreak); },
        addBreak);
    return text;
}

// The box's own line breaks from CR LF text: each CR LF becomes an LF, and
// so does a lone CR. Done in place, moving the text up over each dropped CR
// while the search for the next CR runs ahead over text not yet moved.
QString FromCrLf(QString text)
{
    qsizetype cr = text.indexOf(u'\r');
    if (cr < 0)
        return text;
    QChar* data = text.data();
    qsizetype kept = cr;
    while (cr >= 0) {
        const bool beforeLf = cr + 1 < text.size() && data[cr + 1] == u'\n';
        if (!beforeLf)
            data[kept++] = u'\n';
        const qsizetype next = text.indexOf(u'\r', cr + 1);
        const qsizetype end = next < 0 ? text.size() : next;
        std::copy(data + cr + 1, data + end, data + kept);
        kept += end - (cr + 1);
        cr = next;
    }
    text.truncate(kept);
    return text;
}

// Appends text to a string as UTF-8 through a small buffer, a piece at a
// time, so that nothing the size of a long line is allocated on the way.
class Utf8Appender {
public:
    explicit Utf8Appender(std::string& out)
        : m_out(out)
    {
    }

    void append(QStringView text)
    {
        while (!text.isEmpty()) {
            qsizetype size = std::min(PieceSize, text.size());
            if (size < text.size() && text[size - 1].isHighSurrogate())
                --size; // keep the pair together
            m_buffer.resize(static_cast<std::size_t>(m_encoder.requiredSpace(size)));
            const char* end = m_encoder.appendToBuffer(m_buffer.data(), text.first(size));
            m_out.append(m_buffer.data(), static_cast<std::size_t>(end - m_buffer.data()));
            text = text.sliced(size);
        }
    }

private:
    static constexpr qsizetype PieceSize = 1 << 16;
    std::string& m_out;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    std::vector<char> m_buffer;
};

} // namespace

QString CrLfTextEdit::crlfText() const
{
    // The raw text, since toPlainText() turns no-break spaces into spaces.
    return CrLfFromRaw(document()->toRawText());
}

std::string CrLfTextEdit::crlfUtf8() const
{
    // Block by block: for a text of many lines nothing is allocated the size
    // of the whole text but the result. ASCII takes a byte a character and
    // two a line break; other text makes the string grow.
    const QTextDocument* box = document();
    std::string text;
    text.reserve(static_cast<std::size_t>(box->characterCount() + box->blockCount()));
    Utf8Appender utf8(text);
    const auto addLine = [&](QStringView line) { utf8.append(line); };
    const auto addBreak = [&] { text += "\r\n"; };
    const QTextBlock first = box->begin();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (block != first)
            addBreak();
        ForEachLineOfBlock(block.text(), addLine, addBreak);
    }
    return text;
}

void CrLfTextEdit::setCrlfText(const QString& text)
{
    setPlainText(FromCrLf(text));
}

void CrLfTextEdit::setCrlfUtf8(std::string_view text)
{
    setPlainText(FromCrLf(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
}

QMimeData* CrLfTextEdit::createMimeDataFromSelection() const
{
    // Ownership passes to the caller (the clipboard or a drag), as Qt's
    // contract for this function says.
    auto* data = new QMimeData;
    data->setText(CrLfFromRaw(textCursor().selection().toRawText()));
    return data;
}
