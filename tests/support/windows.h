// Test support: finding the program's windows and their controls, and
// closing the windows between tests.
#pragma once

#include <QLatin1String>
#include <QList>
#include <QObject>

class QWidget;

// The shown top-level windows with that object name (see
// common/programwindows.h for the names).
QList<QWidget*> OpenWindows(QLatin1String name);

// The shown window with that name when exactly one is shown, else null.
QWidget* OpenWindow(QLatin1String name);

// Lets the windows that deleted themselves on closing go.
void DeleteClosedWindows();

// Closes every window, as their close boxes would, and lets the ones that
// delete themselves on close go.
void CloseAllWindows();

// Runs the application's event loop, as the running program does, until the
// program ends, and returns its exit code. A program that has not ended
// within the limit is ended with ProgramDidNotEnd, so that the test fails
// rather than hang.
inline constexpr int ProgramDidNotEnd = 99;
int RunProgramUntilItEnds(int limitMs = 5000);

// Ends the test run with a message naming the control.
[[noreturn]] void NoSuchControl(const char* name);

// The window's control (or menu item, or timer) with that object name. A
// missing one, or a missing window, ends the test run at once, since every
// later step would act on nothing.
template <typename T = QWidget>
T* Control(const QObject* window, const char* name)
{
    T* found = window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found)
        NoSuchControl(name);
    return found;
}
