// The generator window and metatag-compose are twins: the same fields and
// ticks, given to the window through its controls and to the command-line
// program as JSON, give byte for byte the same head block and the same
// warnings, in the same order.
#include "common/application.h"
#include "common/crlftextedit.h"
#include "generator/generatorwindow.h"
#include "support/modalboxes.h"
#include "support/windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// A page as the user fills the window. Absent optional tags stay unticked;
// an absent redirect leaves the panel off.
struct Page {
    QString title;
    QString description;
    QString keywords;
    QMap<QString, QString> optionalTags; // JSON key -> value
    QString redirectType;                // "", "javascript" or "refresh"
    QString redirectUrl;                 // empty: left as the window has it
    QString redirectSeconds;             // empty: left as the window has it
};

// Each optional tag's JSON key, check box and field.
struct OptionalTag {
    const char* key;
    const char* check;
    const char* field;
};
const OptionalTag OptionalTags[]{
    {"revisit", "chkRevisit", "txtRevisit"},    {"robots", "chkRobots", "cboRobots"},
    {"classification", "chkClass", "cboClass"}, {"rating", "chkRating", "cboRating"},
    {"author", "chkAuthor", "txtAuthor"},       {"replyTo", "chkReplyTo", "txtReplyTo"},
    {"copyright", "chkCopyright", "txtCopyright"},
};

QByteArray PageJson(const Page& page)
{
    QJsonObject json;
    if (!page.title.isEmpty())
        json.insert(QStringLiteral("title"), page.title);
    if (!page.description.isEmpty())
        json.insert(QStringLiteral("description"), page.description);
    if (!page.keywords.isEmpty())
        json.insert(QStringLiteral("keywords"), page.keywords);
    for (auto tag = page.optionalTags.cbegin(); tag != page.optionalTags.cend(); ++tag)
        json.insert(tag.key(), tag.value());
    if (!page.redirectType.isEmpty()) {
        QJsonObject redirect{{QStringLiteral("type"), page.redirectType}};
        if (!page.redirectUrl.isEmpty())
            redirect.insert(QStringLiteral("url"), page.redirectUrl);
        if (!page.redirectSeconds.isEmpty())
            redirect.insert(QStringLiteral("seconds"), page.redirectSeconds);
        json.insert(QStringLiteral("redirect"), redirect);
    }
    return QJsonDocument(json).toJson();
}

} // namespace

Q_DECLARE_METATYPE(Page)

class ComposeTwinTest : public QObject {
    Q_OBJECT

private:
    QWidget* m_window = nullptr;

    template <typename T>
    T* control(const char* name) const
    {
        return Control<T>(m_window, name);
    }

    void fillWindow(const Page& page)
    {
        control<QLineEdit>("txtTitle")->setText(page.title);
        control<CrLfTextEdit>("txtDescription")->setCrlfText(page.description);
        control<CrLfTextEdit>("txtKeywords")->setCrlfText(page.keywords);
        for (const OptionalTag& tag : OptionalTags) {
            const auto value = page.optionalTags.find(QLatin1String(tag.key));
            if (value == page.optionalTags.end())
                continue;
            QTest::mouseClick(control<QCheckBox>(tag.check), Qt::LeftButton);
            if (auto* combo = m_window->findChild<QComboBox*>(QLatin1String(tag.field)))
                combo->setEditText(*value);
            else
                control<QLineEdit>(tag.field)->setText(*value);
        }
        if (page.redirectType.isEmpty())
            return;
        QTest::mouseClick(control<QPushButton>("cmdACPon"), Qt::LeftButton);
        if (page.redirectType == QLatin1String("refresh"))
            QTest::mouseClick(control<QRadioButton>("optMeta"), Qt::LeftButton);
        if (!page.redirectUrl.isEmpty())
            control<QLineEdit>("txtRedirectURL")->setText(page.redirectUrl);
        if (!page.redirectSeconds.isEmpty())
            control<QLineEdit>("txtJavatime")->setText(page.redirectSeconds);
    }

private slots:
    void initTestCase()
    {
        SetUpApplication(*qApp);
    }

    void init()
    {
        ShowGeneratorWindow();
        m_window = OpenWindow(QStringLiteral("frmMetaAdvancedNew"));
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
        QTest::newRow("full block, javascript redirect")
            << Page{QStringLiteral("Home"), QStringLiteral("Our shop"), QStringLiteral("shop, toys"),
                    {{"revisit", QStringLiteral("15 days")}, {"robots", QStringLiteral("INDEX,FOLLOW")},
                     {"author", QStringLiteral("Web Team")}},
                    QStringLiteral("javascript"), QStringLiteral("next.html"), QStringLiteral("5")};
        QTest::newRow("the other optional tags, refresh")
            << Page{QStringLiteral("Shop"), {}, {},
                    {{"classification", QStringLiteral("Avaition")}, {"rating", QStringLiteral("Safe For Kids")},
                     {"replyTo", QStringLiteral("shop@example.com")}, {"copyright", QStringLiteral("2024 Toys")}},
                    QStringLiteral("refresh"), QStringLiteral("next.html"), QStringLiteral("3.50")};
        QTest::newRow("values as typed, line breaks, empty tag, seconds left at 0")
            << Page{QStringLiteral(" a \"b\" <c> & é "), QStringLiteral("line one\r\nline two"),
                    QStringLiteral("k1,\r\nk2"), {{"author", QString()}},
                    QStringLiteral("javascript"), QStringLiteral("https://example.com/?a=1&b=2"), {}};
        QTest::newRow("nothing entered, URL not entered")
            << Page{{}, {}, {}, {}, QStringLiteral("refresh"), {}, {}};
        QTest::newRow("nothing entered beside a redirect")
            << Page{{}, {}, {}, {}, QStringLiteral("javascript"), QStringLiteral("next.html"), QStringLiteral("0.0015")};
        QTest::newRow("seconds unreadable")
            << Page{QStringLiteral("T"), {}, {}, {}, QStringLiteral("javascript"), QStringLiteral("next.html"),
                    QStringLiteral("soon")};
    }

    void sameBlockAndWarnings()
    {
        QFETCH(Page, page);

        fillWindow(page);
        MessageBoxAnswerer answerer;
        QTest::mouseClick(control<QPushButton>("cmdOutput"), Qt::LeftButton);
        const QByteArray windowBlock = QByteArray::fromStdString(control<CrLfTextEdit>("txtOutput2")->crlfUtf8());
        QStringList windowWarnings;
        for (const SeenMessageBox& box : answerer.seen())
            windowWarnings << box.text;

        QProcess compose;
        compose.start(QStringLiteral(COMPOSE_PROGRAM), QStringList());
        QVERIFY(compose.waitForStarted());
        compose.write(PageJson(page));
        compose.closeWriteChannel();
        QVERIFY(compose.waitForFinished());
        QCOMPARE(compose.exitStatus(), QProcess::NormalExit);
        const QByteArray programBlock = compose.readAllStandardOutput();
        const QStringList programWarnings =
            QString::fromUtf8(compose.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

        QCOMPARE(programBlock, windowBlock);
        QCOMPARE(programWarnings, windowWarnings);
        QCOMPARE(compose.exitCode(), windowWarnings.isEmpty() ? 0 : 1);
    }
};

QTEST_MAIN(ComposeTwinTest)
#include "compose_twin_test.moc"
