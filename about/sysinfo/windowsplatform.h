// The launcher's platform on Windows: the registry through the ANSI functions
// of advapi32, the file test by a directory listing, and the process start.
#pragma once

#include "about/sysinfo/sysinfoplatform.h"

// Everything but the message box, which belongs to the windowing toolkit.
class WindowsSysInfoPlatform : public SysInfoPlatform {
public:
    std::optional<KeyHandle> openKey(RegistryRoot root, const std::string& path, std::uint32_t accessMask) override;
    bool queryValue(KeyHandle key, const std::string& valueName, std::span<char> buffer, std::uint32_t& type,
                    std::uint32_t& size) override;
    void closeKey(KeyHandle key) override;
    bool isPlainFile(const std::string& path) override;
    // The program's window is shown in its normal size and position; both
    // handles of the new process are closed at once.
    bool startProcess(const std::string& commandLine) override;
};
