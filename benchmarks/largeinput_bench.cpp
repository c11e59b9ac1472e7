// The Create command with a 16 MiB description, from the click on "Create
// Meta Tags NOW" until the output box has painted the result, beside the
// least any program could do to show the same: putting the same text into
// the same output box and letting it paint. Each side starts from an empty
// output box; the two alternate.
//
// Two descriptions of 16 MiB: one line without a break, and lines of about
// 70 characters, as pasted paragraphs come.
//
// With the result shown, it also times what a user does next, to see that
// the window stays responsive: a key typed into the title box, and a page
// scrolled along the text in the output box (across the long line, or down
// the lines), each until painted.
//
// After the table it prints, per description, the medians, the ratio and
// whether it is within the target of 1.3 times the baseline, and the
// responsiveness figures against a limit of 100 milliseconds each.
//
// The window runs on Qt's offscreen platform, so the figures are the
// program's own work, not the X server's.
//
// Usage: largeinput_bench [--benchmark_filter=lines]
#include "common/application.h"
#include "common/crlftextedit.h"
#include "common/programwindows.h"
#include "support/abortnotingreporter.h"
#include "support/medians.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <deque>
#include <functional>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double RatioLimit = 1.3;
constexpr double ResponseLimitMs = 100;
constexpr qsizetype DescriptionSize = qsizetype{16} << 20;
constexpr int PaintTimeoutMs = 60000;

struct Workload {
    std::string Name;
    QString Sentence; // repeated up to the description's size
    Qt::Orientation Scrolling;
    int Rounds; // of each side: a long line takes seconds to lay out, many lines do not
    std::vector<double> CreateMs;
    std::vector<double> BaselineMs;
    std::vector<double> KeyMs;
    std::vector<double> ScrollMs;
};

std::deque<Workload> Workloads{
    {"one_line",
     QStringLiteral("Wooden toys made by hand in our workshop, for children of all ages. "),
     Qt::Horizontal,
     3,
     {},
     {},
     {},
     {}},
    {"lines",
     QStringLiteral("Wooden toys made by hand in our workshop, for children of all ages.\n"),
     Qt::Vertical,
     11,
     {},
     {},
     {},
     {}},
};

QString Description(const QString& sentence)
{
    QString text;
    text.reserve(DescriptionSize);
    while (text.size() + sentence.size() <= DescriptionSize)
        text += sentence;
    text += sentence.left(DescriptionSize - text.size());
    return text;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }

    int count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

