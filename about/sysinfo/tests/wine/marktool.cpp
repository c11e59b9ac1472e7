// A stand-in for the system information tool. Each run leaves a file
// ran-<process id>.txt in the program's own folder holding its command line
// and the show command it was started with, then ends.
#include <fstream>
#include <string>

#include <windows.h>

int main()
{
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string folder = program;
    folder.erase(folder.find_last_of('\\'));

    STARTUPINFOA startup{};
    GetStartupInfoA(&startup);
    const int showCommand = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;

    // Written under another name first, so that a reader never sees half a file.
    const std::string name = folder + "\\ran-" + std::to_string(GetCurrentProcessId());
    {
        std::ofstream out(name + ".tmp", std::ios::binary);
        out << GetCommandLineA() << '\n' << showCommand << '\n';
    }
    return MoveFileA((name + ".tmp").c_str(), (name + ".txt").c_str()) ? 0 : 1;
}
