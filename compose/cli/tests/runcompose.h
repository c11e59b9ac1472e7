// Runs the built metatag-compose in a folder, with the given standard input.
#pragma once

#include "support/childprocess.h"

#include <filesystem>
#include <string>
#include <vector>

inline ProcessResult RunCompose(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
                                const std::string& input = {})
{
    std::vector<std::string> argv{COMPOSE_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProcessOptions options;
    options.Input = input;
    options.WorkingDirectory = dir.string();
    return RunProcess(argv, options);
}
