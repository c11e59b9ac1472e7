// The launcher's platform on Linux, which has no registry. A stand-in
// registry holds exactly one value: the first lookup's program path, which
// names the first known system information tool found on the PATH. Nothing
// else is in it, so without such a tool the launcher ends in its message.
#pragma once

#include "about/sysinfo/sysinfoplatform.h"

#include <string>

// The full path of the first known system information tool (hardinfo, then
// hardinfo2, then kinfocenter) that is an executable file in an absolute
// folder of the PATH, or an empty text when there is none.
std::string FindSysInfoTool();

// Everything but the message box, which belongs to the windowing toolkit.
class LinuxSysInfoPlatform : public SysInfoPlatform {
public:
    std::optional<KeyHandle> openKey(RegistryRoot root, const std::string& path, std::uint32_t accessMask) override;
    bool queryValue(KeyHandle key, const std::string& valueName, std::span<char> buffer, std::uint32_t& type,
                    std::uint32_t& size) override;
    void closeKey(KeyHandle key) override;
    bool isPlainFile(const std::string& path) override;
    // Runs the command line, which here is always the stand-in registry's
    // program path, as that one program without arguments, blanks and all,
    // and not through a shell. The program is detached: it is not our
    // child, so it leaves no zombie behind and outlives the generator.
    bool startProcess(const std::string& commandLine) override;

private:
    // The tool found when the key was opened, the value the key holds.
    std::string m_toolPath;
};
