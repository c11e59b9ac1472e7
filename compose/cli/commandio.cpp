/*
 * Carries text in and out of the commands, collects their warnings and turns their failures into
 * an exit status. The reading and writing functions throw instead of printing, and
 * RunReportingFailures, which wraps a command's whole body, catches that in one place. Warnings do
 * not interrupt a command; they go to standard error, apart from the result on standard output.
 * PageWarnings must be given its pages before it is printed, since grouping needs the full list of
 * pages for a warning.
 */
#include "compose/cli/commandio.h"

#include "compose/files/sitewriter.h"
#include "compose/messages/quoting.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>

namespace {

std::string ReadAll(std::FILE* in)
{
    std::string text;
    // A site's file is read into one string of its size: no copies as it grows.
    struct stat status {};
    // The size is only a hint. A pipe or terminal has none and lets the string grow, and a file
    // that grows meanwhile is still read to its end by the loop.
    if (::fstat(::fileno(in), &status) == 0 && S_ISREG(status.st_mode))
        text.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[1 << 16];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, in))
        text.append(buffer, count);
    // fread gives 0 both at the end and on an error, so only ferror tells a complete text from a
    // cut one.
    if (std::ferror(in))
        throw InputError(std::string("cannot read: ") + std::strerror(errno));
    return text;
}

} // namespace

int Worse(int a, int b)
{
    // The statuses are not in order of gravity, so they are ranked first: for 3 (WouldChange) and
    // 2 (Unusable) the ranks are 2 and 3, and the result is 2, where a plain maximum would give 3.
    constexpr auto rank = [](int status) { return status == WouldChange ? 2 : status == Unusable ? 3 : status; };
    return rank(a) >= rank(b) ? a : b;
}

std::string ReadInput(const std::string& file)
{
    if (file == "-")
        return ReadAll(stdin);
    // The pointer closes the file even when ReadAll throws. Binary mode keeps line breaks as they
    // are in the file.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in)
        throw InputError(std::string("cannot open: ") + std::strerror(errno));
    return ReadAll(in.get());
}

std::string InputName(const std::string& file)
{
    return file == "-" ? "standard input" : file;
}

void WriteStandardOutput(std::string_view text)
{
    // Output is buffered, so a full disk may show only at the flush; without it the command could
    // report success for text that was lost.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot write standard output");
}

std::string WithLineBreaks(std::string text, bool lf)
{
    if (!lf)
        return text;
    std::string converted;
    converted.reserve(text.size());
    // Only a CR directly before an LF is dropped. A lone CR stays, also at the very end: CR CR LF
    // becomes CR LF.
    for (std::size_t at = 0; at < text.size(); ++at)
        if (!(text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n'))
            converted += text[at];
    return converted;
}

void PrintWarnings(const std::vector<std::string>& warnings)
{
    for (const std::string& warning : warnings)
        std::cerr << warning << '\n';
}

void PageWarnings::add(const std::string& page, const std::vector<std::string>& warnings)
{
    for (const std::string& warning : warnings) {
        std::vector<std::string>& pages = m_pages[warning];
        // An empty list means that the warning is new, so this test must come before the push
        // below. It keeps m_order free of repeats, and each entry of it has its key in m_pages,
        // which print() relies on.
        if (pages.empty())
            m_order.push_back(warning);
        pages.push_back(page);
        m_lines.push_back(page + ": " + warning);
    }
}

void PageWarnings::print(bool grouped) const
{
    if (!grouped) {
        PrintWarnings(m_lines);
        return;
    }
    for (const std::string& warning : m_order) {
        const std::vector<std::string>& pages = m_pages.at(warning);
        if (pages.size() == 1)
            std::cerr << pages.front() << ": " << warning << '\n';
        else
            std::cerr << pages.size() << " pages (" << FirstFew(pages) << "): " << warning << '\n';
    }
}

std::string FirstFew(const std::vector<std::string>& names)
{
    constexpr std::size_t Few = 3;
    std::string text;
    for (std::size_t index = 0; index < names.size() && index < Few; ++index) {
        // "and" comes before a name only if it is the last of all: three names give "a, b and c",
        // while four give "a, b, c and 1 more".
        if (index > 0)
            text += index + 1 == names.size() ? " and " : ", ";
        text += names[index];
    }
    if (names.size() > Few)
        text += " and " + std::to_string(names.size() - Few) + " more";
    return text;
}

int RunReportingFailures(const std::string& source, const std::function<int()>& command)
{
    // The order of the handlers matters: the first that matches wins, and std::system_error is
    // itself a std::runtime_error. Exceptions of other kinds, such as std::logic_error, pass
    // through to the caller.
    try {
        return command();
    } catch (const InputError& error) {
        std::cerr << "metatag-compose: " << source << ": " << error.what() << '\n';
    } catch (const Interrupted& signal) {
        std::cerr << "metatag-compose: stopped by " << signal.what() << "; nothing written\n";
    } catch (const std::system_error& error) {
        std::cerr << "metatag-compose: " << error.what() << '\n';
    } catch (const std::runtime_error& error) {
        std::cerr << "metatag-compose: " << error.what() << '\n';
    } catch (const std::bad_alloc&) {
        // A fixed text through fputs needs no string to be built when memory has run out.
        std::fputs("metatag-compose: out of memory\n", stderr);
    }
    return Unusable;
}
