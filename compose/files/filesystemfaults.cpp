/*
 * Holds one hook for the whole process in a plain pointer without a lock, so set it before threads
 * ask.
 */
#include "compose/files/filesystemfaults.h"

#include <cerrno>

namespace {

FileSystemFaultHook faultHook = nullptr;

} // namespace

void SetFileSystemFaultHook(FileSystemFaultHook hook)
{
    faultHook = hook;
}

bool FileSystemCallFails(const char* call)
{
    if (!faultHook)
        return false;
    if (const int error = faultHook(call)) {
        errno = error;
        return true;
    }
    return false;
}
