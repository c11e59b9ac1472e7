#include "compose/sitefile/fileglob.h"

#include <vector>

namespace {

std::vector<std::string_view> Parts(std::string_view path)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Whether one part of a path matches one part of a glob, "*" standing for
// any characters: the last "*" seen takes one more character each time the
// rest does not match.
bool PartMatches(std::string_view glob, std::string_view part)
{
    std::size_t g = 0, p = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (p < part.size()) {
        if (g < glob.size() && glob[g] == '*') {
            star = g++;
            resume = p;
        } else if (g < glob.size() && glob[g] == part[p]) {
            ++g;
            ++p;
        } else if (star != std::string_view::npos) {
            g = star + 1;
            p = ++resume;
        } else {
            return false;
        }
    }
    while (g < glob.size() && glob[g] == '*')
        ++g;
    return g == glob.size();
}

} // namespace

bool IsFileGlob(std::string_view glob)
{
    if (glob.empty() || glob.front() == '/' || glob.find('\0') != std::string_view::npos)
        return false;
    for (std::string_view part : Parts(glob))
        if (part.empty() || part == "." || part == ".." || (part != "**" && part.find("**") != std::string_view::npos))
            return false;
    return true;
}

bool GlobMatches(std::string_view glob, std::string_view path)
{
    const std::vector<std::string_view> globParts = Parts(glob);
    const std::vector<std::string_view> pathParts = Parts(path);
    const std::size_t g = globParts.size(), p = pathParts.size();
    // matches[i][j]: whether the glob's parts from i match the path's from j.
    std::vector<std::vector<char>> matches(g + 1, std::vector<char>(p + 1, 0));
    matches[g][p] = 1;
    for (std::size_t i = g; i-- > 0;) {
        for (std::size_t j = p + 1; j-- > 0;) {
            if (globParts[i] == "**") {
                // None or more parts before another of the glob's; one or
                // more at its end.
                const bool none = i + 1 < g && matches[i + 1][j];
                const bool more = j < p && (matches[i][j + 1] || matches[i + 1][j + 1]);
                matches[i][j] = none || more;
            } else {
                matches[i][j] = j < p && PartMatches(globParts[i], pathParts[j]) && matches[i + 1][j + 1];
            }
        }
    }
    return matches[0][0] != 0;
}
