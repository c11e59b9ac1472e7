// The text box with CR LF line breaks: what comes out of it, as QString and
// as UTF-8, what goes into it, and what a copy puts on the clipboard.
#include "common/crlftextedit.h"

#include <QClipboard>
#include <QTextBlock>
#include <QtTest>

namespace {

// The box's raw text: Enter is a paragraph separator (a new text block),
// Shift+Enter a line separator inside the block.
const QString Enter(QChar::ParagraphSeparator);
const QString ShiftEnter(QChar::LineSeparator);
const QString NoBreakSpace(QChar::Nbsp);

// Writes through a cursor on the document, past the box's own setters, so the reading tests do not
// depend on the code that setsLinesFromCrLf checks.
void Fill(CrLfTextEdit& box, const QString& raw)
{
    box.clear();
    QTextCursor(box.document()).insertText(raw);
}

// Gives one entry per text block. A line separator does not start a block and would stay inside
// its entry, so comparing with this list also shows that a break became a paragraph of its own.
QStringList Lines(const CrLfTextEdit& box)
{
    QStringList lines;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        lines += block.text();
    return lines;
}

} // namespace

// Reading and setting are checked apart: Fill avoids the setters and Lines avoids the readers, so
// a mistake in one direction cannot be hidden by its mirror image in the other.
class CrLfTextEditTest : public QObject {
    Q_OBJECT

private slots:
    void readsWithCrLf_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");

        // Longer than the piece the box encodes at a time, with a surrogate
        // pair across the pieces' border at 65536.
        const QString longLine = QString(65535, u'x') + QStringLiteral("\U0001F600y");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("one line") << QStringLiteral("Home") << QStringLiteral("Home");
        QTest::newRow("Enter") << "a" + Enter + "b" << QStringLiteral("a\r\nb");
        QTest::newRow("Enter at the end") << "a" + Enter << QStringLiteral("a\r\n");
        QTest::newRow("empty lines") << Enter + Enter << QStringLiteral("\r\n\r\n");
        QTest::newRow("Shift+Enter") << "a" + ShiftEnter + "b" << QStringLiteral("a\r\nb");
        // The second block starts with the line separator, so two breaks follow "b" with an empty
        // line between them.
        QTest::newRow("both") << "a" + ShiftEnter + "b" + Enter + ShiftEnter + "c" << QStringLiteral("a\r\nb\r\n\r\nc");
        // QTextDocument::toPlainText() would turn this character into an ordinary space; the box
        // has to keep it.
        QTest::newRow("no-break space") << "a" + NoBreakSpace + "b"
                                        << "a" + NoBreakSpace + "b";
        QTest::newRow("beyond ASCII") << QStringLiteral("Café 5 € \U0001F600") << QStringLiteral("Café 5 € \U0001F600");
        // The 65535 x's fill indexes 0 to 65534, which puts the high surrogate at 65535 and the
        // low one at 65536.
        QTest::newRow("long line") << longLine + Enter + "z" << longLine + "\r\nz";
    }

    void readsWithCrLf()
    {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        CrLfTextEdit box;
        Fill(box, raw);
        QCOMPARE(box.crlfText(), expected);
        // Compared as bytes: a surrogate pair encoded half by half would not give the four bytes
        // F0 9F 98 80 expected for U+1F600.
        QCOMPARE(QByteArray::fromStdString(box.crlfUtf8()), expected.toUtf8());
    }

    // Goes through the widget's key handling, which Fill bypasses.
    void typedLinesReadWithCrLf()
    {
        CrLfTextEdit box;
        QTest::keyClicks(&box, QStringLiteral("ab"));
        QTest::keyClick(&box, Qt::Key_Return);
        QTest::keyClicks(&box, QStringLiteral("c"));
        QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(&box, QStringLiteral("d"));
        QCOMPARE(box.crlfText(), QStringLiteral("ab\r\nc\r\nd"));
        QCOMPARE(box.crlfUtf8(), std::string("ab\r\nc\r\nd"));
    }

    void setsLinesFromCrLf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");

        // An empty document still has one block, hence one empty line and not an empty list.
        QTest::newRow("empty") << QString() << QStringList{QString()};
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("CR LF at the end") << QStringLiteral("a\r\n") << QStringList{"a", ""};
        QTest::newRow("CR LF twice") << QStringLiteral("\r\n\r\n") << QStringList{"", "", ""};
        QTest::newRow("lone LF") << QStringLiteral("a\nb") << QStringList{"a", "b"};
        QTest::newRow("lone CR") << QStringLiteral("a\rb") << QStringList{"a", "b"};
        // The first CR is a break by itself and the second pairs with the LF: two breaks, three
        // lines.
        QTest::newRow("lone CR, then CR LF") << QStringLiteral("a\r\r\nb") << QStringList{"a", "", "b"};
        QTest::newRow("CR at the end") << QStringLiteral("a\r") << QStringList{"a", ""};
        QTest::newRow("no-break space") << "a" + NoBreakSpace + "b" << QStringList{"a" + NoBreakSpace + "b"};
        QTest::newRow("beyond ASCII") << QStringLiteral("Café\r\n\U0001F600") << QStringList{"Café", "\U0001F600"};
    }

    void setsLinesFromCrLf()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        CrLfTextEdit box;
        box.setCrlfText(text);
        QCOMPARE(Lines(box), lines);
        // The box still holds the lines set above, so text that was appended instead of replaced
        // would show here.
        box.setCrlfUtf8(text.toStdString());
        QCOMPARE(Lines(box), lines);
    }

    void copiesWithCrLf()
    {
        CrLfTextEdit box;
        Fill(box, "a" + NoBreakSpace + "b" + Enter + "c" + ShiftEnter + "d");
        box.selectAll();
        box.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), "a" + NoBreakSpace + "b\r\nc\r\nd");
    }
};

// The box is a widget and the copy test uses the clipboard, so a guiless main would not do.
QTEST_MAIN(CrLfTextEditTest)
#include "crlftextedit_test.moc"
