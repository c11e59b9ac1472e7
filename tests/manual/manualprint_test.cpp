// Printing the manual on a real print server: the test's own cupsd, whose
// default queue keeps each job as a PDF file in JOB_FILE_DIR.
#include "manualtesting.h"

#include "common/application.h"
#include "common/crlftextedit.h"
#include "common/programwindows.h"
#include "manual/manualtext.h"
#include "support/buildsettings.h"
#include "support/childprocess.h"
#include "support/messageboxanswerer.h"
#include "support/teststeps.h"
#include "support/windows.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <system_error>

namespace {

const QString JobFileDir = QStringLiteral(JOB_FILE_DIR);

// The words of a text, split at any white space.
QStringList WordsOf(const QString& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    return text.split(whiteSpace, Qt::SkipEmptyParts);
}

// A tool's standard output, or why it did not run cleanly.
struct ToolRun {
    QString Output;
    QString Error;
};

ToolRun RunTool(const QString& program, const QStringList& arguments)
{
    std::vector<std::string> argv{program.toStdString()};
    for (const QString& argument : arguments)
        argv.push_back(argument.toStdString());
    try {
        ChildProcess process(std::move(argv));
        const std::optional<ProcessResult> result = process.waitFor(std::chrono::seconds(30));
        if (!result)
            return {{}, QStringLiteral("%1 did not finish in 30 s").arg(program)};
        if (result->ExitStatus != 0)
            return {{}, QStringLiteral("%1 failed: %2").arg(program, QString::fromStdString(result->Err))};
        return {QString::fromStdString(result->Out), {}};
    } catch (const std::system_error& error) {
        return {{}, QString::fromLocal8Bit(error.what())};
    }
}

QStringList JobFiles()
{
    return QDir(JobFileDir).entryList({QStringLiteral("job-*.pdf")}, QDir::Files, QDir::Name);
}

// The manual's lines that hold text, with their runs of white space made
// single spaces, as text extraction gives them back.
QStringList TextLines(const QStringList& lines)
{
    QStringList kept;
    for (const QString& line : lines)
        if (!line.simplified().isEmpty())
            kept << line.simplified();
    return kept;
}

int LeadingColumn(const QString& line)
{
    int column = 0;
    for (QChar character : line) {
        if (character == QLatin1Char('\t'))
            column = (column / 8 + 1) * 8;
        else if (character == QLatin1Char(' '))
            ++column;
        else
            break;
    }
    return column;
}

bool IndentedWithTabsOnly(const QString& line)
{
    static const QRegularExpression tabsThenText(QStringLiteral("^\\t*\\S"));
    return tabsThenText.match(line).hasMatch();
}

// A printed line that holds text, from the words' boxes that pdftotext
// reports: where each word starts, left to right, in points.
struct PrintedLine {
    QList<double> WordStarts;
    double left() const { return WordStarts.first(); }
};

// The printed lines top to bottom, page by page.
QList<PrintedLine> PrintedLines(const QString& bboxXhtml)
{
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\""));
    QList<PrintedLine> lines;
    const QStringList pages = bboxXhtml.split(QStringLiteral("<page "));
    for (const QString& page : pages) {
        // Words on one line share their top edge; keyed in hundredths of a
        // point, the map keeps the lines in order down the page.
        std::map<qint64, PrintedLine> pageLines;
        for (auto match = word.globalMatch(page); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            pageLines[qRound64(found.captured(2).toDouble() * 100)].WordStarts << found.captured(1).toDouble();
        }
        for (auto& [top, line] : pageLines) {
            std::sort(line.WordStarts.begin(), line.WordStarts.end());
            lines << line;
        }
    }
    return lines;
}

// The printing service's default page: where printing starts on it, and the
// width of a tab stop there, in points. A stop is 8 columns, and a column is
// the average character width of the printing font (the application's
// default font) as the printer measures it.
struct PrintedPage {
    double Left = 0;
    double TabStop = 0;
};

PrintedPage DefaultPage()
{
    QPrinter printer(QPrinterInfo::defaultPrinter());
    const QFontMetricsF metrics(QApplication::font(), &printer);
    const double pointsPerUnit = 72.0 / printer.resolution();
    return {printer.pageLayout().paintRect(QPageLayout::Point).left(), 8 * metrics.averageCharWidth() * pointsPerUnit};
}

// The manual's terms whose explanation goes on over further lines, with the
// tabs before them.
const std::pair<const char*, int> TermsWithFurtherLines[] = {
    {"TITLE", 1}, {"DESCRIPTION", 1}, {"KEYWORDS", 1}, {"SITE CLASS", 1},     {"ROBOTS", 1},
    {"INDEX", 4}, {"FOLLOW", 4},      {"NONE", 4},     {"ROBOTS REVISIT", 1}, {"AUTHOR", 1},
    {"EMAIL", 1}, {"COPYRIGHT", 1},   {"NOTES:", 1},
};

} // namespace

class ManualPrintTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void eachClickPrintsTheWholeManualOnce();
    void failedJobIsReported_data();
    void failedJobIsReported();
    void stoppedQueueKeepsTheJobUntilStarted();

private:
    QWidget* m_window = nullptr;
    CrLfTextEdit* m_box = nullptr;
    QPushButton* m_print = nullptr;
};

void ManualPrintTest::initTestCase()
{
    // The server's default queue is the default printer; nothing in the
    // test's environment may name another one.
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    QVERIFY2(QDir(JobFileDir).exists(),
             qPrintable(JobFileDir + QStringLiteral(" is missing: is the print server up?")));

    ShowManualWindow();
    m_window = OpenWindow(ManualWindowName);
    QVERIFY(m_window);
    m_box = Control<CrLfTextEdit>(m_window, "txtMetaManual");
    m_print = Control<QPushButton>(m_window, "cmdPrint");
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void ManualPrintTest::init()
{
    qunsetenv("LPDEST");
    ScrollAndSelect(m_box);
}

void ManualPrintTest::eachClickPrintsTheWholeManualOnce()
{
    const QStringList before = JobFiles();
    const ManualView view = ViewOf(m_box);
    QVERIFY(view.ScrollPosition > 0);
    QVERIFY(view.Anchor != view.Position);

    for (int click = 0; click < 2; ++click) {
        const MessageBoxAnswerer answerer;
        QTest::mouseClick(m_print, Qt::LeftButton);
        QVERIFY2(answerer.seen().isEmpty(), qPrintable(answerer.seen().value(0).Text));
    }
    QCOMPARE(ViewOf(m_box), view);
    QCOMPARE(OpenWindows(ManualWindowName), QList<QWidget*>{m_window});

    QStringList jobs;
    QTRY_VERIFY_WITH_TIMEOUT((jobs = JobFiles()).size() >= before.size() + 2, 30000);
    for (const QString& job : before)
        jobs.removeOne(job);
    QCOMPARE(jobs.size(), 2);

    const QStringList manualLines = ManualText().split(QLatin1String("\r\n"));
    const QStringList manualWords = WordsOf(ManualText());
    for (const QString& job : std::as_const(jobs)) {
        const QString path = QDir(JobFileDir).filePath(job);

        // The text as it stands on paper, line by line down each page, so
        // that no guess at columns reorders it.
        const ToolRun text =
            RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY2(text.Error.isEmpty(), qPrintable(text.Error));

        // The whole text, word for word and in order.
        QCOMPARE(WordsOf(text.Output), manualWords);

        // Each line of the manual is a line on paper: none is joined to the
        // next, and every line break of the text shows.
        QCOMPARE(TextLines(text.Output.split(QLatin1Char('\n'))), TextLines(manualLines));

        // The text needs more than one page, and gets them.
        const ToolRun info = RunTool(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.Error.isEmpty(), qPrintable(info.Error));
        const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.Output);
        QVERIFY(pages.hasMatch());
        QVERIFY2(pages.captured(1).toInt() >= 2, qPrintable(pages.captured(0)));

        // Where each printed line's words start.
        const ToolRun boxes =
            RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        QVERIFY2(boxes.Error.isEmpty(), qPrintable(boxes.Error));
        const QList<PrintedLine> printed = PrintedLines(boxes.Output);
        QStringList printedLines;
        for (const QString& line : manualLines)
            if (!line.simplified().isEmpty())
                printedLines << line;
        QCOMPARE(printed.size(), printedLines.size());

        // Each term's explanation starts where its further lines start.
        for (const auto& [term, tabs] : TermsWithFurtherLines) {
            const QString start = QString(tabs, QLatin1Char('\t')) + QLatin1String(term) + QLatin1Char('\t');
            const qsizetype line =
                printedLines.indexOf(QRegularExpression(QRegularExpression::escape(start) + QStringLiteral(".*")));
            QVERIFY2(line >= 0 && line + 1 < printedLines.size(), term);
            const double explanation = printed.at(line).WordStarts.value(WordsOf(QLatin1String(term)).size());
            const double further = printed.at(line + 1).left();
            QVERIFY2(qAbs(explanation - further) < 0.5,
                     qPrintable(QStringLiteral("%1: the explanation starts at %2 pt, its further lines at %3 pt")
                                    .arg(QLatin1String(term))
                                    .arg(explanation)
                                    .arg(further)));
        }

        // Indentation: lines indented by tabs alone start at their tab stop,
        // counted from where printing starts on the page (so the one tab of
        // the top-level items shows), and deeper lines start further right.
        const PrintedPage page = DefaultPage();
        for (qsizetype i = 0; i < printedLines.size(); ++i) {
            const QString& line = printedLines.at(i);
            const double tabStopEdge = page.Left + LeadingColumn(line) / 8 * page.TabStop;
            if (IndentedWithTabsOnly(line))
                QVERIFY2(qAbs(printed.at(i).left() - tabStopEdge) < 0.5,
                         qPrintable(QStringLiteral("%1 starts at %2, not %3")
                                        .arg(line)
                                        .arg(printed.at(i).left())
                                        .arg(tabStopEdge)));
            else // tabs, then spaces up to a word of the line above
                QVERIFY2(printed.at(i).left() > tabStopEdge + 1.0, qPrintable(line));
        }
    }
}

