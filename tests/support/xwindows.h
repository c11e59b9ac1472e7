// Looking at programs' windows from outside, through X, the way a window
// manager sees them: for the tests that run the real program and for the
// benchmarks. Standard C++ and Xlib, no Qt. In a Qt program, include it after
// Qt's headers: X11 defines macros (Bool, Status) that break Qt headers
// included after it.
#pragma once

#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include <X11/Xlib.h>

class ChildProcess;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Xlib's error handler while windows are looked at. A window listed by the
// server or the window manager may be gone by the time it is asked about,
// when its program closes it meanwhile: that BadWindow is no fault, and the
// request simply finds nothing. Any other X error ends the program with its
// text.
int IgnoreVanishedWindow(Display* display, XErrorEvent* error);

// The display of the environment, with IgnoreVanishedWindow as the error
// handler; null when there is none.
DisplayPtr OpenDisplay();

// A property of the window as bytes (Xlib's longs for 32-bit items); empty
// when the window or the property is not there.
std::string WindowProperty(Display* display, Window window, const char* name, Atom type);
// A property of 32-bit items (windows, atoms, cardinals) as a list.
std::vector<unsigned long> ListProperty(Display* display, Window window, const char* name, Atom type);
std::vector<std::string> AtomNames(Display* display, const std::vector<unsigned long>& atoms);

// The window's caption, as _NET_WM_NAME holds it.
std::string WindowName(Display* display, Window window);
// The process that owns the window, as _NET_WM_PID says.
std::optional<pid_t> WindowPid(Display* display, Window window);

// Sends a client message of that type about the window, with up to five
// 32-bit items, to the destination: the window itself for its protocols,
// or the root window, with the mask, for the window manager.
void SendClientMessage(Display* display, Window destination, Window about, const char* type,
                       std::initializer_list<long> items, long eventMask);

// Where a window's client area lies on the screen: its top-left corner in
// the root window's pixels, and its size.
struct ScreenArea {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};
// The window's area; nullopt when the window is gone.
std::optional<ScreenArea> ClientArea(Display* display, Window window);

struct ScreenSize {
    int Width = 0;
    int Height = 0;
};
// Whether the window's client area has that size and lies centred on the
// screen, its centre within 2 pixels of the screen's in either direction:
// empty when it does, else where it lies.
std::string OffCentre(Display* display, Window window, ScreenSize size);

// Which windows to look for; what is left unset matches any window.
struct WindowQuery {
    std::optional<std::string> Caption{}; // _NET_WM_NAME
    pid_t Pid = 0;                        // _NET_WM_PID, when not 0
    std::string Type{};                   // one of _NET_WM_WINDOW_TYPE, by the atom's name
};
bool Matches(Display* display, Window window, const WindowQuery& query);

// The window itself or, when it is a window manager's frame, the program's
// window inside it that matches; 0 when neither does.
Window MatchingWindowIn(Display* display, Window topLevel, const WindowQuery& query);

// One scan of the screen as it is now: the mapped windows that match, at the
// top level or inside a window manager's frames, bottom to top.
std::vector<Window> FindWindows(Display* display, const WindowQuery& query);

// Scans the screen every few milliseconds until a mapped window matches, and
// returns it; 0 when the limit passes first or, given the process, when it
// ends. A limit that is not above zero is a mistake of the caller: throws
// std::invalid_argument rather than never looking.
Window WaitForWindow(Display* display, const WindowQuery& query, std::chrono::milliseconds limit,
                     ChildProcess* process = nullptr);
