/*
 * Finds the program's top-level windows by object name, closes them between tests and runs the
 * event loop under a time limit.
 */
#include "support/windows.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

QList<QWidget*> OpenWindows(QLatin1String name)
{
    QList<QWidget*> open;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == name && window->isVisible())
            open << window;
    return open;
}

QWidget* OpenWindow(QLatin1String name)
{
    const QList<QWidget*> open = OpenWindows(name);
    return open.size() == 1 ? open.first() : nullptr;
}

void DeleteClosedWindows()
{
    // Deferred deletions normally wait for the event loop; sending them here destroys the windows
    // before the next step looks for them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void CloseAllWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        window->close();
    DeleteClosedWindows();
}

void NoSuchControl(const char* name)
{
    qFatal("no control %s", name);
}

int RunProgramUntilItEnds(int limitMs)
{
    // The timer is local, so one that has not fired ends with this call and cannot stop a later
    // run.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(ProgramDidNotEnd); });
    watchdog.start(limitMs);
    return QApplication::exec();
}
