#include "common/programwindows.h"

#include <QEventLoopLocker>
#include <QWidget>

void CloseAndShowGenerator(QWidget* window)
{
    const QEventLoopLocker keepRunning;
    window->close();
    ShowGeneratorWindow();
}
