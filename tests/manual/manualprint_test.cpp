// Printing the manual on a real print server: the test's own cupsd, whose
// default queue keeps each job as a PDF file in JOB_FILE_DIR.
#include "manualtesting.h"

#include "common/application.h"
#include "common/crlftextedit.h"
#include "common/programwindows.h"
#include "manual/manualtext.h"
#include "support/messageboxanswerer.h"
#include "support/windows.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QtTest>

#include <map>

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
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return {{}, QStringLiteral("%1 did not finish: %2").arg(program, process.errorString())};
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {{}, QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAllStandardError()))};
    return {QString::fromUtf8(process.readAllStandardOutput()), {}};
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
// reports: where its first word starts and its last word ends, in points.
struct PrintedLine {
    double Left = 0;
    double Right = 0;
};

// The printed lines top to bottom, page by page.
QList<PrintedLine> PrintedLines(const QString& bboxXhtml)
{
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\""));
    QList<PrintedLine> lines;
    const QStringList pages = bboxXhtml.split(QStringLiteral("<page "));
    for (const QString& page : pages) {
        // Words on one line share their top edge; keyed in hundredths of a
        // point, the map keeps the lines in order down the page.
        std::map<qint64, PrintedLine> pageLines;
        for (auto match = word.globalMatch(page); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            const qint64 top = qRound64(found.captured(2).toDouble() * 100);
            const PrintedLine box{found.captured(1).toDouble(), found.captured(3).toDouble()};
            const auto [line, added] = pageLines.try_emplace(top, box);
            line->second.Left = std::min(line->second.Left, box.Left);
            line->second.Right = std::max(line->second.Right, box.Right);
        }
        for (const auto& [top, line] : pageLines)
            lines << line;
    }
    return lines;
}

} // namespace

class ManualPrintTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void eachClickPrintsTheWholeManualOnce();
    void failedJobIsReported_data();
    void failedJobIsReported();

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
    QVERIFY2(QDir(JobFileDir).exists(), qPrintable(JobFileDir + QStringLiteral(" is missing: is the print server up?")));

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
        const ToolRun text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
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

        // Indentation: lines indented by tabs alone start at their tab stop,
        // whole stops apart, and deeper lines start further right.
        const ToolRun boxes = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        QVERIFY2(boxes.Error.isEmpty(), qPrintable(boxes.Error));
        const QList<PrintedLine> printed = PrintedLines(boxes.Output);
        QStringList printedLines;
        for (const QString& line : manualLines)
            if (!line.simplified().isEmpty())
                printedLines << line;
        QCOMPARE(printed.size(), printedLines.size());

        // A stop every 8 columns is 8 spaces of the printing font, which is
        // the application's default font. The first line, which has no tab
        // inside, gives the scale from that font's pixels to points.
        const QFontMetricsF metrics(QApplication::font());
        const QString firstLine = printedLines.first().trimmed();
        const double pointsPerPixel = (printed.first().Right - printed.first().Left) / metrics.horizontalAdvance(firstLine);
        const double tabWidth = 8 * metrics.horizontalAdvance(QLatin1Char(' ')) * pointsPerPixel;
        const double firstStop = printed.first().Left; // the first line starts at column 8
        QCOMPARE(LeadingColumn(printedLines.first()), 8);

        for (qsizetype i = 0; i < printedLines.size(); ++i) {
            const QString& line = printedLines.at(i);
            const int column = LeadingColumn(line);
            const double tabStopEdge = firstStop + (column / 8 - 1) * tabWidth;
            if (IndentedWithTabsOnly(line))
                QVERIFY2(qAbs(printed.at(i).Left - tabStopEdge) < 0.5,
                         qPrintable(QStringLiteral("%1 starts at %2, not %3").arg(line).arg(printed.at(i).Left).arg(tabStopEdge)));
            else // tabs, then spaces up to a word of the line above
                QVERIFY2(printed.at(i).Left > tabStopEdge + 1.0, qPrintable(line));
        }
    }
}

void ManualPrintTest::failedJobIsReported_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("reason");

    // cupsreject: the server turns every job down.
    QTest::newRow("queue rejecting jobs") << QStringLiteral("manual-rejecting")
                                          << QStringLiteral("The printing service did not take the job for \"manual-rejecting\": ");
    // cupsdisable: a job would wait in the queue without printing.
    QTest::newRow("queue stopped") << QStringLiteral("manual-stopped")
                                   << QStringLiteral("The default printer \"manual-stopped\" is stopped.");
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
    QCOMPARE(message.Title, ApplicationTitle());
    QCOMPARE(message.Buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    QCOMPARE(message.Icon, QMessageBox::NoIcon);
    QCOMPARE(message.Modality, Qt::ApplicationModal);

    QCOMPARE(ViewOf(m_box), view);
    QCOMPARE(OpenWindows(ManualWindowName), QList<QWidget*>{m_window});

    // No job is waiting in the queue, and none comes out.
    const ToolRun queued = RunTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue});
    QVERIFY2(queued.Error.isEmpty(), qPrintable(queued.Error));
    QCOMPARE(queued.Output, QString());
    QTest::qWait(1000);
    QCOMPARE(JobFiles(), before);
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    SetUpApplication(application);
    ManualPrintTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "manualprint_test.moc"
