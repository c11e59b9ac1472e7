// Printing the manual on a real print server: the test's own cupsd, whose
// default queue keeps each job as a PDF file in JOB_FILE_DIR.
#include "printtesting.h"

#include "common/application.h"
#include "common/crlftextedit.h"
#include "manual/manualtext.h"
#include "manual/manualwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QtTest>

#include <map>

namespace {

const QString JobFileDir = QStringLiteral(JOB_FILE_DIR);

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

// The left edge, in points, of each printed line that holds text, top to
// bottom and page by page, from the words' boxes that pdftotext reports.
QList<double> PrintedLineStarts(const QString& bboxXhtml)
{
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\""));
    QList<double> starts;
    const QStringList pages = bboxXhtml.split(QStringLiteral("<page "));
    for (const QString& page : pages) {
        // Words on one line share their top edge; keyed in hundredths of a
        // point, the map keeps the lines in order down the page.
        std::map<qint64, double> lineStarts;
        for (auto match = word.globalMatch(page); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            const qint64 top = qRound64(found.captured(2).toDouble() * 100);
            const double left = found.captured(1).toDouble();
            const auto [line, added] = lineStarts.try_emplace(top, left);
            if (!added)
                line->second = std::min(line->second, left);
        }
        for (const auto& [top, left] : lineStarts)
            starts << left;
    }
    return starts;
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
};

void ManualPrintTest::initTestCase()
{
    // The server's default queue is the default printer; nothing in the
    // test's environment may name another one.
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    QVERIFY2(QDir(JobFileDir).exists(), qPrintable(JobFileDir + QStringLiteral(" is missing: is the print server up?")));

    ShowManualWindow();
    m_window = FindManualWindow();
    QVERIFY(m_window);
    m_box = ManualBox(m_window);
    QVERIFY(m_box);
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
    QVERIFY(view.scrollPosition > 0);
    QVERIFY(view.anchor != view.position);

    for (int click = 0; click < 2; ++click) {
        const std::optional<SeenMessage> message = ClickAndCatchMessage(PrintButton(m_window));
        QVERIFY2(!message, qPrintable(message ? message->text : QString()));
    }
    QCOMPARE(ViewOf(m_box), view);
    QCOMPARE(ManualWindowCount(), 1);

    QStringList jobs;
    QTRY_VERIFY_WITH_TIMEOUT((jobs = JobFiles()).size() >= before.size() + 2, 30000);
    for (const QString& job : before)
        jobs.removeOne(job);
    QCOMPARE(jobs.size(), 2);

    const QStringList manualLines = ManualText().split(QLatin1String("\r\n"));
    const QStringList manualWords = WordsOf(ManualText());
    for (const QString& job : std::as_const(jobs)) {
        const QString path = QDir(JobFileDir).filePath(job);

        // The whole text, word for word and in order.
        const ToolRun text = RunTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
        QCOMPARE(WordsOf(text.output), manualWords);

        // Each line of the manual is a line on paper: none is joined to the
        // next, and every line break of the text shows.
        const ToolRun layout = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY2(layout.error.isEmpty(), qPrintable(layout.error));
        QCOMPARE(TextLines(layout.output.split(QLatin1Char('\n'))), TextLines(manualLines));

        // The text needs more than one page, and gets them.
        const ToolRun info = RunTool(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.error.isEmpty(), qPrintable(info.error));
        const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.output);
        QVERIFY(pages.hasMatch());
        QVERIFY2(pages.captured(1).toInt() >= 2, qPrintable(pages.captured(0)));

        // Indentation: lines indented by tabs alone start at their tab stop,
        // whole stops apart, and deeper lines start further right.
        const ToolRun boxes = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        QVERIFY2(boxes.error.isEmpty(), qPrintable(boxes.error));
        const QList<double> starts = PrintedLineStarts(boxes.output);
        QStringList printedLines;
        for (const QString& line : manualLines)
            if (!line.simplified().isEmpty())
                printedLines << line;
        QCOMPARE(starts.size(), printedLines.size());

        double firstStop = -1; // the left edge of text at column 8
        double tabWidth = -1;
        for (qsizetype i = 0; i < printedLines.size(); ++i) {
            const int column = LeadingColumn(printedLines.at(i));
            if (column == 8 && IndentedWithTabsOnly(printedLines.at(i)))
                firstStop = starts.at(i);
            if (column == 16 && IndentedWithTabsOnly(printedLines.at(i)) && firstStop >= 0)
                tabWidth = starts.at(i) - firstStop;
        }
        QVERIFY(firstStop >= 0);
        QVERIFY(tabWidth > 5);
        for (qsizetype i = 0; i < printedLines.size(); ++i) {
            const QString& line = printedLines.at(i);
            const int column = LeadingColumn(line);
            const double tabStopEdge = firstStop + (column / 8 - 1) * tabWidth;
            if (IndentedWithTabsOnly(line))
                QVERIFY2(qAbs(starts.at(i) - tabStopEdge) < 1.0, qPrintable(QStringLiteral("%1 starts at %2, not %3")
                                                                                 .arg(line).arg(starts.at(i)).arg(tabStopEdge)));
            else // tabs, then spaces to a word of the line above
                QVERIFY2(starts.at(i) > tabStopEdge + 1.0, qPrintable(line));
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

    const std::optional<SeenMessage> message = ClickAndCatchMessage(PrintButton(m_window));
    QVERIFY2(message, "no message box came up");
    QVERIFY2(message->text.startsWith(QStringLiteral("The META TAG Manual was not printed.\n\n") + reason),
             qPrintable(message->text));
    QCOMPARE(message->title, ApplicationTitle());
    QCOMPARE(message->buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    QCOMPARE(message->icon, QMessageBox::NoIcon);
    QCOMPARE(message->modality, Qt::ApplicationModal);

    QCOMPARE(ViewOf(m_box), view);
    QCOMPARE(ManualWindowCount(), 1);

    // No job is waiting in the queue, and none comes out.
    const ToolRun queued = RunTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue});
    QVERIFY2(queued.error.isEmpty(), qPrintable(queued.error));
    QCOMPARE(queued.output, QString());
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
