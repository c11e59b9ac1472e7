#include "compose/html/managedtags.h"

#include "compose/html/htmltext.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace {

using namespace std::string_view_literals;

// The meta names that the composer writes.
constexpr std::array ManagedMetaNames{"revisit-after"sv, "robots"sv, "description"sv, "keywords"sv, "classification"sv,
                                      "rating"sv,        "author"sv, "reply-to"sv,    "copyright"sv};

// The Open Graph and X card properties that metatag-compose writes, found by
// a meta element's property or name (sites use either).
constexpr std::array ManagedSocialProperties{"og:title"sv,
                                             "og:description"sv,
                                             "og:type"sv,
                                             "og:url"sv,
                                             "og:image"sv,
                                             "og:image:width"sv,
                                             "og:image:height"sv,
                                             "og:image:alt"sv,
                                             "og:site_name"sv,
                                             "og:locale"sv,
                                             "og:locale:alternate"sv,
                                             "twitter:card"sv,
                                             "twitter:site"sv,
                                             "twitter:image:alt"sv};

constexpr std::string_view ScriptOpening = "setTimeout(\"location.href=('";
constexpr std::string_view ScriptMiddle = "')\", \"";
constexpr std::string_view ScriptClosing = "\");";

// Whether a script element holds JavaScript, as browsers decide it from its
// type, or without one from its language; a data block or a module does not.
bool IsJavaScript(const GumboNode* script)
{
    constexpr std::array types{"application/ecmascript"sv,
                               "application/javascript"sv,
                               "application/x-ecmascript"sv,
                               "application/x-javascript"sv,
                               "text/ecmascript"sv,
                               "text/javascript"sv,
                               "text/javascript1.0"sv,
                               "text/javascript1.1"sv,
                               "text/javascript1.2"sv,
                               "text/javascript1.3"sv,
                               "text/javascript1.4"sv,
                               "text/javascript1.5"sv,
                               "text/jscript"sv,
                               "text/livescript"sv,
                               "text/x-ecmascript"sv,
                               "text/x-javascript"sv};
    // An empty type, or no type and an empty language or none, is
    // JavaScript; otherwise the type stripped of blanks (so one of blanks
    // alone names a data block), or "text/" and the language, names it.
    const char* given = Attribute(script, "type");
    const char* language = Attribute(script, "language");
    if ((given && !*given) || (!given && (!language || !*language)))
        return true;
    const std::string type = given ? std::string(TrimHtmlSpace(given)) : "text/" + std::string(language);
    return std::any_of(types.begin(), types.end(),
                       [&type](std::string_view javaScript) { return EqualsIgnoringAsciiCase(type, javaScript); });
}

// Whether a script element is the block's JSON-LD: a data block of type
// application/ld+json (blanks around it, any case) with the class
// metatag-compose among its classes. A page's other JSON-LD is its own.
bool IsComposedJsonLd(const GumboNode* script)
{
    const char* type = Attribute(script, "type");
    const char* classes = Attribute(script, "class");
    if (!type || !classes || !EqualsIgnoringAsciiCase(TrimHtmlSpace(type), "application/ld+json"))
        return false;
    constexpr std::string_view HtmlSpace = " \t\n\f\r";
    const std::string_view list = classes;
    for (std::size_t start = list.find_first_not_of(HtmlSpace); start != std::string_view::npos;) {
        const std::size_t end = std::min(list.find_first_of(HtmlSpace, start), list.size());
        if (list.substr(start, end - start) == "metatag-compose")
            return true;
        start = list.find_first_not_of(HtmlSpace, end);
    }
    return false;
}

// A script element's text as it stands in the source.
std::string_view ScriptText(const GumboNode* script, std::string_view source)
{
    const SourceElement where = WhereInSource(script);
    return source.substr(where.StartTagEnd, where.EndTagStart - where.StartTagEnd);
}

} // namespace

