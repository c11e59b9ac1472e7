// A seam for tests: every file-system call that SiteWriter and PageFolder
// make asks this hook first, by the call's name ("open", "read", "write",
// "close", "fchmod", "fchown", "syncfs", "mkdir", "link", "symlink",
// "rename", "unlink", "flock"). The hook answers 0 to let the call run, or
// an errno value to make it fail with that. Unset in the program: no call
// is asked about.
#pragma once

using FileSystemFaultHook = int (*)(const char* call);

void SetFileSystemFaultHook(FileSystemFaultHook hook);

// Whether the hook makes this call fail; sets errno to its answer if so.
bool FileSystemCallFails(const char* call);
