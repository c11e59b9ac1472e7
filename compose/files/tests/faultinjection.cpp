// Linked into metatag-compose-faults, a copy of the program for tests: with
// METATAG_FAULT="N ERROR" in the environment (ERROR one of ENOSPC, EIO,
// EDQUOT, ENAMETOOLONG) the Nth file-system call of the site writer fails
// with that error, and that call's name is written to the file that
// METATAG_FAULT_REPORT names; with "N+ ERROR" every call from the Nth on
// fails, as on a disk that has died. With METATAG_PAUSE_AT="CALL" the
// program stops itself (SIGSTOP) just before its first call of that name,
// so that a test can change the folder at that moment and then let it go on
// (SIGCONT); with "CALL N", just before its Nth call of that name. Without
// either the program is as built.
#include "compose/files/filesystemfaults.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <signal.h>

namespace {

long faultAt = 0;
bool faultFromThenOn = false;
int faultError = 0;
long calls = 0;

int ErrorNamed(const char* name)
{
    static const struct {
        const char* Name;
        int Error;
    } errors[]{{"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EDQUOT", EDQUOT}, {"ENAMETOOLONG", ENAMETOOLONG}};
    for (const auto& error : errors)
        if (std::strcmp(error.Name, name) == 0)
            return error.Error;
    return 0;
}

char pauseAt[32] = {};
long pauseAtCall = 0; // of the calls of that name; 0 once paused

int FailTheNthCall(const char* call)
{
    if (pauseAtCall > 0 && std::strcmp(call, pauseAt) == 0 && --pauseAtCall == 0)
        ::raise(SIGSTOP);
    ++calls;
    if (faultAt == 0)
        return 0;
    if (calls < faultAt || (calls > faultAt && !faultFromThenOn))
        return 0;
    if (calls > faultAt)
        return faultError;
    if (const char* report = std::getenv("METATAG_FAULT_REPORT")) {
        if (std::FILE* file = std::fopen(report, "w")) {
            std::fputs(call, file);
            std::fclose(file);
        }
    }
    return faultError;
}

bool InstallFromEnvironment()
{
    if (const char* pause = std::getenv("METATAG_PAUSE_AT")) {
        pauseAtCall = 1;
        if (std::sscanf(pause, "%31s %ld", pauseAt, &pauseAtCall) < 1 || pauseAtCall < 1) {
            std::fprintf(stderr, "METATAG_PAUSE_AT: \"CALL\" or \"CALL N\" expected, not \"%s\"\n", pause);
            std::exit(3);
        }
    }
    const char* fault = std::getenv("METATAG_FAULT");
    if (!fault) {
        if (pauseAtCall > 0)
            SetFileSystemFaultHook(&FailTheNthCall);
        return pauseAtCall > 0;
    }
    char from[2] = {};
    char name[32] = {};
    const bool parsed = std::sscanf(fault, "%ld%1[+] %31s", &faultAt, from, name) == 3
        || std::sscanf(fault, "%ld %31s", &faultAt, name) == 2;
    faultFromThenOn = from[0] == '+';
    if (!parsed || (faultError = ErrorNamed(name)) == 0) {
        std::fprintf(stderr, "METATAG_FAULT: \"N ERROR\" or \"N+ ERROR\" expected, not \"%s\"\n", fault);
        std::exit(3);
    }
    SetFileSystemFaultHook(&FailTheNthCall);
    return true;
}

const bool installed = InstallFromEnvironment();

} // namespace