// Milliseconds from the start of the action until the widget has painted
// after it; nothing if no paint comes. A paint event counted here has been
// handled, contents drawn, by the time processEvents returns.
std::optional<double> TimeUntilPainted(const PaintCounter& painted, const std::function<void()>& action)
{
    const int before = painted.count();
    QElapsedTimer clock;
    clock.start();
    action();
    while (painted.count() == before) {
        if (clock.elapsed() > PaintTimeoutMs)
            return std::nullopt;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

struct Generator {
    QWidget* Window = nullptr;
    QLineEdit* txtTitle = nullptr;
    CrLfTextEdit* txtDescription = nullptr;
    QPushButton* cmdOutput = nullptr;
    CrLfTextEdit* txtOutput2 = nullptr;
};

std::optional<Generator> OpenGenerator()
{
    ShowGeneratorWindow();
    Generator g;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == GeneratorWindowName)
            g.Window = widget;
    if (!g.Window || !QTest::qWaitForWindowExposed(g.Window))
        return std::nullopt;
    g.txtTitle = g.Window->findChild<QLineEdit*>(QStringLiteral("txtTitle"));
    g.txtDescription = g.Window->findChild<CrLfTextEdit*>(QStringLiteral("txtDescription"));
    g.cmdOutput = g.Window->findChild<QPushButton*>(QStringLiteral("cmdOutput"));
    g.txtOutput2 = g.Window->findChild<CrLfTextEdit*>(QStringLiteral("txtOutput2"));
    if (!g.txtTitle || !g.txtDescription || !g.cmdOutput || !g.txtOutput2)
        return std::nullopt;
    return g;
}

void LargeInput(benchmark::State& state, Workload& workload)
{
    const std::optional<Generator> g = OpenGenerator();
    if (!g) {
        state.SkipWithError("the generator window did not open with its controls");
        return;
    }
    const QString description = Description(workload.Sentence);
    g->txtDescription->setPlainText(description);
    const PaintCounter outputPainted(g->txtOutput2->viewport());
    const PaintCounter titlePainted(g->txtTitle);
    QScrollBar* scrollBar = workload.Scrolling == Qt::Horizontal ? g->txtOutput2->horizontalScrollBar()
                                                                 : g->txtOutput2->verticalScrollBar();

    // What Create shows, as the box holds it: the baseline puts exactly this
    // into the box.
    QTest::mouseClick(g->cmdOutput, Qt::LeftButton);
    const QString shown = g->txtOutput2->toPlainText();
    if (!shown.contains(description)) {
        state.SkipWithError("Create did not show the description");
        return;
    }

    const auto clearOutput = [&] { return TimeUntilPainted(outputPainted, [&] { g->txtOutput2->clear(); }); };
    for (auto _ : state) {
        std::optional<double> baseline, create;
        if (!clearOutput() || !(baseline = TimeUntilPainted(outputPainted, [&] { g->txtOutput2->setPlainText(shown); }))
            || !clearOutput()
            || !(create = TimeUntilPainted(outputPainted, [&] { QTest::mouseClick(g->cmdOutput, Qt::LeftButton); }))) {
            state.SkipWithError("the output box did not paint");
            return;
        }
        workload.BaselineMs.push_back(*baseline);
        workload.CreateMs.push_back(*create);
        state.SetIterationTime(*create / 1000);

        // With Create's result in the box: a key in the title box, a page
        // along the text in the output box.
        g->txtTitle->setFocus();
        const auto key = TimeUntilPainted(titlePainted, [&] { QTest::keyClick(g->txtTitle, Qt::Key_A); });
        const auto scroll =
            TimeUntilPainted(outputPainted, [&] { scrollBar->triggerAction(QAbstractSlider::SliderPageStepAdd); });
        if (!key || !scroll) {
            state.SkipWithError("the window did not paint after a key or a scroll");
            return;
        }
        workload.KeyMs.push_back(*key);
        workload.ScrollMs.push_back(*scroll);
        g->txtTitle->clear();
    }
    state.counters["create_ms"] = Median(workload.CreateMs);
    state.counters["baseline_ms"] = Median(workload.BaselineMs);
    state.counters["ratio"] = Median(workload.CreateMs) / Median(workload.BaselineMs);
    state.counters["key_ms"] = Median(workload.KeyMs);
    state.counters["scroll_ms"] = Median(workload.ScrollMs);
}

void PrintResponse(std::ostream& out, const std::string& what, const std::vector<double>& times)
{
    if (times.empty())
        return;
    const double median = Median(times);
    out << std::fixed << std::setprecision(1) << what << ": " << median << " ms (median of " << times.size()
        << "), limit " << ResponseLimitMs << " ms: " << (median <= ResponseLimitMs ? "met" : "MISSED") << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    // Qt's offscreen platform: the window paints into memory, as in the
    // window tests.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SetUpApplication(application);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (Workload& workload : Workloads)
        benchmark::RegisterBenchmark(("LargeInput/" + workload.Name).c_str(), LargeInput, std::ref(workload))
            ->Iterations(workload.Rounds)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    AbortNotingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const Workload& workload : Workloads) {
        if (workload.CreateMs.empty())
            continue;
        std::cout << "\nCreate with a 16 MiB description (" << workload.Name << "):\n";
        PrintRatio(std::cout, "  click to output painted", workload.CreateMs, workload.BaselineMs,
                   "setPlainText of the same text into the box", "ms", RatioLimit);
        PrintResponse(std::cout, "  then a key in txtTitle until painted", workload.KeyMs);
        PrintResponse(std::cout, "  then a page along the text in txtOutput2 until painted", workload.ScrollMs);
    }
    return reporter.anyAborted() ? 1 : 0;
}
