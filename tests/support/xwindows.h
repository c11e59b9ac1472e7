// Test support: looking at the program's windows from outside, through X,
// the way a window manager sees them. Include it after Qt's headers: X11
// defines macros (Bool, Status) that break Qt headers included after it.
#pragma once

#include <QString>
#include <QtGlobal>

#include <X11/Xlib.h>

#include <memory>

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The window's caption, as _NET_WM_NAME holds it.
inline QString WindowName(Display* display, Window window)
{
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    QString name;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &items, &after, &data)
            == Success
        && data) {
        name = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(items));
        XFree(data);
    }
    return name;
}

// A window listed by the server or the window manager may be gone by the
// time the test asks about it, when the program closes it meanwhile;
// Xlib's default handler would end the test for that. Any other X error
// ends it with its text.
inline int IgnoreVanishedWindow(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow)
        return 0;
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    qFatal("X error: %s", text);
    return 0;
}
