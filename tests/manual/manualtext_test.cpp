// The manual text as the manual window shows it, against its layout rules.
#include "manualtextrules.h"

#include "buildinfo.h"
#include "common/application.h"
#include "common/crlftextedit.h"
#include "common/programwindows.h"
#include "manual/manualtext.h"
#include "support/windows.h"

#include <QApplication>
#include <QtTest>

#include <functional>

// A change to the manual text that a checker must notice.
using Slip = std::function<QString(QString)>;
// A data table keeps its values in variants, so the function type has to be known to Qt's
// meta-type system before it can fill a column.
Q_DECLARE_METATYPE(Slip)

namespace {

// Replaces the first occurrence of a piece of text, failing loudly when the
// piece is not there, so that a mutation can never silently do nothing.
Slip ReplaceFirst(QString from, QString to)
{
    // Both strings are captured by value because the slip runs later, when the data function that
    // made it has already returned.
    return [from, to](QString text) {
        const qsizetype at = text.indexOf(from);
        // This ends the whole test program, not just one row, because a target that is gone means
        // the table no longer fits the manual.
        if (at < 0)
            qFatal("mutation target not found: %s", qPrintable(from));
        // Replacing by position changes only this occurrence. The overload that takes a search
        // text would change both separators in the row that shortens the gap after one.
        return text.replace(at, from.size(), to);
    };
}

} // namespace

class ManualTextTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void shownTextIsTheManual();
    void shownTextKeepsEveryRule();
    void everySlipIsCaught_data();
    void everySlipIsCaught();

private:
    // The text as read once from the window. Each slip receives its own copy, so one row cannot
    // affect the next.
    QString m_shown;
};

void ManualTextTest::initTestCase()
{
    ShowManualWindow();
    QWidget* window = OpenWindow(ManualWindowName);
    // When a check in initTestCase fails, Qt Test runs none of the test functions, so they can
    // count on m_shown having been read.
    QVERIFY(window);
    m_shown = Control<CrLfTextEdit>(window, "txtMetaManual")->crlfText();
}

void ManualTextTest::shownTextIsTheManual()
{
    // Without this, an empty manual shown in an empty box would pass the comparison below.
    QVERIFY(!ManualText().isEmpty());
    QCOMPARE(m_shown, ManualText());
}

