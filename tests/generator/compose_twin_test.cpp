// The generator window and metatag-compose are twins: the same fields and
// ticks, given to the window through its controls and to the command-line
// program as JSON, give byte for byte the same head block and the same
// warnings, in the same order.
#include "common/application.h"
#include "common/crlftextedit.h"
#include "common/programwindows.h"
#include "support/childprocess.h"
#include "support/messageboxanswerer.h"
#include "support/windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// A page as the user fills the window. Absent optional tags stay unticked;
// an absent redirect leaves the panel off.
struct Page {
    // An empty title, description or keywords text leaves the box empty in the window and the key
    // out of the JSON. The test treats the two as the same page.
    QString Title;
    QString Description;
    QString Keywords;
    // A key with an empty value is not the same as an absent key: its box is ticked and its field
    // emptied. A key that is not in the table below would reach the JSON but not the window.
    QMap<QString, QString> OptionalTags; // JSON key -> value
    QString RedirectType;                // "", "javascript" or "refresh"
    QString RedirectUrl;                 // empty: left as the window has it
    QString RedirectSeconds;             // empty: left as the window has it
};

// Each optional tag's JSON key, check box and field.
struct OptionalTag {
    const char* Key;
    const char* Check;
    const char* Field;
};
// Read by fillWindow() alone; PageJson() takes its keys straight from the page. The Key strings
// must therefore match the ones used in the rows.
const OptionalTag OptionalTags[]{
    {"revisit", "chkRevisit", "txtRevisit"},       {"robots", "chkRobots", "cboRobots"},
    {"classification", "chkClass", "cboClass"},    {"rating", "chkRating", "cboRating"},
    {"author", "chkAuthor", "txtAuthor"},          {"replyTo", "chkReplyTo", "txtReplyTo"},
    {"copyright", "chkCopyright", "txtCopyright"},
};

// The counterpart of fillWindow(). Both leave out the same empty fields, and a change to one needs
// the same change in the other, or the twins would be given different pages.
QByteArray PageJson(const Page& page)
{
    QJsonObject json;
    if (!page.Title.isEmpty())
        json.insert(QStringLiteral("title"), page.Title);
    if (!page.Description.isEmpty())
        json.insert(QStringLiteral("description"), page.Description);
    if (!page.Keywords.isEmpty())
        json.insert(QStringLiteral("keywords"), page.Keywords);
    // Empty values go in as well, so a ticked but blank author becomes "author": "".
    for (auto tag = page.OptionalTags.cbegin(); tag != page.OptionalTags.cend(); ++tag)
        json.insert(tag.key(), tag.value());
    if (!page.RedirectType.isEmpty()) {
        QJsonObject redirect{{QStringLiteral("type"), page.RedirectType}};
        if (!page.RedirectUrl.isEmpty())
            redirect.insert(QStringLiteral("url"), page.RedirectUrl);
        // Sent as a string, not a number, so that "3.50" keeps its last zero and "soon" can be
        // sent at all.
        if (!page.RedirectSeconds.isEmpty())
            redirect.insert(QStringLiteral("seconds"), page.RedirectSeconds);
        json.insert(QStringLiteral("redirect"), redirect);
    }
    // toJson() writes UTF-8, which carries characters such as é to the program intact.
    return QJsonDocument(json).toJson();
}

} // namespace

// Lets a Page travel through addColumn() and QFETCH. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Page)

class ComposeTwinTest : public QObject {
    Q_OBJECT

private:
    QWidget* m_window = nullptr;

    void fillWindow(const Page& page)
    {
        Control<QLineEdit>(m_window, "txtTitle")->setText(page.Title);
        // The pages hold \r\n line breaks, hence setCrlfText() rather than setPlainText().
        Control<CrLfTextEdit>(m_window, "txtDescription")->setCrlfText(page.Description);
        Control<CrLfTextEdit>(m_window, "txtKeywords")->setCrlfText(page.Keywords);
        for (const OptionalTag& tag : OptionalTags) {
            const auto value = page.OptionalTags.find(QLatin1String(tag.Key));
            if (value == page.OptionalTags.end())
                continue;
            QTest::mouseClick(Control<QCheckBox>(m_window, tag.Check), Qt::LeftButton);
            // The table does not say which kind a field is. findChild() returns null when no combo
            // box has that name, and the field is then taken as a line edit.
            if (auto* combo = m_window->findChild<QComboBox*>(QLatin1String(tag.Field)))
                combo->setEditText(*value);
            else
                Control<QLineEdit>(m_window, tag.Field)->setText(*value);
        }
        if (page.RedirectType.isEmpty())
            return;
        // ON comes before the choice of type: the option buttons are disabled until then, and a
        // click on a disabled button selects nothing. Java is what ON selects, so only "refresh"
        // needs a further click.
        QTest::mouseClick(Control<QPushButton>(m_window, "cmdACPon"), Qt::LeftButton);
        if (page.RedirectType == QLatin1String("refresh"))
            QTest::mouseClick(Control<QRadioButton>(m_window, "optMeta"), Qt::LeftButton);
        if (!page.RedirectUrl.isEmpty())
            Control<QLineEdit>(m_window, "txtRedirectURL")->setText(page.RedirectUrl);
        if (!page.RedirectSeconds.isEmpty())
            Control<QLineEdit>(m_window, "txtJavatime")->setText(page.RedirectSeconds);
    }

private slots:
    void initTestCase() { SetUpApplication(*qApp); }

