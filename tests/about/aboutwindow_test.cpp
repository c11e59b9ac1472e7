/*
 * Follows the About window from opening to closing, whether by button, key, close box or its
 * ten-second timer, and checks if the generator window comes after it. A test opens the window
 * directly or through the generator's menu item, acts on controls found by name, and looks the
 * windows up again. Where a window must be gone, DeleteClosedWindows runs first and a QPointer
 * shows that the object was destroyed, not just hidden. Most tests let events run through QTest's
 * waits; the ones at the end run the application's event loop, because they check when the program
 * ends.
 */
#include "common/application.h"
#include "common/programwindows.h"
#include "support/designcaptions.h"
#include "support/messageboxanswerer.h"
#include "support/windows.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

QWidget* AboutWindowOpen()
{
    return OpenWindow(AboutWindowName);
}

// Null while no generator window is open; the tests rely on that to show that nothing followed the
// About window.
QWidget* GeneratorWindowOpen()
{
    return OpenWindow(GeneratorWindowName);
}

// How a test closes the About window so that the generator window follows.
enum class GoOn { OkButton, Enter, EnterOnBanner, Escape, TimerTick };

// How the About window closes on its way to the generator window.
enum class Closing { ByOk, ByTimer };

} // namespace

class AboutWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, on the application object that QTEST_MAIN created.
    void initTestCase() { SetUpApplication(*qApp); }

    // QtTest calls this after a failed test too, so a window left open there can't be mistaken for
    // one that the next test opened.
    void cleanup() { CloseAllWindows(); }

    void opensWithItsLoadStepsDone()
    {
        ShowAboutWindow();
        QWidget* about = AboutWindowOpen();
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowActive(about));

        QCOMPARE(about->windowTitle(), QString::fromUtf8(AboutCaption));
        QCOMPARE(Control<QLabel>(about, "lblVersion")->text(), QStringLiteral("Version 1.4.0"));
        QCOMPARE(QApplication::focusWidget(), Control<QPushButton>(about, "cmdOK"));
        // The designed 5655 by 4035 twips at 15 twips a pixel: 5655 / 15 = 377 and 4035 / 15 =
        // 269.
        QCOMPARE(about->size(), QSize(377, 269));
        QCOMPARE(about->minimumSize(), about->maximumSize()); // no resizing
        QVERIFY(!(about->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(about->windowFlags() & Qt::WindowCloseButtonHint);
        const QPoint offCentre = about->frameGeometry().center() - about->screen()->availableGeometry().center();
        // The distances across and down are added, so an offset of (1, 1) passes and (2, 1) fails.
        // The small allowance covers rounding when a size is halved to whole pixels.
        QVERIFY2(offCentre.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));

        QTimer* timer = Control<QTimer>(about, "tmrStart");
        // The count must already be running when the window is shown; the interval is in
        // milliseconds, so 10000 is ten seconds.
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 10000);

        // Tab order: OK, System Info, the banner.
        QStringList visited;
        // The focus starts on OK, as checked above. Three presses that end on OK again show that
        // the chain closes with no further stop in it.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{"cmdSysInfo", "Picture1", "cmdOK"}));
    }

    void okEnterAndEscapeOpenTheGeneratorWindow_data()
    {
        QTest::addColumn<GoOn>("goOn");
        QTest::newRow("OK") << GoOn::OkButton;
        QTest::newRow("Enter") << GoOn::Enter;
        QTest::newRow("Enter on the banner") << GoOn::EnterOnBanner;
        QTest::newRow("Esc") << GoOn::Escape;
        QTest::newRow("timer tick") << GoOn::TimerTick;
    }

    void okEnterAndEscapeOpenTheGeneratorWindow()
    {
        QFETCH(GoOn, goOn);
        ShowAboutWindow();
        QPointer<QWidget> about = AboutWindowOpen();
        QVERIFY(QTest::qWaitForWindowActive(about));
        // The generator window must be absent beforehand, or finding it at the end would prove
        // nothing about the chosen way of closing.
        QVERIFY(!GeneratorWindowOpen());

        switch (goOn) {
        case GoOn::OkButton:
            QTest::mouseClick(Control<QPushButton>(about, "cmdOK"), Qt::LeftButton);
            break;
        case GoOn::Enter:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            break;
        case GoOn::EnterOnBanner:
            // Taking the focus off OK makes sure Enter works without the button having it. This
            // case sends the keypad's Enter, the one above the main Return key.
            Control(about, "Picture1")->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
            break;
        case GoOn::Escape:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        case GoOn::TimerTick:
            // Runs the connected slots at once instead of waiting ten seconds. The empty braces
            // fill the signal's private tag parameter, whose type can't be named here.
            emit Control<QTimer>(about, "tmrStart")->timeout({});
            break;
        }

        DeleteClosedWindows();
        QVERIFY(about.isNull());
        QVERIFY(GeneratorWindowOpen());
    }

    void enterOnSystemInfoDoesNotClose()
    {
        ShowAboutWindow();
        QPointer<QWidget> about = AboutWindowOpen();
        QVERIFY(QTest::qWaitForWindowActive(about));
        // With the focus here, Return has to press System Info and not OK. Had OK been pressed,
        // the About window would be gone and the generator window open, which the checks below
        // rule out.
        Control<QPushButton>(about, "cmdSysInfo")->setFocus();
        MessageBoxAnswerer answerer; // with no tool there, the launcher says so
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        DeleteClosedWindows();
        QVERIFY(!about.isNull() && about->isVisible());
        QVERIFY(!GeneratorWindowOpen());
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().Text, QStringLiteral("System Information Is Unavailable At This Time"));
    }

    // "&System Info..." answers Alt+S wherever the focus is in the window.
    void altSPressesSystemInfo()
    {
        ShowAboutWindow();
        QPointer<QWidget> about = AboutWindowOpen();
        QVERIFY(QTest::qWaitForWindowActive(about));
        QCOMPARE(QApplication::focusWidget(), Control<QWidget>(about, "cmdOK"));
        MessageBoxAnswerer answerer; // with no tool there, the launcher says so
        // The key goes to the window's native handle, not to a chosen widget, so Qt itself has to
        // find the button through its shortcut.
        QTest::keyClick(about->windowHandle(), Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(answerer.seen().size(), 1); // the button shows itself pressed for a moment first
        QCOMPARE(answerer.seen().first().Text, QStringLiteral("System Information Is Unavailable At This Time"));
        QVERIFY(!about.isNull() && about->isVisible());
    }

    // The ten seconds may run out while the launcher's message is open. The
    // About window must outlive the click that opened the message; it closes
    // and hands over to the generator window once the message is closed.
    void tenSecondsRunningOutUnderTheLaunchersMessage()
    {
        ShowAboutWindow();
        QPointer<QWidget> about = AboutWindowOpen();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        // Restarts the running timer with 100 ms, so its tick falls well inside the 400 ms that
        // the answerer waits.
        Control<QTimer>(about, "tmrStart")->start(100);

        bool aboutStayedOpen = false;
        MessageBoxAnswerer answerer([&] {
            QTest::qWait(400); // the tick comes while the message is open
            // Had the tick closed the window already, it would be destroyed here and the pointer
            // would be null, so closing too early can't go unnoticed.
            DeleteClosedWindows();
            // Kept in a flag and checked after the click, since a failing QVERIFY returns without
            // a value and this lambda has to return a QString.
            aboutStayedOpen = !about.isNull() && about->isVisible() && !GeneratorWindowOpen();
            return QString();
        });
        QTest::mouseClick(Control<QPushButton>(about, "cmdSysInfo"), Qt::LeftButton);

        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(aboutStayedOpen);
        // The click has returned, so the message is closed and the hand-over that was held back
        // must have happened.
        DeleteClosedWindows();
        QVERIFY(about.isNull());
        QVERIFY(GeneratorWindowOpen());
    }

    void closeBoxOnlyClosesTheWindow()
    {
        // At start-up: nothing follows.
        ShowAboutWindow();
        QPointer<QWidget> about = AboutWindowOpen();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        about->close();
        DeleteClosedWindows();
        QVERIFY(about.isNull());
        QVERIFY(!GeneratorWindowOpen());

        // Opened from the About menu: the generator window stays as it was.
        ShowGeneratorWindow();
        QPointer<QWidget> generator = GeneratorWindowOpen();
        Control<QAction>(generator, "mnuQuobi")->trigger();
        about = AboutWindowOpen();
        QVERIFY(about);
        about->close();
        DeleteClosedWindows();
        QVERIFY(about.isNull());
        // Compares the objects themselves: a generator window that was closed and opened anew
        // would fail here.
        QCOMPARE(GeneratorWindowOpen(), generator.data());
    }

    void aboutMenuBringsTheOpenWindowForwardWithItsCountGoingOn()
    {
        ShowGeneratorWindow();
        QAction* aboutItem = Control<QAction>(GeneratorWindowOpen(), "mnuQuobi");
        aboutItem->trigger();
        QPointer<QWidget> about = AboutWindowOpen();
        QVERIFY(about);
        // Uses up part of the count, so that a restart by the second trigger would show in the
        // remaining time.
        QTest::qWait(400);
        const int remainingBefore = Control<QTimer>(about, "tmrStart")->remainingTime();

        aboutItem->trigger();
        QCOMPARE(AboutWindowOpen(), about.data());
        QCOMPARE(OpenWindows(AboutWindowName).size(), 1);
        QVERIFY(Control<QTimer>(about, "tmrStart")->remainingTime() <= remainingBefore);
        // 10000 - 400 = 9600 is the most that can be left if the count went on; a restarted one
        // would be back near 10000.
        QVERIFY(Control<QTimer>(about, "tmrStart")->remainingTime() <= 9600);
    }

    void reopenedAfterClosingStartsAfresh()
    {
        ShowAboutWindow();
        QPointer<QWidget> first = AboutWindowOpen();
        // Lets the first window's count run down a little before it closes, for the comparison at
        // the end.
        QTest::qWait(300);
        QTest::mouseClick(Control<QPushButton>(first, "cmdOK"), Qt::LeftButton);
        DeleteClosedWindows();
        QVERIFY(first.isNull());

        Control<QAction>(GeneratorWindowOpen(), "mnuQuobi")->trigger();
        QWidget* second = AboutWindowOpen();
        QVERIFY(second);
        QCOMPARE(second->windowTitle(), QString::fromUtf8(AboutCaption));
        // A new count has nearly 10000 ms left. One carried over from the first window would have
        // about 10000 - 300 = 9700 at most and fail.
        QVERIFY(Control<QTimer>(second, "tmrStart")->remainingTime() > 9800);
    }

    void okReopensAGeneratorWindowClosedMeanwhile()
    {
        ShowGeneratorWindow();
        QPointer<QWidget> generator = GeneratorWindowOpen();
        Control<QAction>(generator, "mnuQuobi")->trigger();
        QWidget* about = AboutWindowOpen();
        // The About window stays open while the generator window goes, so OK has to create a new
        // one and can't just bring the old one forward.
        generator->close();
        DeleteClosedWindows();
        QVERIFY(generator.isNull());

        QTest::mouseClick(Control<QPushButton>(about, "cmdOK"), Qt::LeftButton);
        QVERIFY(GeneratorWindowOpen());
    }

    void leftAloneItClosesAfterTenSecondsAndTheGeneratorOpens()
    {
        QElapsedTimer clock;
        // Started before the window is opened, so the measured time covers the timer's whole run.
        clock.start();
        ShowAboutWindow();
        QPointer<QWidget> about = AboutWindowOpen();
        QVERIFY(about);
        // Processes events while it polls, which lets the timer fire; 12000 ms leaves two seconds
        // beyond the expected ten.
        QTRY_VERIFY_WITH_TIMEOUT(GeneratorWindowOpen() != nullptr, 12000);
        // The lower limit catches a window that closes too soon, with 100 ms of tolerance for a
        // timer that fires slightly early.
        QVERIFY2(clock.elapsed() >= 9900, qPrintable(QString::number(clock.elapsed())));
        DeleteClosedWindows();
        QVERIFY(about.isNull());
    }

    // The About window closes before the generator window opens, so for a
    // moment no window is open: the running program must not end there.
    void theProgramDoesNotEndBetweenTheTwoWindows_data()
    {
        QTest::addColumn<Closing>("closing");
        QTest::newRow("OK") << Closing::ByOk;
        QTest::newRow("timer") << Closing::ByTimer;
    }

    void theProgramDoesNotEndBetweenTheTwoWindows()
    {
        QFETCH(Closing, closing);
        // A precondition: with this setting off, closing the last window could not end the program
        // and the test would pass without showing anything.
        QVERIFY(QApplication::quitOnLastWindowClosed());
        ShowAboutWindow();
        QWidget* about = AboutWindowOpen();
        int probeAfterMs = 0;
        switch (closing) {
        case Closing::ByOk:
            // Queued now but run inside exec below, since the closing must happen while the event
            // loop is running.
            QTimer::singleShot(50, Control<QPushButton>(about, "cmdOK"), &QPushButton::click);
            probeAfterMs = 600;
            break;
        case Closing::ByTimer:
            // Changing the interval of a running timer restarts it, so the tick comes 50 ms from
            // here and the probe at 800 ms finds the hand-over finished.
            Control<QTimer>(about, "tmrStart")->setInterval(50);
            probeAfterMs = 800;
            break;
        }

        bool generatorShown = false;
        // Tied to the application object and not to the About window, which is destroyed before
        // the probe is due. The code 42 sets this exit apart from a normal quit, which gives 0.
        QTimer::singleShot(probeAfterMs, qApp, [&generatorShown] {
            generatorShown = GeneratorWindowOpen() != nullptr;
            QCoreApplication::exit(42);
        });
        // An early end would return 0 here, before the probe ran.
        QCOMPARE(QApplication::exec(), 42);
        QVERIFY(generatorShown);
    }

    void closeBoxAtStartUpEndsTheRunningProgram()
    {
        ShowAboutWindow();
        QWidget* about = AboutWindowOpen();
        // The counterpart of the test above: no window follows the close box, so closing the last
        // one has to end the event loop with 0.
        QTimer::singleShot(50, about, &QWidget::close);
        QCOMPARE(RunProgramUntilItEnds(3000), 0);
        QVERIFY(!GeneratorWindowOpen());
    }
};

QTEST_MAIN(AboutWindowTest)
#include "aboutwindow_test.moc"
