#include "compose/html/unifieddiff.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

constexpr std::size_t Context = 3;

std::vector<std::string_view> Lines(std::string_view text, char lineEnd)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(lineEnd), text.size() - 1) + 1;
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return lines;
}

enum class Op { Same, Removed, Added };

struct Edit {
    Op Kind;
    std::string_view Line;
};

// The edits that turn `a` into `b`: common lines at both ends, and between
// them a longest common subsequence where it is small enough to find, or
// else all of one removed and all of the other added.
std::vector<Edit> Edits(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b)
{
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix
           && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;

    std::vector<Edit> edits;
    for (std::size_t i = 0; i < prefix; ++i)
        edits.push_back({Op::Same, a[i]});
    const std::size_t n = a.size() - prefix - suffix, m = b.size() - prefix - suffix;
    if (n * m <= 4'000'000) {
        // lengths[i][j]: the longest common subsequence of a's and b's middle
        // lines from i and j on.
        std::vector<std::vector<std::size_t>> lengths(n + 1, std::vector<std::size_t>(m + 1, 0));
        for (std::size_t i = n; i-- > 0;)
            for (std::size_t j = m; j-- > 0;)
                lengths[i][j] = a[prefix + i] == b[prefix + j] ? lengths[i + 1][j + 1] + 1
                                                               : std::max(lengths[i + 1][j], lengths[i][j + 1]);
        std::size_t i = 0, j = 0;
        while (i < n || j < m) {
            if (i < n && j < m && a[prefix + i] == b[prefix + j]) {
                edits.push_back({Op::Same, a[prefix + i++]});
                ++j;
            } else if (i < n && (j == m || lengths[i + 1][j] >= lengths[i][j + 1])) {
                edits.push_back({Op::Removed, a[prefix + i++]});
            } else {
                edits.push_back({Op::Added, b[prefix + j++]});
            }
        }
    } else {
        for (std::size_t i = 0; i < n; ++i)
            edits.push_back({Op::Removed, a[prefix + i]});
        for (std::size_t j = 0; j < m; ++j)
            edits.push_back({Op::Added, b[prefix + j]});
    }
    for (std::size_t i = a.size() - suffix; i < a.size(); ++i)
        edits.push_back({Op::Same, a[i]});
    return edits;
}

std::string Range(std::size_t start, std::size_t count)
{
    // A hunk without lines on one side names the line before it.
    std::string range = std::to_string(count == 0 ? start - 1 : start);
    if (count != 1)
        range += ',' + std::to_string(count);
    return range;
}

// "a/NAME" as git writes it in a diff's header, which patch reads back:
// in double quotes, with C escapes, when the name holds a quote, a
// backslash, a control character or a byte outside ASCII; and followed by a
// tab when it holds a blank, which ends the name for patch.
std::string HeaderName(std::string_view prefix, std::string_view name)
{
    const std::string path = std::string(prefix) + std::string(name);
    const bool plain = std::all_of(path.begin(), path.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\';
    });
    std::string header;
    if (plain) {
        header = path;
    } else {
        header = '"';
        for (const char c : path) {
            const auto byte = static_cast<unsigned char>(c);
            // The letters of the escapes of BEL (7) to CR (13).
            static constexpr std::string_view Letters = "abtnvfr";
            if (c == '"' || c == '\\') {
                header += '\\';
                header += c;
            } else if (byte >= '\a' && byte <= '\r') {
                header += '\\';
                header += Letters[byte - '\a'];
            } else if (byte < 0x20 || byte >= 0x7f) {
                header += '\\';
                header += static_cast<char>('0' + (byte >> 6));
                header += static_cast<char>('0' + ((byte >> 3) & 7));
                header += static_cast<char>('0' + (byte & 7));
            } else {
                header += c;
            }
        }
        header += '"';
    }
    if (name.find(' ') != std::string_view::npos)
        header += '\t';
    return header;
}

} // namespace

bool LinesEndWithCrAlone(std::string_view text)
{
    return text.find('\r') != std::string_view::npos && text.find('\n') == std::string_view::npos;
}

std::string UnifiedDiff(std::string_view name, std::string_view before, std::string_view after, CrLines crLines)
{
    if (before == after)
        return {};
    // Both texts are split alike, at the page's own line ends.
    const char lineEnd = crLines == CrLines::Shown && LinesEndWithCrAlone(before) ? '\r' : '\n';
    const std::vector<Edit> edits = Edits(Lines(before, lineEnd), Lines(after, lineEnd));
    std::string diff = "--- " + HeaderName("a/", name) + "\n+++ " + HeaderName("b/", name) + "\n";

    std::size_t at = 0;
    std::size_t lineA = 1, lineB = 1; // the line numbers at edits[at]
    while (at < edits.size()) {
        // The next change, and the hunk around it: changes less than twice
        // the context apart share one.
        std::size_t change = at;
        while (change < edits.size() && edits[change].Kind == Op::Same)
            ++change;
        if (change == edits.size())
            break;
        const std::size_t start = change - std::min(Context, change - at);
        std::size_t end = change;
        for (std::size_t same = 0; end < edits.size() && same <= 2 * Context; ++end)
            same = edits[end].Kind == Op::Same ? same + 1 : 0;
        // Back to the last change, then its context after.
        while (end > change && edits[end - 1].Kind == Op::Same)
            --end;
        end = std::min(edits.size(), end + Context);

        for (std::size_t i = at; i < start; ++i)
            ++lineA, ++lineB;
        std::size_t countA = 0, countB = 0;
        for (std::size_t i = start; i < end; ++i) {
            countA += edits[i].Kind != Op::Added;
            countB += edits[i].Kind != Op::Removed;
        }
        diff += "@@ -" + Range(lineA, countA) + " +" + Range(lineB, countB) + " @@\n";
        for (std::size_t i = start; i < end; ++i) {
            diff += edits[i].Kind == Op::Same ? ' ' : edits[i].Kind == Op::Removed ? '-' : '+';
            diff += edits[i].Line;
            if (lineEnd == '\r' && !edits[i].Line.empty() && edits[i].Line.back() == '\r')
                diff += '\n';
            else if (edits[i].Line.empty() || edits[i].Line.back() != '\n')
                diff += "\n\\ No newline at end of file\n";
        }
        lineA += countA;
        lineB += countB;
        at = end;
    }
    return diff;
}
