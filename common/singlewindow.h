#pragma once

#include <QPointer>
#include <QWidget>

// Each of the program's windows exists at most once. Shows the one held in
// `window`: built afresh when it is not open, otherwise brought to the front
// as it is. A closed window deletes itself, which clears `window`.
template <typename Window>
Window* ShowOnlyWindow(QPointer<Window>& window)
{
    if (!window) {
        // A top-level window has no parent to own it; deleting itself when
        // closed is what discarding it on its close box means.
        window = new Window;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    } else if (window->isMinimized()) {
        window->showNormal();
    }
    window->raise();
    window->activateWindow();
    return window;
}
