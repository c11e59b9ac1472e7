// Headless Chromium for tests and benchmarks: a page's DOM once its scripts
// have run, what an expression comes to in it, and its screenshot. Each run
// has a profile of its own in a given folder, and a time limit.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The DOM of a local page, serialized, as Chromium has it after loading it.
// Throws std::runtime_error when Chromium fails or takes over a minute.
std::string DumpDom(const std::filesystem::path& page, const std::filesystem::path& workDir);

// What a JavaScript expression comes to in a local page, as JSON text
// (JSON.stringify), evaluated in the page once it has loaded, in a frame of
// that size, at the address's fragment given ("title-missing" for
// page.html#title-missing; none when empty). Throws std::runtime_error when
// Chromium fails or takes over a minute, the page did not load, or the
// expression threw.
std::string PageAnswer(const std::filesystem::path& page, const std::string& expression, int width, int height,
                       const std::filesystem::path& workDir, const std::string& fragment = {});

// The same on a phone: the page opened as a top-level document in a
// browser that emulates one 375 px wide and 812 px high at three device
// pixels a CSS pixel, with a mobile viewport (its viewport meta tag taken
// as a phone takes it) and touch. Throws std::runtime_error as PageAnswer
// does.
std::string PhonePageAnswer(const std::filesystem::path& page, const std::string& expression,
                            const std::filesystem::path& workDir);

// A screenshot of a local page, of a window of that size, as PNG.
void Screenshot(const std::filesystem::path& page, const std::filesystem::path& png, int width, int height,
                const std::filesystem::path& workDir);

// Text that a page's script wrote with encodeURIComponent, decoded: how a
// test reads back, out of a page's DOM, what the page computed.
std::string PercentDecoded(std::string_view text);
