#include "support/windowwatch.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <stdexcept>

#include <poll.h>

WindowWatch::WindowWatch()
{
    m_display = OpenDisplay().release();
    if (!m_display)
        throw std::runtime_error("no X display: run under xvfb-run, as ./x bench does");
    int damageErrorBase = 0, xtestEvent = 0, xtestError = 0, major = 0, minor = 0;
    if (!XDamageQueryExtension(m_display, &m_damageEventBase, &damageErrorBase))
        throw std::runtime_error("the X server has no DAMAGE extension");
    if (!XTestQueryExtension(m_display, &xtestEvent, &xtestError, &major, &minor))
        throw std::runtime_error("the X server has no XTEST extension");

    // Maps of top-level windows, and every drawing anywhere on the screen:
    // damage to the root window covers its children.
    const Window root = DefaultRootWindow(m_display);
    XSelectInput(m_display, root, SubstructureNotifyMask);
    m_rootDamage = XDamageCreate(m_display, root, XDamageReportRawRectangles);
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
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            const Clock::time_point received = Clock::now();
            if (!shown && event.type == MapNotify && !event.xmap.override_redirect) {
                if (const Window window =
                        MatchingWindowIn(m_display, event.xmap.window, WindowQuery{caption, process.pid(), {}})) {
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
        poll(&connection, 1, static_cast<int>(std::clamp(left, 0ms, 20ms).count()));
    }
    return std::nullopt;
}

void WindowWatch::pressReturn(Window window)
{
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    const KeyCode returnKey = XKeysymToKeycode(m_display, XK_Return);
    XTestFakeKeyEvent(m_display, returnKey, True, CurrentTime);
    XTestFakeKeyEvent(m_display, returnKey, False, CurrentTime);
    XFlush(m_display);
}

std::optional<WindowWatch::Rectangle> WindowWatch::geometry(Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes))
        return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(m_display, window, attributes.root, 0, 0, &x, &y, &child))
        return std::nullopt;
    return Rectangle{x, y, attributes.width, attributes.height};
}

bool WindowWatch::Rectangle::intersects(const XRectangle& area) const
{
    return area.x < x + width && x < area.x + area.width && area.y < y + height && y < area.y + area.height;
}
