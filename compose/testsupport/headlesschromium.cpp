#include "compose/testsupport/headlesschromium.h"

#include "support/childprocess.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

std::vector<std::string> ChromiumArguments(std::vector<std::string> arguments, const std::filesystem::path& workDir)
{
    std::vector<std::string> argv{CHROMIUM_PROGRAM, "--headless",
                                  "--disable-gpu",  "--hide-scrollbars",
                                  "--no-first-run", "--user-data-dir=" + (workDir / "chromium-profile").string()};
    // Chromium's sandbox refuses to run as root.
    if (geteuid() == 0)
        argv.push_back("--no-sandbox");
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

ProcessOptions ChromiumOptions(const std::filesystem::path& workDir)
{
    ProcessOptions options;
    options.Environment = {"HOME=" + workDir.string()};
    return options;
}

ProcessResult RunChromium(std::vector<std::string> arguments, const std::filesystem::path& workDir)
{
    ChildProcess chromium(ChromiumArguments(std::move(arguments), workDir), ChromiumOptions(workDir));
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

namespace {

// A file descriptor that is closed with it.
class OwnedFile {
public:
    explicit OwnedFile(int fd = -1)
        : m_fd(fd)
    {
    }
    ~OwnedFile()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    OwnedFile(const OwnedFile&) = delete;
    OwnedFile& operator=(const OwnedFile&) = delete;
    int get() const { return m_fd; }
    // Closes the file it held, and holds `fd`.
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// A pipe whose ends are above the files a child gets from 3 on, read end
// first, closed on exec.
std::array<int, 2> PipeAbove(int lowest)
{
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
    for (int& end : ends) {
        const int moved = fcntl(end, F_DUPFD_CLOEXEC, lowest);
        close(end);
        if (moved < 0)
            throw std::runtime_error("cannot move a pipe's end");
        end = moved;
    }
    return ends;
}

// Chromium driven over its DevTools pipe: commands in on its file 3,
// answers and events out on 4, each a JSON text ending in NUL. Every wait
// has the deadline given at the start.
class DevToolsPipe {
public:
    DevToolsPipe(const std::filesystem::path& workDir, std::chrono::steady_clock::time_point deadline)
        : m_deadline(deadline)
    {
        const std::array<int, 2> commands = PipeAbove(10);
        m_commands.reset(commands[1]);
        const OwnedFile commandsRead(commands[0]);
        const std::array<int, 2> answers = PipeAbove(10);
        m_answers.reset(answers[0]);
        const OwnedFile answersWrite(answers[1]);
        ProcessOptions options = ChromiumOptions(workDir);
        options.PassedFiles = {commandsRead.get(), answersWrite.get()};
        m_chromium.emplace(ChromiumArguments({"--remote-debugging-pipe", "about:blank"}, workDir), options);
    }

    ~DevToolsPipe()
    {
        // Asked to close, or killed with the child when it does not.
        try {
            send("Browser.close", nlohmann::json::object());
        } catch (const std::exception&) {
        }
        m_commands.reset();
        static_cast<void>(m_chromium->waitFor(std::chrono::seconds(10)));
    }

    // Sends a command, in the session if one is given, and waits for its
    // answer's result; throws on an error answer.
    nlohmann::json call(const std::string& method, const nlohmann::json& params, const std::string& session = {})
    {
        const int id = send(method, params, session);
        for (;;) {
            const nlohmann::json message = next();
            if (message.value("id", 0) != id)
                continue;
            if (message.contains("error"))
                throw std::runtime_error("chromium answered " + method + " with " + message["error"].dump());
            return message.value("result", nlohmann::json::object());
        }
    }

    // Waits for an event of the session.
    void waitForEvent(const std::string& method, const std::string& session)
    {
        while (true) {
            const nlohmann::json message = next();
            if (message.value("method", "") == method && message.value("sessionId", "") == session)
                return;
        }
    }

private:
    int send(const std::string& method, const nlohmann::json& params, const std::string& session = {})
    {
        nlohmann::json command = {{"id", ++m_lastId}, {"method", method}, {"params", params}};
        if (!session.empty())
            command["sessionId"] = session;
        const std::string text = command.dump() + '\0';
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t count = WriteWithoutSigpipe(m_commands.get(), text.data() + written, text.size() - written);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                throw std::runtime_error("cannot write to chromium's pipe");
            written += static_cast<std::size_t>(count);
        }
        return m_lastId;
    }

    // The next message, read by the deadline.
    nlohmann::json next()
    {
        for (;;) {
            if (const std::size_t end = m_read.find('\0'); end != std::string::npos) {
                nlohmann::json message = nlohmann::json::parse(m_read.substr(0, end));
                m_read.erase(0, end + 1);
                return message;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                throw std::runtime_error("chromium did not answer within a minute");
            pollfd ready{m_answers.get(), POLLIN, 0};
            const int polled = poll(&ready, 1, static_cast<int>(std::min<long>(left.count(), 100)));
            if (polled < 0 && errno != EINTR)
                throw std::runtime_error("cannot wait for chromium's pipe");
            if (polled <= 0) {
                // Its standard error read meanwhile, so that it never blocks
                // on it.
                if (!m_chromium->running())
                    throw std::runtime_error("chromium ended: " + m_chromium->wait().Err);
                continue;
            }
            char buffer[65536];
            const ssize_t count = read(m_answers.get(), buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                throw std::runtime_error("chromium closed its pipe");
            m_read.append(buffer, static_cast<std::size_t>(count));
        }
    }

    std::chrono::steady_clock::time_point m_deadline;
    OwnedFile m_commands, m_answers;
    std::optional<ChildProcess> m_chromium;
    std::string m_read;
    int m_lastId = 0;
};

} // namespace

std::string PhonePageAnswer(const std::filesystem::path& page, const std::string& expression,
                            const std::filesystem::path& workDir)
{
    DevToolsPipe chromium(workDir, std::chrono::steady_clock::now() + std::chrono::minutes(1));
    const std::string target =
        chromium.call("Target.createTarget", {{"url", "about:blank"}}).at("targetId").get<std::string>();
    const std::string session = chromium.call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}})
                                    .at("sessionId")
                                    .get<std::string>();
    chromium.call("Emulation.setDeviceMetricsOverride",
                  {{"width", 375}, {"height", 812}, {"deviceScaleFactor", 3}, {"mobile", true}}, session);
    chromium.call("Emulation.setTouchEmulationEnabled", {{"enabled", true}, {"maxTouchPoints", 5}}, session);
    chromium.call("Page.enable", nlohmann::json::object(), session);
    const nlohmann::json navigated = chromium.call("Page.navigate", {{"url", FileUrl(page)}}, session);
    if (navigated.contains("errorText"))
        throw std::runtime_error(page.string() + " did not load in Chromium: " + navigated["errorText"].dump());
    chromium.waitForEvent("Page.loadEventFired", session);
    const nlohmann::json evaluated = chromium.call(
        "Runtime.evaluate",
        {{"expression", "JSON.stringify(eval(" + nlohmann::json(expression).dump() + "))"}, {"returnByValue", true}},
        session);
    if (evaluated.contains("exceptionDetails"))
        throw std::runtime_error(expression + " threw in " + page.string() + ": "
                                 + evaluated["exceptionDetails"].dump());
    return evaluated.at("result").at("value").get<std::string>();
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
