// The program's entry: opens the About window, which doubles as the start-up
// window, and runs the event loop. It reads no command line.
#include "common/application.h"
#include "common/programwindows.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    SetUpApplication(application);
    ShowAboutWindow();
    return QApplication::exec();
}
