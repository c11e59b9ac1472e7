// Every file and folder below a folder, with its mode and a file's bytes:
// what a test compares before and after a run to see that it changed
// nothing, or only what it should.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir)
{
    std::map<std::string, std::string> entries;
    for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(dir)) {
        struct stat status {};
        EXPECT_EQ(::lstat(entry.path().c_str(), &status), 0);
        std::string state = "mode " + std::to_string(status.st_mode);
        if (S_ISREG(status.st_mode)) {
            std::ifstream in(entry.path(), std::ios::binary);
            state += " bytes " + std::string(std::istreambuf_iterator<char>(in), {});
        }
        entries[std::filesystem::relative(entry.path(), dir).string()] = state;
    }
    return entries;
}
