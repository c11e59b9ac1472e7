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
