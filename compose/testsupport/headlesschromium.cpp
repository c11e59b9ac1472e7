#include "compose/testsupport/headlesschromium.h"

#include "support/childprocess.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unistd.h>
#include <utility>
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

std::string PageAnswer(const std::filesystem::path& page, const std::string& expression, int width, int height,
                       const std::filesystem::path& workDir, const std::string& fragment)
{
    // The expression as a JavaScript string: "<" written as \u003c, so that
    // no "</script>" in it ends the harness's script.
    std::string quoted = "\"";
    for (const char c : expression) {
        if (c == '"' || c == '\\')
            quoted += std::string("\\") + c;
        else if (c == '\n')
            quoted += "\\n";
        else if (c == '<')
            quoted += "\\u003c";
        else
            quoted += c;
    }
    quoted += '"';
    // The page in a frame of that size in a page of its own (a headless
    // window is at least 500 px wide), the answer written into the
    // harness's DOM once the frame has loaded: Chromium dumps the DOM after
    // the harness's load, which waits for the frame's.
    const std::string harness = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body style=\"margin:0\">"
                                "<iframe id=\"page\" style=\"display:block;border:0;width:"
        + std::to_string(width) + "px;height:" + std::to_string(height)
        + "px\"></iframe>\n<script>\nvar frame = document.getElementById('page');\n"
          "frame.addEventListener('load', function () {\n"
          "  var answer = document.createElement('pre');\n"
          "  try {\n"
          "    answer.textContent = JSON.stringify(frame.contentWindow.eval("
        + quoted
        + "));\n    answer.id = 'answer';\n"
          "  } catch (error) {\n"
          "    answer.textContent = String(error);\n    answer.id = 'failed';\n"
          "  }\n"
          "  document.body.appendChild(answer);\n"
          "});\n"
          "frame.src = "
        + "'" + FileUrl(page) + (fragment.empty() ? "" : "#" + fragment) + "';\n</script>\n</body></html>\n";
    const std::filesystem::path harnessFile = workDir / "answering.html";
    std::ofstream out(harnessFile, std::ios::binary);
    out << harness;
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + harnessFile.string());
    // A frame of a file: URL is of the harness's origin only with
    // --allow-file-access-from-files.
    const std::string dom =
        RunChromium({"--allow-file-access-from-files", "--dump-dom",
                     "--window-size=" + std::to_string(std::max(width, 500)) + "," + std::to_string(height + 100),
                     FileUrl(harnessFile)},
                    workDir)
            .Out;
    const auto text = [&dom](std::string_view id) -> std::optional<std::string> {
        const std::string start = "<pre id=\"" + std::string(id) + "\">";
        const std::size_t at = dom.find(start);
        if (at == std::string::npos)
            return std::nullopt;
        std::string answer = dom.substr(at + start.size(), dom.find("</pre>", at) - at - start.size());
        // The references that serializing text writes (the HTML standard's
        // "escaping a string"), back to their characters; "&amp;" last.
        for (const auto& [reference, character] : {std::pair<std::string_view, std::string_view>{"&lt;", "<"},
                                                   {"&gt;", ">"},
                                                   {"&nbsp;", "\u00A0"},
                                                   {"&amp;", "&"}})
            for (std::size_t found = answer.find(reference); found != std::string::npos;
                 found = answer.find(reference, found + character.size()))
                answer.replace(found, reference.size(), character);
        return answer;
    };
    if (const std::optional<std::string> answer = text("answer"))
        return *answer;
    if (const std::optional<std::string> failure = text("failed"))
        throw std::runtime_error(expression + " threw in " + page.string() + ": " + *failure);
    throw std::runtime_error(page.string() + " did not load in Chromium: no answer to " + expression);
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

std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 2 < text.size()) {
            decoded += static_cast<char>(std::stoi(std::string(text.substr(at + 1, 2)), nullptr, 16));
            at += 2;
        } else {
            decoded += text[at];
        }
    }
    return decoded;
}
