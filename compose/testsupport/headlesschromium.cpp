#include "compose/testsupport/headlesschromium.h"

#include "support/childprocess.h"

#include <chrono>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

ProcessResult RunChromium(std::vector<std::string> arguments, const std::filesystem::path& workDir)
{
    std::vector<std::string> argv{CHROMIUM_PROGRAM, "--headless",
                                  "--disable-gpu",  "--hide-scrollbars",
                                  "--no-first-run", "--user-data-dir=" + (workDir / "chromium-profile").string()};
    // Chromium's sandbox refuses to run as root.
    if (geteuid() == 0)
        argv.push_back("--no-sandbox");
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProcessOptions options;
    options.Environment = {"HOME=" + workDir.string()};
    ChildProcess chromium(argv, options);
    std::optional<ProcessResult> result = chromium.waitFor(std::chrono::minutes(1));
    if (!result)
        throw std::runtime_error("chromium ran for over a minute");
    if (result->ExitStatus != 0)
        throw std::runtime_error("chromium failed (status " + std::to_string(result->ExitStatus) + ", signal "
                                 + std::to_string(result->TermSignal) + "): " + result->Err);
    return *result;
}

std::string FileUrl(const std::filesystem::path& page)
{
    return "file://" + std::filesystem::absolute(page).string();
}

} // namespace

std::string DumpDom(const std::filesystem::path& page, const std::filesystem::path& workDir)
{
    return RunChromium({"--dump-dom", FileUrl(page)}, workDir).Out;
}

void Screenshot(const std::filesystem::path& page, const std::filesystem::path& png, int width, int height,
                const std::filesystem::path& workDir)
{
    RunChromium({"--screenshot=" + std::filesystem::absolute(png).string(),
                 "--window-size=" + std::to_string(width) + "," + std::to_string(height), FileUrl(page)},
                workDir);
    if (!std::filesystem::exists(png))
        throw std::runtime_error("chromium wrote no screenshot");
}
