#include "compose/sitemap/robotsrules.h"

#include "compose/html/htmltext.h"
#include "compose/sitemap/percentencoding.h"

#include <algorithm>
#include <optional>

namespace {

struct Line {
    std::string Key; // lower case
    std::string_view Value;
};

// A line's key and value, its comment left out; nothing for a line without
// a ":".
std::optional<Line> ReadLine(std::string_view line)
{
    line = line.substr(0, line.find('#'));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    return Line{AsciiLowered(TrimBlanks(line.substr(0, colon))), TrimBlanks(line.substr(colon + 1))};
}

// A path as it is compared with the rules: its percent-encoding normalised,
// and "*" and "$" written as a rule writes them to be matched as characters.
std::string ComparedPath(std::string_view path)
{
    std::string compared;
    for (const char c : NormalPercentEncoding(path)) {
        if (c == '*')
            compared += "%2A";
        else if (c == '$')
            compared += "%24";
        else
            compared += c;
    }
    return compared;
}

// Whether the pattern, "*" standing for any run of characters, matches the
// start of the text, or with `toEnd` all of it. The last "*" passed is
// tried again with one character more whenever what follows it fails: a
// pattern of "*" alone needs no more than that.
bool Matches(std::string_view pattern, bool toEnd, std::string_view text)
{
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::string_view::npos;
    std::size_t starText = 0;
    for (;;) {
        if (p == pattern.size()) {
            if (!toEnd || t == text.size())
                return true;
        } else if (pattern[p] == '*') {
            star = p++;
            starText = t;
            continue;
        } else if (t < text.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
            continue;
        }
        if (star == std::string_view::npos || starText == text.size())
            return false;
        p = star + 1;
        t = ++starText;
    }
}

} // namespace

RobotsRules::RobotsRules(std::string_view robotsTxt)
{
    if (robotsTxt.starts_with("\xEF\xBB\xBF"))
        robotsTxt.remove_prefix(3);
    bool inGroup = false;    // a user-agent line came
    bool groupRules = false; // and a rule after it
    bool forAny = false;     // the group names "*"
    while (!robotsTxt.empty()) {
        const std::size_t end = std::min(robotsTxt.find_first_of("\r\n"), robotsTxt.size());
        const std::optional<Line> line = ReadLine(robotsTxt.substr(0, end));
        robotsTxt.remove_prefix(end);
        if (robotsTxt.starts_with("\r\n"))
            robotsTxt.remove_prefix(2);
        else if (!robotsTxt.empty())
            robotsTxt.remove_prefix(1);
        if (!line)
            continue;
        if (line->Key == "user-agent") {
            if (!inGroup || groupRules)
                forAny = false;
            inGroup = true;
            groupRules = false;
            forAny = forAny || line->Value == "*";
        } else if (line->Key == "allow" || line->Key == "disallow") {
            // Rules before the first user-agent line are no group's.
            groupRules = true;
            if (!forAny || line->Value.empty())
                continue;
            Rule rule{line->Key == "allow", NormalPercentEncoding(line->Value), false, 0};
            rule.Length = rule.Pattern.size();
            if (rule.Pattern.back() == '$') {
                rule.Pattern.pop_back();
                rule.AnchoredAtEnd = true;
            }
            // A "$" before the end is a character to match.
            std::string pattern;
            for (const char c : rule.Pattern)
                pattern += c == '$' ? std::string("%24") : std::string(1, c);
            rule.Pattern = std::move(pattern);
            m_rules.push_back(std::move(rule));
        }
    }
}

bool RobotsRules::allows(std::string_view path) const
{
    const std::string compared = ComparedPath(path);
    const Rule* winner = nullptr;
    for (const Rule& rule : m_rules) {
        if (!Matches(rule.Pattern, rule.AnchoredAtEnd, compared))
            continue;
        if (!winner || rule.Length > winner->Length || (rule.Length == winner->Length && rule.Allow))
            winner = &rule;
    }
    return !winner || winner->Allow;
}
