/*
 * Times when a program's window appears and is first painted, by listening to the X server over a
 * connection of its own. The constructor subscribes to window maps and to all drawing on the
 * screen, so the watcher has to exist before the program is launched. A wait then goes through two
 * stages on one event queue: a map event is matched to the process and caption and gives the
 * window's place on the screen, then the first drawing that overlaps that place ends the wait.
 * Errors for windows that vanish meanwhile turn into empty answers.
 */
#include "support/windowwatch.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include <poll.h>

namespace {

// Windows of programs that have ended vanish while their events are still
// queued; asking about them is no fault of the benchmark. Other errors are
// reported, and the wait for the window times out if it matters.
int IgnoreVanishedWindow(Display* display, XErrorEvent* error)
{
    // Returning at all matters: Xlib's default handler would end the whole benchmark on such an
    // error.
    if (error->error_code != BadWindow) {
        char text[256];
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "X error: %s\n", text);
    }
    return 0;
}

// A window property as bytes; empty when the window or property is gone.
std::string Property(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    // The length counts 32-bit units, so at most 4096 bytes are read. A property of another type
    // comes back with no items and gives an empty value.
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &items, &after, &data)
            == Success
        && data) {
        // Xlib hands 32-bit items over as longs.
        const unsigned long itemSize = format == 32 ? sizeof(long) : static_cast<unsigned long>(format / 8);
        // With 8-byte longs, one 32-bit item takes 8 bytes here, not 4.
        value.assign(reinterpret_cast<const char*>(data), items * itemSize);
        XFree(data);
    }
    return value;
}

} // namespace

WindowWatch::WindowWatch()
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        throw std::runtime_error("no X display: run under xvfb-run, as ./x bench does");
    XSetErrorHandler(IgnoreVanishedWindow);
    int damageErrorBase = 0, xtestEvent = 0, xtestError = 0, major = 0, minor = 0;
    // The server assigns extension event numbers at run time; the wait adds XDamageNotify to this
    // base to recognise drawing.
    if (!XDamageQueryExtension(m_display, &m_damageEventBase, &damageErrorBase))
        throw std::runtime_error("the X server has no DAMAGE extension");
    if (!XTestQueryExtension(m_display, &xtestEvent, &xtestError, &major, &minor))
        throw std::runtime_error("the X server has no XTEST extension");

    // Maps of top-level windows, and every drawing anywhere on the screen:
    // damage to the root window covers its children.
    const Window root = DefaultRootWindow(m_display);
    XSelectInput(m_display, root, SubstructureNotifyMask);
    // Raw rectangles report each drawing without the damage having to be subtracted in between;
    // the other levels fall silent until it is.
    m_rootDamage = XDamageCreate(m_display, root, XDamageReportRawRectangles);
    // Wait until the server has handled both subscriptions, or a program launched next could map
    // its window unnoticed.
    XSync(m_display, False);
}

WindowWatch::~WindowWatch()
{
    XDamageDestroy(m_display, m_rootDamage);
    XCloseDisplay(m_display);
}

std::optional<WindowWatch::ShownWindow> WindowWatch::waitForPaintedWindow(ChildProcess& process,
                                                                          const std::string& caption,
                                                                          std::chrono::milliseconds timeout)
{
    using namespace std::chrono_literals;
    const Clock::time_point deadline = Clock::now() + timeout;
    std::optional<ShownWindow> shown;
    std::optional<Rectangle> area;

    while (Clock::now() < deadline) {
        // Empty Xlib's own queue before polling: the queries below may have read events into it
        // already, and the socket would not wake poll for those.
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            // Taken before the queries below, so that their round trips don't count towards the
            // map time.
            const Clock::time_point received = Clock::now();
            if (!shown && event.type == MapNotify && !event.xmap.override_redirect) {
                if (const Window window = programWindow(event.xmap.window, process, caption)) {
                    // Set before shown, so area holds a value whenever the damage branch uses it.
                    // A window already gone leaves both empty and the wait goes on.
                    area = geometry(window);
                    if (area)
                        shown = ShownWindow{window, received, {}};
                }
            } else if (shown && event.type == m_damageEventBase + XDamageNotify
                       && area->intersects(reinterpret_cast<const XDamageNotifyEvent&>(event).area)) {
                shown->Painted = received;
                return shown;
            }
        }
        if (!process.running())
            return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        // The end of the process doesn't wake this socket, so sleep 20 ms at most before checking
        // again: 3000 ms left gives 20, 7 gives 7, and a deadline just passed gives 0 rather than
        // a negative, endless timeout.
        poll(&connection, 1, static_cast<int>(std::clamp(left, 0ms, 20ms).count()));
    }
    return std::nullopt;
}

void WindowWatch::pressReturn(Window window)
{
    // The window must be viewable by now, or the server refuses it the focus.
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    const KeyCode returnKey = XKeysymToKeycode(m_display, XK_Return);
    XTestFakeKeyEvent(m_display, returnKey, True, CurrentTime);
    XTestFakeKeyEvent(m_display, returnKey, False, CurrentTime);
    // Nothing here awaits a reply, so without the flush the requests could stay in Xlib's buffer.
    XFlush(m_display);
}

// Returns 0 when neither the window nor a direct child matches; deeper descendants aren't
// searched.
Window WindowWatch::programWindow(Window topLevel, const ChildProcess& process, const std::string& caption)
{
    if (belongsTo(topLevel, process, caption))
        return topLevel;
    // A reparenting window manager maps its frame, with the program's window
    // inside it.
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(m_display, topLevel, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            if (belongsTo(children[i], process, caption))
                found = children[i];
        if (children)
            XFree(children);
    }
    return found;
}

bool WindowWatch::belongsTo(Window window, const ChildProcess& process, const std::string& caption)
{
    // The caption alone can't tell programs apart, since two of the start-up contenders share one.
    // Property widens the number to a long, hence the size check and the cast.
    const std::string pid = Property(m_display, window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL);
    if (pid.size() < sizeof(long) || *reinterpret_cast<const long*>(pid.data()) != process.pid())
        return false;
    const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    return Property(m_display, window, XInternAtom(m_display, "_NET_WM_NAME", False), utf8) == caption;
}

std::optional<WindowWatch::Rectangle> WindowWatch::geometry(Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes))
        return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, while damage to the root comes in root coordinates.
    if (!XTranslateCoordinates(m_display, window, attributes.root, 0, 0, &x, &y, &child))
        return std::nullopt;
    return Rectangle{x, y, attributes.width, attributes.height};
}

bool WindowWatch::Rectangle::intersects(const XRectangle& area) const
{
    // Edges that only touch don't overlap: a window at x 100, 377 wide, ends before 477, so an
    // area starting at 477 misses it.
    return area.x < x + width && x < area.x + area.width && area.y < y + height && y < area.y + area.height;
}
