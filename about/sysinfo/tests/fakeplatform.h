// A registry, file system and process start held in memory, which records
// every call the launcher makes. Like the real platforms, the file test and
// the process start read a path or command line only up to its first NUL.
#pragma once

#include "about/sysinfo/sysinfoplatform.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct FakeValue {
    std::string KeyPath;
    std::string Name;
    std::uint32_t Type = RegistryStringType;
    std::string Data; // the bytes as stored, terminating NUL included if any
};

class FakePlatform : public SysInfoPlatform {
public:
    // Contents, set up by a test.
    std::vector<FakeValue> Values;
    std::set<std::string> RefusedKeys; // keys whose open the platform refuses
    std::set<std::string> PlainFiles;  // matched without regard to case
    std::set<std::string> Programs;    // command lines that start

    // What the launcher did.
    std::vector<std::string> OpenedKeys;
    std::vector<std::uint32_t> AccessMasks;
    std::vector<std::string> ReadValues; // value names in the order read
    std::vector<std::string> TestedFiles;
    std::vector<std::string> StartedCommands; // every start tried, as passed
    std::vector<std::string> Messages;
    std::set<KeyHandle> OpenHandles;
    int BadCloses = 0; // closes of a handle that was not open

    std::optional<KeyHandle> openKey(RegistryRoot root, const std::string& path, std::uint32_t accessMask) override;
    bool queryValue(KeyHandle key, const std::string& valueName, std::span<char> buffer, std::uint32_t& type,
                    std::uint32_t& size) override;
    void closeKey(KeyHandle key) override;
    bool isPlainFile(const std::string& path) override;
    bool startProcess(const std::string& commandLine) override;
    void showMessage(const std::string& text) override;

private:
    std::map<KeyHandle, std::string> m_keyPaths;
    KeyHandle m_nextHandle = 100;
};
