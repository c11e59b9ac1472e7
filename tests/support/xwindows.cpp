/*
 * Finds other programs' windows on an X display, reads their properties and place, and sends them
 * messages. A search walks down from the root's children through CollectMatches, which asks
 * Matches about each visible window, and Matches reads the properties through ListProperty and
 * WindowProperty. Windows may vanish between two requests, so OpenDisplay installs an error
 * handler that lets such requests fail quietly; on a connection used without it, Xlib's default
 * handler would end the process. WaitForWindow repeats the search until something turns up.
 */
#include "support/xwindows.h"

#include "support/childprocess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <X11/Xatom.h>

namespace {

// Window managers put each program's window in a frame, some in a frame
// within a frame: this deep below the root the program's windows are found.
constexpr int FrameDepth = 3;

bool Viewable(Display* display, Window window)
{
    XWindowAttributes attributes;
    // A window that has vanished makes the first call return zero, and the attributes, then unset,
    // are not read. IsViewable also demands that the window's ancestors are mapped.
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

std::vector<Window> Children(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> found;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        // The server lists children from the bottom of the stack to the top, and that order is
        // kept; WaitForWindow relies on it. With no children the pointer is null and the count 0,
        // which gives an empty list.
        found.assign(children, children + count);
        if (children)
            XFree(children);
    }
    return found;
}

void CollectMatches(Display* display, Window window, const WindowQuery& query, int depth, std::vector<Window>& found)
{
    if (!Viewable(display, window))
        return;
    // The search stops at a match, so windows inside a matching one are not reported as well.
    if (Matches(display, window, query)) {
        found.push_back(window);
        return;
    }
    // The depth counts the window itself: started with 3, the search looks at a top-level window,
    // its children and their children, and goes no deeper.
    if (depth > 1)
        for (Window child : Children(display, window))
            CollectMatches(display, child, query, depth - 1, found);
}

} // namespace

int IgnoreVanishedWindow(Display* display, XErrorEvent* error)
{
    // Returning lets the failed request report its failure to the caller, which treats the window
    // as gone. Other errors end the process with a message.
    if (error->error_code == BadWindow)
        return 0;
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d)\n", text, static_cast<int>(error->request_code));
    std::abort();
}

DisplayPtr OpenDisplay()
{
    // The handler holds for the whole process, not for one connection, and is set before the
    // display is opened. The pointer returned is null when no display can be reached.
    XSetErrorHandler(IgnoreVanishedWindow);
    return DisplayPtr(XOpenDisplay(nullptr));
}

std::string WindowProperty(Display* display, Window window, const char* name, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    // The length is counted in units of 32 bits, so up to 16,384 bytes are read and a longer value
    // is cut off there. A property that is missing or of another type also counts as Success but
    // brings no items, and the result stays empty.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type, &actualType,
                           &format, &items, &after, &data)
            == Success
        && data) {
        // Xlib hands 32-bit items over as longs.
        const unsigned long itemSize = format == 32 ? sizeof(long) : static_cast<unsigned long>(format / 8);
        // Text has format 8 and takes one byte per item. Three items of format 32 take 24 bytes
        // where a long has 8.
        value.assign(reinterpret_cast<const char*>(data), items * itemSize);
        XFree(data);
    }
    return value;
}

std::vector<unsigned long> ListProperty(Display* display, Window window, const char* name, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type, &actualType,
                           &format, &items, &after, &data)
            == Success
        && data) {
        // Items of 8 or 16 bits are not stored as longs, and reading them so would run past the
        // data; such a property gives an empty list.
        if (format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + items);
        }
        XFree(data);
    }
    return values;
}

std::vector<std::string> AtomNames(Display* display, const std::vector<unsigned long>& atoms)
{
    std::vector<std::string> names;
    for (unsigned long atom : atoms) {
        char* name = XGetAtomName(display, atom);
        // A name that cannot be had becomes an empty string, so the names keep the positions of
        // their atoms.
        names.emplace_back(name ? name : "");
        if (name)
            XFree(name);
    }
    return names;
}

