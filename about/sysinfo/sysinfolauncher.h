// The system information launcher behind the About window's "System Info"
// button: finds the platform's system information tool through two registry
// lookups and starts it, or says that it is unavailable.
#pragma once

#include "about/sysinfo/sysinfoplatform.h"

#include <cstddef>
#include <stdexcept>
#include <string>

// The two lookups, in the order they are tried. The first names the tool's
// program; the second names the folder that holds MSINFO32.EXE.
inline constexpr char ToolPathKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr char ToolPathValue[] = "PATH";
inline constexpr char ToolFolderKey[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr char ToolFolderValue[] = "MSINFO";
inline constexpr char ToolFileName[] = "\\MSINFO32.EXE";

// The one message for every way the launcher can fail.
inline constexpr char SysInfoUnavailableMessage[] = "System Information Is Unavailable At This Time";

// Room for a value's data; larger data is not read.
inline constexpr std::size_t RegistryValueBufferSize = 1024;

// Raised by GetKeyValue for a value whose data has no bytes at all.
class EmptyRegistryValue : public std::runtime_error {
public:
    EmptyRegistryValue()
        : std::runtime_error("registry value of size 0")
    {
    }
};

// Reads one registry value as text into keyVal. A string gives its text
// without one trailing NUL; a 32-bit number gives "&h" and hex digits,
// appended to keyVal; any other type leaves keyVal as it came. Returns false,
// with keyVal emptied, when the key cannot be opened or the value not read.
// Throws EmptyRegistryValue for data of size 0. The key is closed on every
// way out.
bool GetKeyValue(SysInfoPlatform& platform, RegistryRoot keyRoot, const std::string& keyName,
                 const std::string& subKeyRef, std::string& keyVal);

// Starts the system information tool that the registry names, without
// waiting for it, or shows SysInfoUnavailableMessage once.
void StartSysInfo(SysInfoPlatform& platform);
