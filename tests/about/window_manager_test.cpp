// Runs the real program under a real window manager (openbox, on an X
// server of the test's own: see support/run-under-openbox.sh) and checks
// what the window manager makes of its windows: the About window is an
// ordinary window that asks for a close box only and opens centred on the
// screen, at start-up and from the About menu alike, the generator window
// opens at its fixed place with its title bar on the screen, and either
// window can be brought in front of the other.
#include <QtTest>

#include "support/childprocess.h"
#include "support/designcaptions.h"
// After Qt's headers: X11's macros (Bool, Status) break those included later.
#include "support/xwindows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <memory>

namespace {

using namespace std::chrono_literals;

// The About window's client area: 5655 x 4035 twips, at 15 twips a pixel.
constexpr ScreenSize AboutClientArea{377, 269};

// The generator window's client area below the menu bar opens here on the
// screen: (1845, 630) twips at 15 twips a pixel.
const QPoint GeneratorClientCorner(123, 42);
// The black banner begins (480, 120) twips into that area.
const QPoint BannerCorner(32, 8);

// The Motif window manager hints: which of their fields are set, and the
// bits of the functions and decorations fields.
constexpr unsigned long MotifFunctions = 1 << 0;
constexpr unsigned long MotifDecorations = 1 << 1;
constexpr unsigned long MotifAll = 1 << 0;
constexpr unsigned long MotifFunctionMinimize = 1 << 3;
constexpr unsigned long MotifFunctionMaximize = 1 << 4;
constexpr unsigned long MotifFunctionClose = 1 << 5;
constexpr unsigned long MotifDecorationTitle = 1 << 3;
constexpr unsigned long MotifDecorationMinimize = 1 << 5;
constexpr unsigned long MotifDecorationMaximize = 1 << 6;

// The window manager's client list, bottom to top.
std::vector<unsigned long> StackingOrder(Display* display)
{
    return ListProperty(display, DefaultRootWindow(display), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
}

QPoint ScreenPosition(Display* display, Window window)
{
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y};
}

// The first pixel, from the start of a row or column of the screen, that is
// pure black; -1 if there is none.
int FirstBlack(Display* display, QPoint start, Qt::Orientation direction, int length)
{
    const bool down = direction == Qt::Vertical;
    XImage* image = XGetImage(display, DefaultRootWindow(display), start.x(), start.y(), down ? 1 : length,
                              down ? length : 1, AllPlanes, ZPixmap);
    if (!image)
        return -1;
    int found = -1;
    for (int i = 0; i < length && found < 0; ++i)
        if (XGetPixel(image, down ? 0 : i, down ? i : 0) == 0)
            found = i;
    XDestroyImage(image);
    return found;
}

void PressKey(Display* display, KeySym key)
{
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

void Click(Display* display, QPoint onScreen)
{
    XTestFakeMotionEvent(display, DefaultScreen(display), onScreen.x(), onScreen.y(), CurrentTime);
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    XFlush(display);
}

// What a pager or task bar does to bring a window to the front.
void Activate(Display* display, Window window)
{
    // 2: a request from a pager, which the window manager obeys.
    SendClientMessage(display, DefaultRootWindow(display), window, "_NET_ACTIVE_WINDOW", {2, CurrentTime},
                      SubstructureRedirectMask | SubstructureNotifyMask);
}

} // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT

    DisplayPtr m_display;
    std::unique_ptr<ChildProcess> m_program;

    Display* display() const { return m_display.get(); }

    // The program's window with that caption, once it is mapped.
    Window waitForWindow(const std::string& caption, std::chrono::milliseconds limit = 10s)
    {
        return WaitForWindow(display(), {caption, m_program->pid(), {}}, limit, m_program.get());
    }

    bool isAbove(Window upper, Window lower) const
    {
        const std::vector<unsigned long> order = StackingOrder(display());
        const auto upperAt = std::find(order.begin(), order.end(), upper);
        const auto lowerAt = std::find(order.begin(), order.end(), lower);
        return upperAt != order.end() && lowerAt != order.end() && upperAt > lowerAt;
    }

    // Waits until the generator window is shown and painted (its black
    // banner is on the screen) and returns it.
    Window waitForPaintedGenerator()
    {
        const Window generator = waitForWindow(GeneratorCaption);
        if (!generator)
            return 0;
        QElapsedTimer clock;
        clock.start();
        const QPoint client = ScreenPosition(display(), generator);
        while (clock.elapsed() < 10000) {
            // The screen behind is black too: the light menu bar must come first.
            if (FirstBlack(display(), client + QPoint(300, 0), Qt::Vertical, 100) > 0)
                return generator;
            QTest::qWait(50);
        }
        return 0;
    }

