// Runs the real program on the X server of the test run and works its
// windows the way a window manager would, through X itself. Other tests may
// show windows of the same captions on the same server meanwhile: the
// program's own are told apart by their process.
#include <QtTest>

#include "support/childprocess.h"
#include "support/designcaptions.h"
// After Qt's headers: X11's macros (Bool, Status) break those included later.
#include "support/xwindows.h"

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

// The About window's client area: 5655 x 4035 twips, at 15 twips a pixel.
constexpr ScreenSize AboutClientArea{377, 269};

// What a close box does: ask the window to close through WM_DELETE_WINDOW.
void PressCloseBox(Display* display, Window window)
{
    SendClientMessage(display, window, window, "WM_PROTOCOLS",
                      {static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False)), CurrentTime}, NoEventMask);
}

} // namespace

class StartupProcessTest : public QObject {
    Q_OBJECT

    DisplayPtr m_display;
    std::unique_ptr<ChildProcess> m_program;

    void start(std::vector<std::string> arguments = {})
    {
        arguments.insert(arguments.begin(), METATAG_PROGRAM);
        m_program = std::make_unique<ChildProcess>(std::move(arguments),
                                                   ProcessOptions{.Environment = {"QT_QPA_PLATFORM=xcb"}});
    }

    // The program's mapped window with that caption.
    Window waitForWindow(const std::string& caption, std::chrono::milliseconds limit)
    {
        return WaitForWindow(m_display.get(), {caption, m_program->pid(), {}}, limit, m_program.get());
    }
    bool isShown(const std::string& caption)
    {
        return !FindWindows(m_display.get(), {caption, m_program->pid(), {}}).empty();
    }

private slots:
    void initTestCase()
    {
        m_display = OpenDisplay();
        if (!m_display) {
            // ./x test starts an X server for the tests: there, none is a fault.
            if (qEnvironmentVariableIntValue("METATAG_TEST_REQUIRE_ALL") == 1)
                QFAIL("no X server to connect to, though this test run should provide one");
            QSKIP("needs an X server: run through ./x test, which provides one");
        }
    }

    void init() { start(); }

    void cleanup() { m_program.reset(); }

    void closeBoxAtStartUpEndsTheProgram()
    {
        const Window about = waitForWindow(AboutCaption, 10s);
        QVERIFY2(about, "the About window did not open");
        PressCloseBox(m_display.get(), about);

        // The program ends; the generator window never shows on the way.
        QElapsedTimer clock;
        clock.start();
        std::optional<ProcessResult> result;
        while (!result && clock.elapsed() < 15000) {
            QVERIFY(!isShown(GeneratorCaption));
            result = m_program->waitFor(50ms);
        }
        QVERIFY2(result, "the program still runs");
        QCOMPARE(result->TermSignal, 0);
        QCOMPARE(result->ExitStatus, 0);
    }

    // With no window manager to place it, the window places itself.
    void aboutWindowOpensCentredOnTheScreen()
    {
        const Window about = waitForWindow(AboutCaption, 10s);
        QVERIFY2(about, "the About window did not open");
        const std::string offCentre = OffCentre(m_display.get(), about, AboutClientArea);
        QVERIFY2(offCentre.empty(), offCentre.c_str());
    }

    void leftAloneTheGeneratorWindowFollowsAndTheProgramRunsOn()
    {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(waitForWindow(AboutCaption, 10s));
        const Window generator = waitForWindow(GeneratorCaption, 15s);
        QVERIFY2(generator, "the generator window did not open");
        QVERIFY2(clock.elapsed() >= 9500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!isShown(AboutCaption));
        QVERIFY(!m_program->waitFor(500ms)); // still running with its one window

        // Its close box ends the program, as the last window closed.
        PressCloseBox(m_display.get(), generator);
        const std::optional<ProcessResult> result = m_program->waitFor(10s);
        QVERIFY2(result, "the program still runs");
        QCOMPARE(result->TermSignal, 0);
        QCOMPARE(result->ExitStatus, 0);
    }

    // Qt's own options among them: were -platform honoured, no window of the
    // program would reach the X server.
    void commandLineIsIgnored()
    {
        start({"-platform", "offscreen", "--help"});
        QVERIFY2(waitForWindow(AboutCaption, 10s), "the About window did not open on the X server");
    }
};

QTEST_GUILESS_MAIN(StartupProcessTest)
#include "startup_process_test.moc"