std::string WindowName(Display* display, Window window)
{
    return WindowProperty(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
}

std::optional<pid_t> WindowPid(Display* display, Window window)
{
    const std::vector<unsigned long> pid = ListProperty(display, window, "_NET_WM_PID", XA_CARDINAL);
    // Exactly one value is expected; a window that does not state its process gives no pid rather
    // than 0.
    if (pid.size() != 1)
        return std::nullopt;
    return static_cast<pid_t>(pid.front());
}

void SendClientMessage(Display* display, Window destination, Window about, const char* type,
                       std::initializer_list<long> items, long eventMask)
{
    // The event starts zeroed, so items the caller leaves out are sent as 0.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = about;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    // A message of format 32 has room for five items; further ones are dropped.
    std::copy_n(items.begin(), std::min<std::size_t>(items.size(), 5), event.xclient.data.l);
    XSendEvent(display, destination, False, eventMask, &event);
    // Xlib buffers requests, and without the flush the message could stay unsent while the caller
    // waits for its effect.
    XFlush(display);
}

bool Matches(Display* display, Window window, const WindowQuery& query)
{
    // Pid 0 in the query accepts any process. Otherwise a window without a pid is refused too,
    // because an empty optional differs from every number.
    if (query.Pid != 0 && WindowPid(display, window) != query.Pid)
        return false;
    if (query.Caption && WindowName(display, window) != *query.Caption)
        return false;
    if (!query.Type.empty()) {
        // A window may list several types in order of preference; one of them being the wanted
        // type is enough.
        const std::vector<std::string> types =
            AtomNames(display, ListProperty(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM));
        if (std::find(types.begin(), types.end(), query.Type) == types.end())
            return false;
    }
    return true;
}

Window MatchingWindowIn(Display* display, Window topLevel, const WindowQuery& query)
{
    // The top-level window itself is tested even when it is not visible, unlike the windows inside
    // it, which CollectMatches skips when hidden.
    if (Matches(display, topLevel, query))
        return topLevel;
    std::vector<Window> found;
    // One level is already used up by the top-level window, so the depth left is 2 and the search
    // reaches as deep as FindWindows does.
    for (Window child : Children(display, topLevel))
        CollectMatches(display, child, query, FrameDepth - 1, found);
    return found.empty() ? 0 : found.front();
}

std::optional<ScreenArea> ClientArea(Display* display, Window window)
{
    XWindowAttributes attributes;
    int x = 0, y = 0;
    Window child = 0;
    // The window's own corner is translated to the root's coordinates, because the position in the
    // attributes counts from the parent, which may be a frame.
    if (!XGetWindowAttributes(display, window, &attributes)
        || !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return std::nullopt;
    return ScreenArea{x, y, attributes.width, attributes.height};
}

std::string OffCentre(Display* display, Window window, ScreenSize size)
{
    const std::optional<ScreenArea> area = ClientArea(display, window);
    if (!area)
        return "the window is gone";
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    // Halves are kept by dividing by 2.0: a window 401 wide at 311 on a screen 1024 wide gives 311
    // + 200.5 - 512, or -0.5. Up to 2 pixels either way pass, while the size must match exactly.
    const double dx = area->X + area->Width / 2.0 - screenWidth / 2.0;
    const double dy = area->Y + area->Height / 2.0 - screenHeight / 2.0;
    if (area->Width == size.Width && area->Height == size.Height && std::abs(dx) <= 2 && std::abs(dy) <= 2)
        return {};
    char text[200];
    std::snprintf(text, sizeof text,
                  "client area %d x %d at (%d, %d) on a %d x %d screen: its centre is %.1f, %.1f pixels off",
                  area->Width, area->Height, area->X, area->Y, screenWidth, screenHeight, dx, dy);
    return text;
}

std::vector<Window> FindWindows(Display* display, const WindowQuery& query)
{
    std::vector<Window> found;
    for (Window topLevel : Children(display, DefaultRootWindow(display)))
        CollectMatches(display, topLevel, query, FrameDepth, found);
    return found;
}

Window WaitForWindow(Display* display, const WindowQuery& query, std::chrono::milliseconds limit, ChildProcess* process)
{
    using namespace std::chrono_literals;
    if (limit <= 0ms)
        throw std::invalid_argument("WaitForWindow needs a limit above zero; FindWindows looks once");
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The search comes before the checks for an end, so a window already there is found even if
    // the limit has just run out.
    for (;;) {
        const std::vector<Window> found = FindWindows(display, query);
        // Of several matches the last is taken, which is the topmost by the stacking order of the
        // root's children.
        if (!found.empty())
            return found.back();
        // A program that has ended will open no window, so waiting out the rest of the limit is
        // spared.
        if ((process && !process->running()) || std::chrono::steady_clock::now() >= deadline)
            return 0;
        std::this_thread::sleep_for(20ms);
    }
}
