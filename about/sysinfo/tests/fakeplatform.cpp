/*
 * Answers the launcher's registry, file and process calls from containers that a test fills
 * beforehand. Opens, reads, file tests and starts are recorded before they are judged, so refused
 * ones appear in the records too. An open hands out a handle that queryValue and closeKey check
 * against OpenHandles, which shows a test whether a key was left open or closed twice.
 */
#include "fakeplatform.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The text as a C API reads it: up to its first NUL. Both real platforms
// hand paths and command lines to the system that way.
std::string AsCString(const std::string& text)
{
    // Without a NUL, find gives npos and substr takes the whole text.
    return text.substr(0, text.find('\0'));
}

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::optional<SysInfoPlatform::KeyHandle> FakePlatform::openKey(RegistryRoot root, const std::string& path,
                                                                std::uint32_t accessMask)
{
    OpenedKeys.push_back(path);
    AccessMasks.push_back(accessMask);
    // A key exists only through its values, so a test cannot set up a key that holds none.
    const bool exists = std::ranges::any_of(Values, [&](const FakeValue& v) { return v.KeyPath == path; });
    if (root != LocalMachineRoot || !exists || RefusedKeys.contains(path)) {
        return std::nullopt;
    }
    // Handles count up and are not reused, so a closed one stays invalid even after the same key
    // is opened again.
    const KeyHandle handle = m_nextHandle++;
    m_keyPaths[handle] = path;
    OpenHandles.insert(handle);
    return handle;
}

bool FakePlatform::queryValue(KeyHandle key, const std::string& valueName, std::span<char> buffer, std::uint32_t& type,
                              std::uint32_t& size)
{
    ReadValues.push_back(valueName);
    if (!OpenHandles.contains(key)) {
        return false;
    }
    const auto value = std::ranges::find_if(
        Values, [&](const FakeValue& v) { return v.KeyPath == m_keyPaths[key] && v.Name == valueName; });
    if (value == Values.end()) {
        return false;
    }
    // Like the registry: too much data is not read, but its size is told.
    size = static_cast<std::uint32_t>(value->Data.size());
    if (value->Data.size() > buffer.size()) {
        return false;
    }
    std::memcpy(buffer.data(), value->Data.data(), value->Data.size());
    type = value->Type;
    return true;
}

void FakePlatform::closeKey(KeyHandle key)
{
    if (OpenHandles.erase(key) == 0) {
        ++BadCloses;
    }
}

bool FakePlatform::isPlainFile(const std::string& path)
{
    TestedFiles.push_back(path);
    return std::ranges::any_of(PlainFiles,
                               [&](const std::string& file) { return Lower(file) == Lower(AsCString(path)); });
}

bool FakePlatform::startProcess(const std::string& commandLine)
{
    StartedCommands.push_back(commandLine);
    return Programs.contains(AsCString(commandLine));
}

void FakePlatform::showMessage(const std::string& text)
{
    Messages.push_back(text);
}