void ManualTextTest::shownTextKeepsEveryRule()
{
    // The slips below build on this result: only if the unchanged text gives no problem does a
    // reported problem come from the slip.
    const QStringList problems = ManualTextRules::Check(m_shown);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void ManualTextTest::everySlipIsCaught_data()
{
    QTest::addColumn<Slip>("slip");
    QTest::addColumn<QString>("expectedProblem");

    // Only the final CR LF goes. Splitting still gives 182 lines, so the line count cannot notice
    // this slip and the test of the text's end has to.
    QTest::newRow("last line without CR LF") << Slip([](QString text) {
        text.chop(2);
        return text;
    }) << QStringLiteral("the last line does not end with CR LF");
    QTest::newRow("a bare LF") << ReplaceFirst(QStringLiteral("SOFTWARE\r\n"), QStringLiteral("SOFTWARE\n"))
                               << QStringLiteral("is not CR LF");
    QTest::newRow("a bare CR") << ReplaceFirst(QStringLiteral("SOFTWARE\r\n"), QStringLiteral("SOFTWARE\r"))
                               << QStringLiteral("is not CR LF");
    // The two rows around here leave the printable range at either end: U+00F6 lies above 0x7e,
    // and the vertical tab, 0x0b, lies below 0x20.
    QTest::newRow("not ASCII") << ReplaceFirst(QStringLiteral("vistors"), QStringLiteral("vist\u00f6rs"))
                               << QStringLiteral("not plain printable ASCII");
    QTest::newRow("a control character") << ReplaceFirst(QStringLiteral("vistors"), QStringLiteral("vist\vrs"))
                                         << QStringLiteral("not plain printable ASCII");
    // The original line has 63 characters after its tab and the slip adds 8, which makes 71, one
    // over the limit. The line is then 8 + 71 = 79 columns wide, which is still allowed, so the
    // column limit does not report it.
    QTest::newRow("71 characters after the tabs")
        << ReplaceFirst(QStringLiteral("\tour Meta Tag Generator helps the web author properly format the\r\n"),
                        QStringLiteral("\tour Meta Tag Generator helps the web author properly format the HTML...\r\n"))
        << QStringLiteral("characters after its leading tabs");
    // Leading tabs do not count as characters after the tabs, so of the two limits only the one on
    // columns can notice the added 8 columns.
    QTest::newRow("wider than 79 columns")
        << ReplaceFirst(QStringLiteral("\t\t\titems that some"), QStringLiteral("\t\t\t\titems that some"))
        << QStringLiteral("columns wide");
    QTest::newRow("one line too few") << ReplaceFirst(QStringLiteral("\t\t\tMETA TAG section.\r\n"), QString())
                                      << QStringLiteral("lines instead of 182");
    QTest::newRow("an empty line missing")
        << ReplaceFirst(QStringLiteral("03/16/05\r\n\r\n"), QStringLiteral("03/16/05\r\n"))
        << QStringLiteral("an empty line is missing");
    QTest::newRow("an empty line between the first two lines")
        << ReplaceFirst(QStringLiteral("SOFTWARE\r\n"), QStringLiteral("SOFTWARE\r\n\r\n"))
        << QStringLiteral("an empty line too many");
    // The added line holds four tabs and nothing else, which shows that a line of tabs counts as
    // empty.
    QTest::newRow("an empty line among the robots options")
        << ReplaceFirst(QStringLiteral("restrictions.\r\n"), QStringLiteral("restrictions.\r\n\t\t\t\t\r\n"))
        << QStringLiteral("an empty line too many");
    QTest::newRow("one empty line after a separator")
        << ReplaceFirst(QStringLiteral("____\r\n\r\n\r\n"), QStringLiteral("____\r\n\r\n"))
        << QStringLiteral("an empty line is missing");
    // 53 underscores are still a beginning of the expected 54, so the checker looks for a further
    // line and meets an empty one. The message names the item by its first 30 characters.
    QTest::newRow("a separator of 53 underscores")
        << ReplaceFirst(QStringLiteral("\t______"), QStringLiteral("\t_____"))
        << QStringLiteral("\"______________________________\" goes on");
    QTest::newRow("a word changed") << ReplaceFirst(QStringLiteral("vistors"), QStringLiteral("visitors"))
                                    << QStringLiteral("instead of");
    QTest::newRow("two words swapped") << ReplaceFirst(QStringLiteral("Do all, no"), QStringLiteral("all, Do no"))
                                       << QStringLiteral("instead of");
    QTest::newRow("the heading one tab short")
        << ReplaceFirst(QStringLiteral("\t\tWHAT IS A META TAG?"), QStringLiteral("\tWHAT IS A META TAG?"))
        << QStringLiteral("tabs instead of 2");
    // TITLE ends at column 13, from where one tab reaches only column 16 and two reach 24.
    QTest::newRow("a term one tab short of its explanation")
        << ReplaceFirst(QStringLiteral("\tTITLE\t\t"), QStringLiteral("\tTITLE\t"))
        << QStringLiteral("is not followed by tabs up to column 24");
    QTest::newRow("a term followed by a space") << ReplaceFirst(QStringLiteral("\tALL\t"), QStringLiteral("\tALL "))
                                                << QStringLiteral("is not followed by tabs up to column 40");
    QTest::newRow("a continuation one space short")
        << ReplaceFirst(QStringLiteral("\t\t\t     Status ON."), QStringLiteral("\t\t\t    Status ON."))
        << QStringLiteral("goes on without the indentation");
    QTest::newRow("a continuation not one tab deeper")
        << ReplaceFirst(QStringLiteral("\t\t\t\t\texplored,"), QStringLiteral("\t\t\t\texplored,"))
        << QStringLiteral("goes on without the indentation");
    // The number stands twice in the manual, and ReplaceFirst would reach the one under the
    // support heading. Searching from the end changes the one in the company's address and leaves
    // the first correct.
    QTest::newRow("the telephone differing in its second place") << Slip([](QString text) {
        const QString phone = QStringLiteral("\t%1\r\n").arg(QString::fromUtf8(BuildInfo::MakerPhone));
        const qsizetype second = text.lastIndexOf(phone);
        return text.replace(second, phone.size(), QStringLiteral("\t(555) 555-0199\r\n"));
    }) << QStringLiteral("instead of");
}

void ManualTextTest::everySlipIsCaught()
{
    QFETCH(Slip, slip);
    QFETCH(QString, expectedProblem);

    const QString slipped = slip(m_shown);
    // Guards the slips written as plain functions, which do not go through ReplaceFirst and its
    // check.
    QVERIFY(slipped != m_shown);
    const QStringList problems = ManualTextRules::Check(slipped);
    // The expected message only has to be among the problems, since one slip can break several
    // rules: a bare LF also joins two lines and so changes the line count.
    QVERIFY2(
        problems.join(QLatin1Char('\n')).contains(expectedProblem),
        qPrintable(QStringLiteral("expected \"%1\" among: %2").arg(expectedProblem, problems.join(QLatin1Char('\n')))));
}

// Written out in place of QTEST_MAIN so that SetUpApplication has run before the first window is
// made.
int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    SetUpApplication(application);
    ManualTextTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "manualtext_test.moc"