// The redirect script's text: line end, the setTimeout line, line end; either
// line end CR LF, LF or CR. Gives the setTimeout line, or nothing.
std::string_view RedirectScriptLine(std::string_view text)
{
    const auto dropLineEnd = [](std::string_view& line, bool atStart) {
        for (std::string_view end : {"\r\n"sv, "\n"sv, "\r"sv}) {
            if (atStart && line.substr(0, end.size()) == end) {
                line.remove_prefix(end.size());
                return true;
            }
            if (!atStart && line.size() >= end.size() && line.substr(line.size() - end.size()) == end) {
                line.remove_suffix(end.size());
                return true;
            }
        }
        return false;
    };
    std::string_view line = text;
    if (!dropLineEnd(line, true) || !dropLineEnd(line, false))
        return {};
    if (line.size() < ScriptOpening.size() + ScriptMiddle.size() + ScriptClosing.size()
        || line.substr(0, ScriptOpening.size()) != ScriptOpening
        || line.substr(line.size() - ScriptClosing.size()) != ScriptClosing)
        return {};
    // The URL holds no quote (the one after it ends it); the milliseconds
    // are a number.
    const std::string_view inner =
        line.substr(ScriptOpening.size(), line.size() - ScriptOpening.size() - ScriptClosing.size());
    const std::size_t quote = inner.find('"');
    if (quote == std::string_view::npos || quote < 2 || inner.substr(quote - 2, ScriptMiddle.size()) != ScriptMiddle)
        return {};
    const std::string_view url = inner.substr(0, quote - 2);
    const std::string_view milliseconds = inner.substr(quote - 2 + ScriptMiddle.size());
    if (url.find_first_of("\r\n") != std::string_view::npos || milliseconds.empty()
        || milliseconds.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
        return {};
    return line;
}

// The URL of a setTimeout line that RedirectScriptLine() gave: it ends
// before the first double quote, which no URL there holds.
std::string_view RedirectScriptUrl(std::string_view line)
{
    const std::string_view inner = line.substr(ScriptOpening.size());
    return inner.substr(0, inner.find('"') - ScriptMiddle.find('"'));
}

std::string_view RedirectScriptMilliseconds(std::string_view line)
{
    const std::size_t from = ScriptOpening.size() + RedirectScriptUrl(line).size() + ScriptMiddle.size();
    return line.substr(from, line.size() - from - ScriptClosing.size());
}

std::optional<std::string_view> ManagedKind(const GumboNode* node, std::string_view source)
{
    if (IsElement(node, GUMBO_TAG_TITLE))
        return "title"sv;
    if (IsElement(node, GUMBO_TAG_META)) {
        const auto oneOf = [](const char* value, const auto& managed) -> std::optional<std::string_view> {
            if (!value)
                return std::nullopt;
            const auto found = std::find_if(managed.begin(), managed.end(), [value](std::string_view one) {
                return EqualsIgnoringAsciiCase(value, one);
            });
            return found == managed.end() ? std::nullopt : std::optional(*found);
        };
        const char* name = Attribute(node, "name");
        if (const auto meta = oneOf(name, ManagedMetaNames))
            return meta;
        if (const auto social = oneOf(name, ManagedSocialProperties))
            return social;
        if (const auto social = oneOf(Attribute(node, "property"), ManagedSocialProperties))
            return social;
        const char* httpEquiv = Attribute(node, "http-equiv");
        if (httpEquiv && EqualsIgnoringAsciiCase(httpEquiv, "refresh"))
            return "refresh"sv;
        return std::nullopt;
    }
    if (IsElement(node, GUMBO_TAG_LINK)) {
        const char* rel = Attribute(node, "rel");
        if (rel && EqualsIgnoringAsciiCase(TrimHtmlSpace(rel), "canonical"))
            return "canonical"sv;
        // A language version: rel alternate with an hreflang. One without
        // (a feed, say) is the page's.
        if (rel && EqualsIgnoringAsciiCase(TrimHtmlSpace(rel), "alternate") && Attribute(node, "hreflang"))
            return "alternate"sv;
        return std::nullopt;
    }
    if (IsElement(node, GUMBO_TAG_SCRIPT) && IsJavaScript(node)
        && !RedirectScriptLine(ScriptText(node, source)).empty())
        return "redirect script"sv;
    if (IsElement(node, GUMBO_TAG_SCRIPT) && IsComposedJsonLd(node))
        return "json-ld"sv;
    return std::nullopt;
}

std::optional<std::string> ManagedValue(const GumboNode* node, std::string_view source)
{
    const auto attribute = [node](const char* name) -> std::optional<std::string> {
        const char* value = Attribute(node, name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    if (IsElement(node, GUMBO_TAG_TITLE)) {
        std::string text;
        for (const GumboNode* child : Children(node))
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
                text += child->v.text.text;
        return text;
    }
    if (IsElement(node, GUMBO_TAG_META))
        return attribute("content");
    if (IsElement(node, GUMBO_TAG_LINK) && Attribute(node, "hreflang")) {
        // A language version says its language and its URL; languages are
        // compared in any case.
        const std::optional<std::string> href = attribute("href");
        if (!href)
            return std::nullopt;
        return AsciiLowered(TrimHtmlSpace(Attribute(node, "hreflang"))) + " " + *href;
    }
    if (IsElement(node, GUMBO_TAG_LINK))
        return attribute("href");
    if (IsComposedJsonLd(node)) {
        std::string text;
        for (const GumboNode* child : Children(node))
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
                text += child->v.text.text;
        return text;
    }
    return std::string(RedirectScriptLine(ScriptText(node, source)));
}

bool IsManaged(const GumboNode* node, std::string_view source)
{
    return ManagedKind(node, source).has_value();
}

bool IsRedirectScript(const GumboNode* element, std::string_view source)
{
    return ManagedKind(element, source) == "redirect script";
}