void ManualPrintTest::failedJobIsReported_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("reason");

    // cupsreject: the server turns every job down.
    QTest::newRow("queue rejecting jobs")
        << QStringLiteral("manual-rejecting")
        << QStringLiteral("The printing service did not take the job for \"manual-rejecting\": ");
}

void ManualPrintTest::failedJobIsReported()
{
    QFETCH(QString, queue);
    QFETCH(QString, reason);

    qputenv("LPDEST", queue.toLocal8Bit()); // this queue becomes the default printer
    const QStringList before = JobFiles();
    const ManualView view = ViewOf(m_box);

    const MessageBoxAnswerer answerer;
    QTest::mouseClick(m_print, Qt::LeftButton);
    QVERIFY2(!answerer.seen().isEmpty(), "no message box came up");
    const SeenMessageBox& message = answerer.seen().first();
    QVERIFY2(message.Text.startsWith(QStringLiteral("The META TAG Manual was not printed.\n\n") + reason),
             qPrintable(message.Text));
    QCOMPARE(message.Title, QString::fromUtf8(DefaultApplicationTitle));
    VERIFY_STEP(VerifyPlainBox(message));

    QCOMPARE(ViewOf(m_box), view);
    QCOMPARE(OpenWindows(ManualWindowName), QList<QWidget*>{m_window});

    // No job is waiting in the queue, and none comes out.
    const ToolRun queued = RunTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue});
    QVERIFY2(queued.Error.isEmpty(), qPrintable(queued.Error));
    QCOMPARE(queued.Output, QString());
    QTest::qWait(1000);
    QCOMPARE(JobFiles(), before);
}

// cupsdisable: the queue takes jobs and keeps them until it is started again.
void ManualPrintTest::stoppedQueueKeepsTheJobUntilStarted()
{
    const QString queue = QStringLiteral("manual-stopped");
    const QString cupsEnable =
        QStandardPaths::findExecutable(QStringLiteral("cupsenable"), {QStringLiteral("/usr/sbin")});
    const QString cupsDisable =
        QStandardPaths::findExecutable(QStringLiteral("cupsdisable"), {QStringLiteral("/usr/sbin")});
    QVERIFY2(!cupsEnable.isEmpty() && !cupsDisable.isEmpty(), "cupsenable and cupsdisable are missing");
    // The queue is left stopped for the next run, as the print server has it.
    const auto stopAgain = qScopeGuard([&] { RunTool(cupsDisable, {queue}); });

    qputenv("LPDEST", queue.toLocal8Bit()); // this queue becomes the default printer
    const QStringList before = JobFiles();
    const ManualView view = ViewOf(m_box);

    const MessageBoxAnswerer answerer;
    QTest::mouseClick(m_print, Qt::LeftButton);
    QCOMPARE(answerer.seen().size(), 1);
    const SeenMessageBox& message = answerer.seen().first();
    QCOMPARE(message.Text,
             QStringLiteral("The META TAG Manual is waiting in the queue of the printer "
                            "\"manual-stopped\", which is stopped. It will print when the "
                            "printer is started again."));
    QCOMPARE(message.Title, QString::fromUtf8(DefaultApplicationTitle));
    VERIFY_STEP(VerifyPlainBox(message));
    QCOMPARE(ViewOf(m_box), view);

    // The job waits in the queue, and nothing comes out.
    const ToolRun queued = RunTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue});
    QVERIFY2(queued.Error.isEmpty(), qPrintable(queued.Error));
    QCOMPARE(queued.Output.count(QLatin1Char('\n')), 1);
    QVERIFY2(queued.Output.startsWith(queue + QLatin1Char('-')), qPrintable(queued.Output));
    QTest::qWait(1000);
    QCOMPARE(JobFiles(), before);

    // Started again, the queue prints it: the whole manual.
    const ToolRun started = RunTool(cupsEnable, {queue});
    QVERIFY2(started.Error.isEmpty(), qPrintable(started.Error));
    QStringList jobs;
    QTRY_COMPARE_WITH_TIMEOUT((jobs = JobFiles()).size(), before.size() + 1, 30000);
    for (const QString& job : before)
        jobs.removeOne(job);
    const ToolRun text =
        RunTool(QStringLiteral("pdftotext"), {QDir(JobFileDir).filePath(jobs.first()), QStringLiteral("-")});
    QVERIFY2(text.Error.isEmpty(), qPrintable(text.Error));
    QCOMPARE(WordsOf(text.Output), WordsOf(ManualText()));
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    SetUpApplication(application);
    ManualPrintTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "manualprint_test.moc"