    void init()
    {
        ShowGeneratorWindow();
        m_window = OpenWindow(GeneratorWindowName);
        QVERIFY(m_window);
    }

    void cleanup()
    {
        CloseAllWindows();
        m_window = nullptr;
    }

    void sameBlockAndWarnings_data()
    {
        QTest::addColumn<Page>("page");
        // The values are positional: title, description, keywords, optional tags, redirect type,
        // URL, seconds. An empty {} skips a field.
        QTest::newRow("full block, javascript redirect") << Page{QStringLiteral("Home"),
                                                                 QStringLiteral("Our shop"),
                                                                 QStringLiteral("shop, toys"),
                                                                 {{"revisit", QStringLiteral("15 days")},
                                                                  {"robots", QStringLiteral("INDEX,FOLLOW")},
                                                                  {"author", QStringLiteral("Web Team")}},
                                                                 QStringLiteral("javascript"),
                                                                 QStringLiteral("next.html"),
                                                                 QStringLiteral("5")};
        QTest::newRow("the other optional tags, refresh") << Page{QStringLiteral("Shop"),
                                                                  {},
                                                                  {},
                                                                  {{"classification", QStringLiteral("Avaition")},
                                                                   {"rating", QStringLiteral("Safe For Kids")},
                                                                   {"replyTo", QStringLiteral("shop@example.com")},
                                                                   {"copyright", QStringLiteral("2024 Toys")}},
                                                                  QStringLiteral("refresh"),
                                                                  QStringLiteral("next.html"),
                                                                  QStringLiteral("3.50")};
        // The author key is present with no value, which ticks the box and empties its field.
        // Empty seconds leave the window at "0" and the JSON without the key.
        QTest::newRow("values as typed, line breaks, empty tag, seconds left at 0")
            << Page{QStringLiteral(" a \"b\" <c> & é "),
                    QStringLiteral("line one\r\nline two"),
                    QStringLiteral("k1,\r\nk2"),
                    {{"author", QString()}},
                    QStringLiteral("javascript"),
                    QStringLiteral("https://example.com/?a=1&b=2"),
                    {}};
        // An empty page with the default URL raises more than one warning, so this row also tests
        // their order.
        QTest::newRow("nothing entered, URL not entered") << Page{{}, {}, {}, {}, QStringLiteral("refresh"), {}, {}};
        // 0.0015 seconds are 1.5 milliseconds, a value that is not a whole number of them.
        QTest::newRow("nothing entered beside a redirect") << Page{
            {}, {}, {}, {}, QStringLiteral("javascript"), QStringLiteral("next.html"), QStringLiteral("0.0015")};
        QTest::newRow("seconds unreadable")
            << Page{QStringLiteral("T"),   {}, {}, {}, QStringLiteral("javascript"), QStringLiteral("next.html"),
                    QStringLiteral("soon")};
    }

    void sameBlockAndWarnings()
    {
        QFETCH(Page, page);

        fillWindow(page);
        MessageBoxAnswerer answerer;
        QTest::mouseClick(Control<QPushButton>(m_window, "cmdOutput"), Qt::LeftButton);
        // Taken as UTF-8 bytes with \r\n, the form in which the program's standard output is
        // compared.
        const QByteArray windowBlock =
            QByteArray::fromStdString(Control<CrLfTextEdit>(m_window, "txtOutput2")->crlfUtf8());
        QStringList windowWarnings;
        for (const SeenMessageBox& box : answerer.seen())
            windowWarnings << box.Text;

        const ProcessResult compose = RunProcess({COMPOSE_PROGRAM}, {.Input = PageJson(page).toStdString()});
        // Checked first, so that a program ended by a signal is reported as that and not as a
        // difference in output.
        QCOMPARE(compose.TermSignal, 0);
        const QByteArray programBlock = QByteArray::fromStdString(compose.Out);
        // The program writes one warning to a line. Skipping empty parts drops the piece after the
        // last line feed: "a\nb\n" gives two entries, not three.
        const QStringList programWarnings =
            QString::fromStdString(compose.Err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

        QCOMPARE(programBlock, windowBlock);
        QCOMPARE(programWarnings, windowWarnings);
        // The exit status says whether there were warnings, not how many: two still give 1.
        QCOMPARE(compose.ExitStatus, windowWarnings.isEmpty() ? 0 : 1);
    }
};

QTEST_MAIN(ComposeTwinTest)
#include "compose_twin_test.moc"
