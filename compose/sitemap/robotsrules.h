// Which URLs of a site a robots.txt lets crawlers fetch, read as RFC 9309
// (the Robots Exclusion Protocol) says, for the crawlers that have no group
// of their own: the rules of the groups for "User-agent: *".
//
// The file is read line by line (a line ends at LF, CR LF or CR; a UTF-8 byte
// order mark before the first is no part of it); "#" starts a comment to the
// line's end, and a line is "key: value", blanks around either ignored, the
// key in any case. A group is one or more user-agent lines in a row (blank,
// comment and other lines between them do not break the row) and the allow
// and disallow rules after them, up to the next user-agent line that follows
// a rule. The groups that name "*" among their user-agents are taken
// together as one; every other group, and rules before the first user-agent
// line, are another crawler's. Sitemap lines and keys the protocol does not
// know belong to no group and end none. A rule with an empty value is no
// rule.
//
// A path matches a rule when the rule's value matches its start: "*" stands
// for any run of characters, and a "$" that ends the value for the path's end.
// The rule that matches with the most characters wins; of an allow and a
// disallow rule of equal length the allow rule; a path no rule matches is
// allowed, and so is every path of a robots.txt with no group for "*" or
// none at all. Both are compared with their percent-encoding normalised
// (NormalPercentEncoding): "%7Ea" matches "~a", "%2F" does not match "/", and
// a rule's "é" matches the path's "%C3%A9". A rule writes "*" and "$" to be
// matched as characters as "%2A" and "%24".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class RobotsRules {
public:
    // No rules: every path allowed, as without a robots.txt.
    RobotsRules() = default;

    // The rules for "*" of a robots.txt's bytes.
    explicit RobotsRules(std::string_view robotsTxt);

    // Whether a URL's path (with its query, if any), from the "/" after its
    // host on, may be fetched.
    bool allows(std::string_view path) const;

private:
    struct Rule {
        bool Allow;
        std::string Pattern; // normalised, "*" the wildcard, without the final "$"
        bool AnchoredAtEnd;
        std::size_t Length; // of the value as normalised, "*" and "$" counting one each
    };
    std::vector<Rule> m_rules;
};
