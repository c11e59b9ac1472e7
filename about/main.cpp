// The program's entry: opens the About window, which doubles as the start-up
// window, and runs the event loop. It reads no command line.
#include "common/application.h"
#include "common/programwindows.h"

#include <QApplication>

#include <algorithm>

int main(int argc, char* argv[])
{
    // Qt reads its own options (-platform, -style, ...) from the arguments
    // it is given: it gets the program's name alone, so that nothing on the
    // command line changes what the program does.
    int qtArgc = std::min(argc, 1);
    char* qtArgv[] = {qtArgc > 0 ? argv[0] : nullptr, nullptr};
    QApplication application(qtArgc, qtArgv);
    SetUpApplication(application);
    ShowAboutWindow();
    return QApplication::exec();
}
