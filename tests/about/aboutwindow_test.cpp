#include "common/programwindows.h"
#include "common/application.h"
#include "support/modalboxes.h"
#include "support/windows.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {
QWidget* AboutWindowOpen()
{
    return OpenWindow(QStringLiteral("frmAbout"));
}

QWidget* GeneratorWindowOpen()
{
    return OpenWindow(QStringLiteral("frmMetaAdvancedNew"));
}

QTimer* StartTimer(QWidget* about)
{
    return about->findChild<QTimer*>(QStringLiteral("tmrStart"));
}

} // namespace

class AboutWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SetUpApplication(*qApp);
    }

    void cleanup()
    {
        CloseAllWindows();
    }

    void opensWithItsLoadStepsDone()
    {
        ShowAboutWindow();
        QWidget* about = AboutWindowOpen();
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowActive(about));

        QCOMPARE(about->windowTitle(), QStringLiteral("About #1 QUOBI Meta Tag Generator"));
        QCOMPARE(about->findChild<QLabel*>(QStringLiteral("lblVersion"))->text(), QStringLiteral("Version 1.4.0"));
        QCOMPARE(QApplication::focusWidget(), about->findChild<QPushButton*>(QStringLiteral("cmdOK")));
        QCOMPARE(about->size(), QSize(377, 269));
        QCOMPARE(about->minimumSize(), about->maximumSize()); // no resizing
        QVERIFY(!(about->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(about->windowFlags() & Qt::WindowCloseButtonHint);
        const QPoint offCentre = about->frameGeometry().center() - about->screen()->availableGeometry().center();
        QVERIFY2(offCentre.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));

        QTimer* timer = StartTimer(about);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 10000);

        // Tab order: OK, System Info, the banner.
        QStringList visited;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{"cmdSysInfo", "Picture1", "cmdOK"}));
    }

    void okEnterAndEscapeOpenTheGeneratorWindow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("OK") << QStringLiteral("ok");
        QTest::newRow("Enter") << QStringLiteral("enter");
        QTest::newRow("Enter on the banner") << QStringLiteral("enter on banner");
        QTest::newRow("Esc") << QStringLiteral("escape");
        QTest::newRow("timer tick") << QStringLiteral("tick");
    }

    void okEnterAndEscapeOpenTheGeneratorWindow()
    {
        QFETCH(QString, action);
        ShowAboutWindow();
        QPointer<QWidget> about = AboutWindowOpen();
        QVERIFY(QTest::qWaitForWindowActive(about));
        QVERIFY(!GeneratorWindowOpen());

        if (action == QLatin1String("ok")) {
            QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        } else if (action == QLatin1String("enter")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (action == QLatin1String("enter on banner")) {
            about->findChild<QWidget*>(QStringLiteral("Picture1"))->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        } else if (action == QLatin1String("escape")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            emit StartTimer(about)->timeout({});
        }

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(about.isNull());
        QVERIFY(GeneratorWindowOpen());
    }

    void enterOnSystemInfoDoesNotClose()
    {
        ShowAboutWindow();
        QPointer<QWidget> about = AboutWindowOpen();
        QVERIFY(QTest::qWaitForWindowActive(about));
        about->findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->setFocus();
        MessageBoxAnswerer answerer; // with no tool there, the launcher says so
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!about.isNull() && about->isVisible());
        QVERIFY(!GeneratorWindowOpen());
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().text, QStringLiteral("System Information Is Unavailable At This Time"));
    }

    // The ten seconds may run out while the launcher's message is open. The
    // About window must outlive the click that opened the message; it closes
    // and hands over to the generator window once the message is closed.
    void tenSecondsRunningOutUnderTheLaunchersMessage()
    {
        ShowAboutWindow();
        QPointer<QWidget> about = AboutWindowOpen();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        StartTimer(about)->start(100);

        bool aboutStayedOpen = false;
        MessageBoxAnswerer answerer([&] {
            QTest::qWait(400); // the tick comes while the message is open
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            aboutStayedOpen = !about.isNull() && about->isVisible() && !GeneratorWindowOpen();
            return QString();
        });
        QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("cmdSysInfo")), Qt::LeftButton);

        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(aboutStayedOpen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(about.isNull());
        QVERIFY(!GeneratorWindowOpen());

        // Opened from the About menu: the generator window stays as it was.
        ShowGeneratorWindow();
        QPointer<QWidget> generator = GeneratorWindowOpen();
        generator->findChild<QAction*>(QStringLiteral("mnuQuobi"))->trigger();
        about = AboutWindowOpen();
        QVERIFY(about);
        about->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(about.isNull());
        QCOMPARE(GeneratorWindowOpen(), generator.data());
    }

    void aboutMenuBringsTheOpenWindowForwardWithItsCountGoingOn()
    {
        ShowGeneratorWindow();
        QAction* aboutItem = GeneratorWindowOpen()->findChild<QAction*>(QStringLiteral("mnuQuobi"));
        aboutItem->trigger();
        QPointer<QWidget> about = AboutWindowOpen();
        QVERIFY(about);
        QTest::qWait(400);
        const int remainingBefore = StartTimer(about)->remainingTime();

        aboutItem->trigger();
        QCOMPARE(AboutWindowOpen(), about.data());
        int aboutWindows = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            aboutWindows += widget->objectName() == QLatin1String("frmAbout");
        QCOMPARE(aboutWindows, 1);
        QVERIFY(StartTimer(about)->remainingTime() <= remainingBefore);
        QVERIFY(StartTimer(about)->remainingTime() <= 9600);
    }

    void reopenedAfterClosingStartsAfresh()
    {
        ShowAboutWindow();
        QPointer<QWidget> first = AboutWindowOpen();
        QTest::qWait(300);
        QTest::mouseClick(first->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());

        GeneratorWindowOpen()->findChild<QAction*>(QStringLiteral("mnuQuobi"))->trigger();
        QWidget* second = AboutWindowOpen();
        QVERIFY(second);
        QCOMPARE(second->windowTitle(), QStringLiteral("About #1 QUOBI Meta Tag Generator"));
        QVERIFY(StartTimer(second)->remainingTime() > 9800);
    }

    void okReopensAGeneratorWindowClosedMeanwhile()
    {
        ShowGeneratorWindow();
        QPointer<QWidget> generator = GeneratorWindowOpen();
        generator->findChild<QAction*>(QStringLiteral("mnuQuobi"))->trigger();
        QWidget* about = AboutWindowOpen();
        generator->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(generator.isNull());

        QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QVERIFY(GeneratorWindowOpen());
    }

    void leftAloneItClosesAfterTenSecondsAndTheGeneratorOpens()
    {
        QElapsedTimer clock;
        clock.start();
        ShowAboutWindow();
        QPointer<QWidget> about = AboutWindowOpen();
        QVERIFY(about);
        QTRY_VERIFY_WITH_TIMEOUT(GeneratorWindowOpen() != nullptr, 12000);
        QVERIFY2(clock.elapsed() >= 9900, qPrintable(QString::number(clock.elapsed())));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(about.isNull());
    }

    // The About window closes before the generator window opens, so for a
    // moment no window is open: the running program must not end there.
    void theProgramDoesNotEndBetweenTheTwoWindows_data()
    {
        QTest::addColumn<bool>("byTimer");
        QTest::newRow("OK") << false;
        QTest::newRow("timer") << true;
    }

    void theProgramDoesNotEndBetweenTheTwoWindows()
    {
        QFETCH(bool, byTimer);
        QVERIFY(QApplication::quitOnLastWindowClosed());
        ShowAboutWindow();
        QWidget* about = AboutWindowOpen();
        if (byTimer)
            StartTimer(about)->setInterval(50);
        else
            QTimer::singleShot(50, about->findChild<QPushButton*>(QStringLiteral("cmdOK")), &QPushButton::click);

        bool generatorShown = false;
        QTimer::singleShot(byTimer ? 800 : 600, qApp, [&generatorShown] {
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
        QTimer::singleShot(50, about, &QWidget::close);
        QTimer::singleShot(3000, qApp, [] { QCoreApplication::exit(42); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!GeneratorWindowOpen());
    }
};

QTEST_MAIN(AboutWindowTest)
#include "aboutwindow_test.moc"
