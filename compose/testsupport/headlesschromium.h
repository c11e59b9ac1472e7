// Headless Chromium for tests: a page's DOM once its scripts have run, and
// its screenshot. Each run has a profile of its own in a given folder, and a
// time limit.
#pragma once

#include <filesystem>
#include <string>

// The DOM of a local page, serialized, as Chromium has it after loading it.
// Throws std::runtime_error when Chromium fails or takes over a minute.
std::string DumpDom(const std::filesystem::path& page, const std::filesystem::path& workDir);

// A screenshot of a local page, of a window of that size, as PNG.
void Screenshot(const std::filesystem::path& page, const std::filesystem::path& png, int width, int height,
                const std::filesystem::path& workDir);
