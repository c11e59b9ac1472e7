// The platform services the system information launcher works through: a
// read-only view of the registry, a file test, a process start and a message
// box. Standard C++ only, so that the launcher builds without a windowing
// toolkit and can be tested against a fake.
//
// Texts are byte strings: registry paths, value names and data in the
// system's ANSI code page on Windows, UTF-8 elsewhere.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// A registry root key by its 32-bit handle value.
using RegistryRoot = std::uint32_t;
inline constexpr RegistryRoot LocalMachineRoot = 0x80000002; // HKEY_LOCAL_MACHINE

// Access mask for reading a key: KEY_READ, nothing that needs write rights.
inline constexpr std::uint32_t KeyReadAccess = 0x20019;

// Registry value types the launcher tells apart.
inline constexpr std::uint32_t RegistryStringType = 1; // REG_SZ
inline constexpr std::uint32_t RegistryDwordType = 4;  // REG_DWORD

class SysInfoPlatform {
public:
    // An open registry key; meaningful only to the platform that opened it.
    using KeyHandle = std::uintptr_t;

    virtual ~SysInfoPlatform() = default;

    // Opens the key below root with options 0 and the access mask. Nothing
    // when the key is missing or the platform refuses the access.
    virtual std::optional<KeyHandle> openKey(RegistryRoot root, const std::string& path, std::uint32_t accessMask) = 0;

    // Reads the named value of an open key into buffer and gives its type
    // number and the data's size in bytes. False when the value was not read,
    // also when its data is larger than the buffer.
    virtual bool queryValue(KeyHandle key, const std::string& valueName, std::span<char> buffer, std::uint32_t& type,
                            std::uint32_t& size) = 0;

    virtual void closeKey(KeyHandle key) = 0;

    // True when a plain file of that path exists: folders, hidden and system
    // files don't count. False too when the test itself fails.
    virtual bool isPlainFile(const std::string& path) = 0;

    // Starts a command line (a program path, optionally followed by
    // arguments) as it is, without waiting for it and without keeping a
    // handle. False when it could not be started.
    virtual bool startProcess(const std::string& commandLine) = 0;

    // Shows a modal message box with the text, one OK button, no icon and the
    // application title, and returns when the user has closed it.
    virtual void showMessage(const std::string& text) = 0;
};
