/*
 * Wraps the Win32 calls for reading registry values, testing a path and starting a program. A
 * handle from openKey is cast back to HKEY by each later call and stays usable by queryValue until
 * closeKey releases it. Failures come back as nullopt or false, without the Windows error code.
 */
#include "about/sysinfo/windowsplatform.h"

#include <vector>

#include <windows.h>

// These constants cross the interface unconverted, so a mismatch has to stop the build.
static_assert(KEY_READ == KeyReadAccess);
static_assert(REG_SZ == RegistryStringType && REG_DWORD == RegistryDwordType);

namespace {

HKEY ToHkey(SysInfoPlatform::KeyHandle key)
{
    return reinterpret_cast<HKEY>(key);
}

// Root keys are handle values with the sign bit set, as the system headers
// define them: HKEY_LOCAL_MACHINE is (HKEY)(ULONG_PTR)(LONG)0x80000002.
HKEY RootHkey(RegistryRoot root)
{
    // The LONG step makes the widening copy the sign bit: on 64-bit Windows 0x80000002 becomes
    // 0xFFFFFFFF80000002, not 0x0000000080000002.
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(root)));
}

} // namespace

std::optional<SysInfoPlatform::KeyHandle> WindowsSysInfoPlatform::openKey(RegistryRoot root, const std::string& path,
                                                                          std::uint32_t accessMask)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(RootHkey(root), path.c_str(), 0, accessMask, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return reinterpret_cast<KeyHandle>(key);
}

bool WindowsSysInfoPlatform::queryValue(KeyHandle key, const std::string& valueName, std::span<char> buffer,
                                        std::uint32_t& type, std::uint32_t& size)
{
    DWORD valueType = 0;
    // Goes in as the buffer's capacity and comes back as the bytes stored. A value that does not
    // fit is an error, which leaves the caller's type and size untouched.
    DWORD dataSize = static_cast<DWORD>(buffer.size());
    if (RegQueryValueExA(ToHkey(key), valueName.c_str(), nullptr, &valueType, reinterpret_cast<BYTE*>(buffer.data()),
                         &dataSize)
        != ERROR_SUCCESS) {
        return false;
    }
    type = valueType;
    size = dataSize;
    return true;
}

void WindowsSysInfoPlatform::closeKey(KeyHandle key)
{
    RegCloseKey(ToHkey(key));
}

bool WindowsSysInfoPlatform::isPlainFile(const std::string& path)
{
    // Wildcards would turn the listing of one path into a search.
    if (path.find_first_of("*?") != std::string::npos) {
        return false;
    }
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(search);
    // An archive file (0x20) passes; the same file hidden (0x22) does not.
    constexpr DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return (found.dwFileAttributes & notPlain) == 0;
}

bool WindowsSysInfoPlatform::startProcess(const std::string& commandLine)
{
    // CreateProcessA may write into the command line, so it gets a copy.
    std::vector<char> command(commandLine.begin(), commandLine.end());
    command.push_back('\0');

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // Without an application name, Windows takes the program from the command line's first token,
    // so a path with spaces needs quotes.
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
