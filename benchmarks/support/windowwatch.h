// Watches, through the X server, the top-level windows that a program shows:
// when each is mapped and when the program first paints into it. What the
// user sees is the painted window, so the benchmarks time that instant.
#pragma once

#include "support/childprocess.h"

#include <chrono>
#include <optional>
#include <string>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

class WindowWatch {
public:
    using Clock = ChildProcess::Clock;

    struct ShownWindow {
        Window Id = 0;
        Clock::time_point Mapped;
        Clock::time_point Painted;
    };

    // Opens the display of the environment. Throws std::runtime_error when
    // there is none, or when it lacks the DAMAGE or XTEST extension.
    WindowWatch();
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // How the benchmarks start a program: on the X display of the
    // environment, with Qt's xcb platform whatever the caller's
    // QT_QPA_PLATFORM says, and its output thrown away.
    static ProcessOptions OnTheXServer() { return {.Environment = {"QT_QPA_PLATFORM=xcb"}, .OutputFile = "/dev/null"}; }

    // Waits until a top-level window of the process with the given caption
    // is mapped and then painted. Nothing when the process ends or the time
    // runs out first.
    std::optional<ShownWindow> waitForPaintedWindow(ChildProcess& process, const std::string& caption,
                                                    std::chrono::milliseconds timeout);

    // What pressing Return in the window does: it gets the input focus, as a
    // window manager would give it, and the key goes down and up.
    void pressReturn(Window window);

private:
    struct Rectangle {
        int x = 0, y = 0, width = 0, height = 0;
        bool intersects(const XRectangle& area) const;
    };

    Window programWindow(Window topLevel, const ChildProcess& process, const std::string& caption);
    bool belongsTo(Window window, const ChildProcess& process, const std::string& caption);
    std::optional<Rectangle> geometry(Window window);

    Display* m_display = nullptr;
    Damage m_rootDamage = 0;
    int m_damageEventBase = 0;
};
