// A seam for tests: every file-system call that SiteWriter makes asks this
// hook first, by the call's name ("open", "write", "close", "fchmod",
// "fchown", "syncfs", "mkdir", "link", "rename", "unlink", "flock"). The
// hook answers 0 to let the call run, or an errno value to make it fail with
// that. Unset in the program: no call is asked about.
#pragma once

using FileSystemFaultHook = int (*)(const char* call);

void SetFileSystemFaultHook(FileSystemFaultHook hook);
