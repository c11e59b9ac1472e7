// Runs the real program on the X server of the test run and works its
// windows the way a window manager would, through X itself.
#include <QProcess>
#include <QtTest>

// After Qt's headers: X11's macros (Bool, Status) break those included later.
#include "support/xwindows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace {

const QString AboutCaption = QStringLiteral("About #1 QUOBI Meta Tag Generator");
const QString GeneratorCaption = QStringLiteral("#1 QUOBI Meta Tag Generator");

// The mapped top-level windows whose name is the given caption.
QList<Window> WindowsNamed(Display* display, const QString& caption)
{
    QList<Window> found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && WindowName(display, children[i]) == caption)
            found.append(children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

// What a close box does: ask the window to close through WM_DELETE_WINDOW.
void PressCloseBox(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

class StartupProcessTest : public QObject {
    Q_OBJECT

    DisplayPtr m_display;
    QProcess m_program;

    Window waitForWindow(const QString& caption, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs && m_program.state() == QProcess::Running) {
            const QList<Window> windows = WindowsNamed(m_display.get(), caption);
            if (!windows.isEmpty())
                return windows.first();
            QTest::qWait(50);
        }
        return 0;
    }

private slots:
    void initTestCase()
    {
        // Windows come and go while the test looks at them; a window that
        // vanished between two requests is no error here.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        m_display.reset(XOpenDisplay(nullptr));
        XSetErrorHandler(IgnoreVanishedWindow);
        if (!m_display) {
            // ./x test starts an X server for the tests: there, none is a fault.
            if (qEnvironmentVariableIntValue("METATAG_TEST_REQUIRE_ALL") == 1)
                QFAIL("no X server to connect to, though this test run should provide one");
            QSKIP("needs an X server: run through ./x test, which provides one");
        }
    }

    void init()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_program.setProcessEnvironment(environment);
        m_program.start(QStringLiteral(METATAG_PROGRAM), {});
        QVERIFY(m_program.waitForStarted());
    }

    void cleanup()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }

    void closeBoxAtStartUpEndsTheProgram()
    {
        const Window about = waitForWindow(AboutCaption, 10000);
        QVERIFY2(about, "the About window did not open");
        PressCloseBox(m_display.get(), about);

        // The program ends; the generator window never shows on the way.
        QElapsedTimer clock;
        clock.start();
        while (m_program.state() == QProcess::Running && clock.elapsed() < 15000) {
            QVERIFY(WindowsNamed(m_display.get(), GeneratorCaption).isEmpty());
            m_program.waitForFinished(50);
        }
        QCOMPARE(m_program.state(), QProcess::NotRunning);
        QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program.exitCode(), 0);
    }

    void leftAloneTheGeneratorWindowFollowsAndTheProgramRunsOn()
    {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(waitForWindow(AboutCaption, 10000));
        const Window generator = waitForWindow(GeneratorCaption, 15000);
        QVERIFY2(generator, "the generator window did not open");
        QVERIFY2(clock.elapsed() >= 9500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(WindowsNamed(m_display.get(), AboutCaption).isEmpty());
        QVERIFY(!m_program.waitForFinished(500)); // still running with its one window

        // Its close box ends the program, as the last window closed.
        PressCloseBox(m_display.get(), generator);
        QVERIFY(m_program.waitForFinished(10000));
        QCOMPARE(m_program.exitCode(), 0);
    }

    // Qt's own options among them: were -platform honoured, no window of the
    // program would reach the X server.
    void commandLineIsIgnored()
    {
        m_program.kill();
        m_program.waitForFinished();
        m_program.start(QStringLiteral(METATAG_PROGRAM),
                        {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--help")});
        QVERIFY(m_program.waitForStarted());
        QVERIFY2(waitForWindow(AboutCaption, 10000), "the About window did not open on the X server");
    }
};

QTEST_GUILESS_MAIN(StartupProcessTest)
#include "startup_process_test.moc"