    // The About window's place against the screen's centre (empty when
    // centred) once openbox has framed it: it may still move the window
    // while it does. Looks for up to three seconds, well within the ten that
    // the window stays open.
    std::string settledOffCentre(Window about) const
    {
        QElapsedTimer clock;
        clock.start();
        std::string offCentre = OffCentre(display(), about, AboutClientArea);
        while (!offCentre.empty() && clock.elapsed() < 3000) {
            QTest::qWait(50);
            offCentre = OffCentre(display(), about, AboutClientArea);
        }
        return offCentre;
    }

private slots:
    void initTestCase()
    {
        m_display = OpenDisplay();
        QVERIFY2(m_display, "needs an X server: run through support/run-under-openbox.sh");
        const std::vector<unsigned long> check =
            ListProperty(display(), DefaultRootWindow(display()), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        QVERIFY2(!check.empty(), "no window manager runs: run through support/run-under-openbox.sh");
        int event = 0, error = 0, major = 0, minor = 0;
        QVERIFY2(XTestQueryExtension(display(), &event, &error, &major, &minor), "the X server lacks XTEST");

        m_program = std::make_unique<ChildProcess>(std::vector<std::string>{METATAG_PROGRAM},
                                                   ProcessOptions{.Environment = {"QT_QPA_PLATFORM=xcb"}});
    }

    void cleanupTestCase()
    {
        if (!m_program)
            return;
        m_program->signal(SIGKILL);
        // What it said on the way, for the reader of a failure.
        const ProcessResult result = m_program->wait();
        if (!result.Out.empty() || !result.Err.empty())
            qInfo("the program's output:\n%s%s", result.Out.c_str(), result.Err.c_str());
    }

    // The steps build on each other, in the order a user meets them.
    void aboutWindowIsAnOrdinaryWindowAskingForACloseBoxOnly()
    {
        const Window about = waitForWindow(AboutCaption);
        QVERIFY2(about, "the About window did not open");

        // Centred on the screen at start-up, where openbox leaves it.
        const std::string offCentre = settledOffCentre(about);
        QVERIFY2(offCentre.empty(), offCentre.c_str());

        Window owner = 0;
        QVERIFY2(!XGetTransientForHint(display(), about, &owner),
                 qPrintable(QStringLiteral("WM_TRANSIENT_FOR is 0x%1").arg(owner, 0, 16)));
        const std::vector<std::string> types =
            AtomNames(display(), ListProperty(display(), about, "_NET_WM_WINDOW_TYPE", XA_ATOM));
        QCOMPARE(types, std::vector<std::string>{"_NET_WM_WINDOW_TYPE_NORMAL"});

        // Asked of the window manager through the Motif hints: a title and a
        // close box, and neither a minimise nor a maximise box nor function.
        const std::vector<unsigned long> motif =
            ListProperty(display(), about, "_MOTIF_WM_HINTS", XInternAtom(display(), "_MOTIF_WM_HINTS", False));
        QCOMPARE(motif.size(), std::size_t{5});
        const unsigned long flags = motif.at(0), functions = motif.at(1), decorations = motif.at(2);
        QCOMPARE(flags & (MotifFunctions | MotifDecorations), MotifFunctions | MotifDecorations);
        QCOMPARE(functions & (MotifAll | MotifFunctionClose | MotifFunctionMinimize | MotifFunctionMaximize),
                 MotifFunctionClose);
        QCOMPARE(decorations & (MotifAll | MotifDecorationTitle | MotifDecorationMinimize | MotifDecorationMaximize),
                 MotifDecorationTitle);

        // What openbox makes of them and of the fixed size. It offers to
        // minimise every ordinary window, whatever the hints say, so that
        // action is not looked at here.
        QStringList actions;
        auto allowedActions = [&] {
            actions.clear();
            for (const std::string& action :
                 AtomNames(display(), ListProperty(display(), about, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM)))
                actions << QString::fromStdString(action);
            return actions;
        };
        QTRY_VERIFY(allowedActions().contains(QStringLiteral("_NET_WM_ACTION_CLOSE")));
        for (const char* action :
             {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
            QVERIFY2(!actions.contains(QLatin1String(action)), qPrintable(actions.join(QLatin1Char(' '))));
    }

    void okOpensTheGeneratorWindowAtItsPlace()
    {
        const Window about = waitForWindow(AboutCaption);
        QVERIFY(about);
        QTRY_COMPARE(ListProperty(display(), DefaultRootWindow(display()), "_NET_ACTIVE_WINDOW", XA_WINDOW),
                     std::vector<unsigned long>{about});
        PressKey(display(), XK_Return); // OK has the focus

        const Window generator = waitForPaintedGenerator();
        QVERIFY2(generator, "the generator window did not open");
        // Closed on the way: one look at the screen as it is now.
        QVERIFY(FindWindows(display(), {AboutCaption, m_program->pid(), {}}).empty());

        // The client area's corner, found where the banner shows on screen.
        const QPoint client = ScreenPosition(display(), generator);
        const int bannerTop = FirstBlack(display(), client + QPoint(300, 0), Qt::Vertical, 100);
        const QPoint areaCorner(client.x(), client.y() + bannerTop - BannerCorner.y());
        const int bannerLeft = FirstBlack(display(), areaCorner + BannerCorner + QPoint(-20, 20), Qt::Horizontal, 100);
        QCOMPARE(bannerLeft, 20); // the area starts at the client window's left edge
        QCOMPARE(areaCorner, GeneratorClientCorner);

        // The frame, title bar included, lies on the screen.
        const std::vector<unsigned long> extents =
            ListProperty(display(), generator, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        QCOMPARE(extents.size(), std::size_t{4});
        const long titleBarTop = client.y() - static_cast<long>(extents.at(2));
        const long frameLeft = client.x() - static_cast<long>(extents.at(0));
        QVERIFY2(titleBarTop >= 0 && frameLeft >= 0,
                 qPrintable(QStringLiteral("frame's top left corner at (%1, %2)").arg(frameLeft).arg(titleBarTop)));
    }

    void generatorWindowCanBeBroughtInFrontOfTheAboutWindow()
    {
        const Window generator = waitForWindow(GeneratorCaption);
        QVERIFY(generator);

        // About, "#1 QUOBI": the menu bar's third title, then its only item.
        const QPoint client = ScreenPosition(display(), generator);
        const int menuBarHeight = FirstBlack(display(), client + QPoint(300, 0), Qt::Vertical, 100) - BannerCorner.y();
        const QPoint aboutTitle = menuTitleCentre(client, menuBarHeight, 2);
        QVERIFY2(aboutTitle.x() > 0, "the menu bar's titles were not found");
        Click(display(), aboutTitle);
        // The keys go to the menu once its popup is on the screen.
        QVERIFY2(WaitForWindow(display(), {{}, m_program->pid(), "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"}, 5s),
                 "the About menu did not open");
        PressKey(display(), XK_Down);
        PressKey(display(), XK_Return);

        const Window about = waitForWindow(AboutCaption);
        QVERIFY2(about, "the About menu did not open the About window");
        QTRY_VERIFY(isAbove(about, generator));
        // Made afresh, and centred again.
        const std::string offCentre = settledOffCentre(about);
        QVERIFY2(offCentre.empty(), offCentre.c_str());

        Activate(display(), generator);
        QTRY_VERIFY2(isAbove(generator, about), "the generator window stays below the About window");
        // And back again.
        Activate(display(), about);
        QTRY_VERIFY(isAbove(about, generator));
    }

private:
    // The centre of the menu bar's title with that index, found as the runs
    // of dark text pixels along the bar's middle row.
    QPoint menuTitleCentre(QPoint client, int menuBarHeight, int index) const
    {
        const int width = 300;
        const int row = client.y() + menuBarHeight / 2;
        XImage* image =
            XGetImage(display(), DefaultRootWindow(display()), client.x(), row, width, 1, AllPlanes, ZPixmap);
        if (!image)
            return {};
        QList<QPair<int, int>> titles; // first and last dark pixel of each title
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, 0);
            const bool dark = ((pixel >> 16) & 0xff) < 96 && ((pixel >> 8) & 0xff) < 96 && (pixel & 0xff) < 96;
            if (!dark)
                continue;
            if (!titles.isEmpty() && x - titles.last().second < 8)
                titles.last().second = x; // a gap between letters, not between titles
            else
                titles.append({x, x});
        }
        XDestroyImage(image);
        if (titles.size() <= index)
            return {};
        return {client.x() + (titles.at(index).first + titles.at(index).second) / 2, row};
    }
};

QTEST_GUILESS_MAIN(WindowManagerTest)
#include "window_manager_test.moc"
