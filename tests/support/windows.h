// Test support: finding and closing the program's top-level windows.
#pragma once

#include <QApplication>
#include <QWidget>

// The open (visible) top-level window with that object name, if any.
inline QWidget* OpenWindow(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

// Closes every window, as their close boxes would, and lets the ones that
// delete themselves on close go.
inline void CloseAllWindows()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window's control with that object name; a missing control ends the
// test run at once, since every later step would be meaningless.
template <typename T>
T* Control(const QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}
