#include "compose/html/tests/headelements.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <utility>

namespace {

struct Span {
    std::size_t Start;
    std::size_t End;
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c < 0x80 ? static_cast<char>(std::tolower(c)) : c; });
    return text;
}

bool Take(std::string_view& text, std::string_view part)
{
    if (text.substr(0, part.size()) != part)
        return false;
    text.remove_prefix(part.size());
    return true;
}

bool TakeLast(std::string_view& text, std::string_view part)
{
    if (text.size() < part.size() || text.substr(text.size() - part.size()) != part)
        return false;
    text.remove_suffix(part.size());
    return true;
}

// The composer's redirect script, with any URL (no quote or line break in
// it) and milliseconds (a number), any line end (CR LF, LF, CR):
//   LINE END setTimeout("location.href=('URL')", "MILLISECONDS"); LINE END
bool IsRedirectScriptText(std::string_view text)
{
    if (!Take(text, "\r\n") && !Take(text, "\n") && !Take(text, "\r"))
        return false;
    if (!TakeLast(text, "\r\n") && !TakeLast(text, "\n") && !TakeLast(text, "\r"))
        return false;
    if (!Take(text, "setTimeout(\"location.href=('") || !TakeLast(text, "\");"))
        return false;
    const std::size_t quote = text.find_first_of("\"\r\n");
    if (quote == std::string_view::npos || text[quote] != '"')
        return false;
    text.remove_prefix(quote - std::min<std::size_t>(quote, 2));
    if (!Take(text, "')\", \""))
        return false;
    return !text.empty() && text.find_first_not_of("0123456789.eE+-") == std::string_view::npos;
}

std::string AttributeOf(const GumboElement& element, const char* name)
{
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
    return attribute ? attribute->value : "";
}

// A script's type, or its language without one, names JavaScript.
bool IsJavaScriptType(const GumboElement& element)
{
    static const std::set<std::string> types{
        "application/ecmascript", "application/javascript", "application/x-ecmascript", "application/x-javascript",
        "text/ecmascript",        "text/javascript",        "text/javascript1.0",       "text/javascript1.1",
        "text/javascript1.2",     "text/javascript1.3",     "text/javascript1.4",       "text/javascript1.5",
        "text/jscript",           "text/livescript",        "text/x-ecmascript",        "text/x-javascript"};
    std::string type;
    if (gumbo_get_attribute(&element.attributes, "type")) {
        type = Lower(AttributeOf(element, "type"));
        if (type.empty())
            return true;
        // Stripped of blanks, a type of blanks alone names no script.
        const std::size_t first = type.find_first_not_of(" \t\n\r\f");
        if (first == std::string::npos)
            return false;
        type = type.substr(first, type.find_last_not_of(" \t\n\r\f") - first + 1);
    } else if (!AttributeOf(element, "language").empty()) {
        type = "text/" + Lower(AttributeOf(element, "language"));
    }
    return type.empty() || types.count(type) > 0;
}

bool IsManagedElement(const GumboElement& element, std::string_view page)
{
    static const std::set<std::string> names{"revisit-after", "robots", "description", "keywords", "classification",
                                             "rating",        "author", "reply-to",    "copyright"};
    // Open Graph and X card properties, by property or by name.
    static const std::set<std::string> properties{
        "og:title",       "og:description",  "og:type",          "og:url",    "og:image",
        "og:image:width", "og:image:height", "og:image:alt",     "og:locale", "og:site_name",
        "twitter:card",   "twitter:site",    "twitter:image:alt"};
    switch (element.tag) {
    case GUMBO_TAG_TITLE:
        return true;
    case GUMBO_TAG_META:
        return names.count(Lower(AttributeOf(element, "name"))) > 0
            || properties.count(Lower(AttributeOf(element, "name"))) > 0
            || properties.count(Lower(AttributeOf(element, "property"))) > 0
            || Lower(AttributeOf(element, "http-equiv")) == "refresh";
    case GUMBO_TAG_LINK: {
        // rel is a list of tokens between HTML's blanks: here only this one.
        const std::string rel = Lower(AttributeOf(element, "rel"));
        const std::size_t first = rel.find_first_not_of(" \t\n\r\f");
        return first != std::string::npos
            && rel.substr(first, rel.find_last_not_of(" \t\n\r\f") + 1 - first) == "canonical";
    }
    case GUMBO_TAG_SCRIPT: {
        if (!IsJavaScriptType(element))
            return false;
        const std::size_t textStart = element.start_pos.offset + element.original_tag.length;
        return IsRedirectScriptText(page.substr(textStart, element.end_pos.offset - textStart));
    }
    default:
        return false;
    }
}

Span SpanOf(const GumboElement& element)
{
    const std::size_t start = element.start_pos.offset;
    if (element.original_end_tag.length > 0)
        return {start, element.end_pos.offset + element.original_end_tag.length};
    if (element.tag == GUMBO_TAG_META || element.tag == GUMBO_TAG_LINK)
        return {start, start + element.original_tag.length};
    return {start, element.end_pos.offset};
}

// Calls `visit` with each child of each head element of the parsed page, in
// order, until it returns true; whether one did.
template <typename Visit>
bool VisitHeadChildren(const GumboOutput& output, Visit visit)
{
    const GumboVector& top = output.root->v.element.children;
    for (unsigned int i = 0; i < top.length; ++i) {
        const auto* node = static_cast<const GumboNode*>(top.data[i]);
        if (node->type != GUMBO_NODE_ELEMENT || node->v.element.tag != GUMBO_TAG_HEAD)
            continue;
        const GumboVector& children = node->v.element.children;
        for (unsigned int j = 0; j < children.length; ++j)
            if (visit(*static_cast<const GumboNode*>(children.data[j])))
                return true;
    }
    return false;
}

// The first noscript element of the head whose content is more than blanks:
// the span of that content, up to its end tag; or nothing.
std::optional<Span> NoscriptContent(const GumboOutput& output, std::string_view page)
{
    // Lowered once, not for each noscript: a page of many costs its length
    // each time otherwise.
    const std::string lower = Lower(std::string(page));
    std::optional<Span> found;
    VisitHeadChildren(output, [&](const GumboNode& child) {
        if (child.type != GUMBO_NODE_ELEMENT || child.v.element.tag != GUMBO_TAG_NOSCRIPT)
            return false;
        const std::size_t start = child.v.element.start_pos.offset + child.v.element.original_tag.length;
        std::size_t end = lower.find("</noscript", start);
        while (end != std::string::npos && end + 10 < lower.size()
               && std::string_view(" \t\n\r\f/>").find(lower[end + 10]) == std::string_view::npos)
            end = lower.find("</noscript", end + 1);
        if (end == std::string::npos || end + 10 >= lower.size())
            return true; // unclosed: nothing
        if (page.substr(start, end - start).find_first_not_of(" \t\n\r\f") == std::string_view::npos)
            return false;
        found = Span{start, end};
        return true;
    });
    return found;
}

// Each element child of the head, as browsers with scripting on read it: the
// content of a noscript element is text up to its end tag. Gumbo reads it as
// markup, so the page it parses has that content blanked out. Whether the
// parser implied the head: the page has no <head> start tag of its own.
template <typename Visit>
bool ForEachHeadElement(std::string_view page, Visit visit)
{
    std::string reading(page);
    GumboOptions options = kGumboDefaultOptions;
    GumboOutput* output = gumbo_parse_with_options(&options, reading.data(), reading.size());
    while (const std::optional<Span> content = NoscriptContent(*output, reading)) {
        std::fill(reading.begin() + static_cast<std::ptrdiff_t>(content->Start),
                  reading.begin() + static_cast<std::ptrdiff_t>(content->End), ' ');
        gumbo_destroy_output(&options, output);
        output = gumbo_parse_with_options(&options, reading.data(), reading.size());
    }
    VisitHeadChildren(*output, [&](const GumboNode& child) {
        if (child.type == GUMBO_NODE_ELEMENT || child.type == GUMBO_NODE_TEMPLATE)
            visit(child.v.element);
        return false;
    });
    bool implied = false;
    const GumboVector& top = output->root->v.element.children;
    for (unsigned int i = 0; i < top.length; ++i) {
        const auto* node = static_cast<const GumboNode*>(top.data[i]);
        if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_HEAD)
            implied = (node->parse_flags & GUMBO_INSERTION_BY_PARSER) != 0;
    }
    gumbo_destroy_output(&options, output);
    return implied;
}

std::string MeaningOf(const GumboElement& element)
{
    std::string meaning = gumbo_normalized_tagname(element.tag);
    for (unsigned int i = 0; i < element.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        meaning.append(" ").append(attribute->name).append("=").append(attribute->value);
    }
    meaning += '|';
    for (unsigned int i = 0; i < element.children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(element.children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
            meaning += child->v.text.text;
    }
    meaning.erase(std::remove(meaning.begin(), meaning.end(), '\r'), meaning.end());
    return meaning;
}

bool Blank(std::string_view text)
{
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// Browsers read a page from after its UTF-8 byte order mark.
std::string_view WithoutByteOrderMark(std::string_view page)
{
    return page.substr(0, 3) == "\xEF\xBB\xBF" ? page.substr(3) : page;
}

} // namespace

HeadReading ReadHead(std::string_view wholePage)
{
    const std::string_view page = WithoutByteOrderMark(wholePage);
    HeadReading reading;
    reading.HeadImplied = ForEachHeadElement(page, [&](const GumboElement& element) {
        const Span span = SpanOf(element);
        const bool managed = IsManagedElement(element, page);
        reading.Children.push_back(
            {managed, std::string(page.substr(span.Start, span.End - span.Start)), MeaningOf(element)});
        if (managed)
            reading.ManagedSpans.emplace_back(span.Start, span.End);
    });
    reading.WithoutManaged = CutManaged(wholePage, reading, {});
    return reading;
}

namespace {

// Where spans of a text go: neighbours with only blanks between them are one
// cut, and a cut with only blanks around it on its line takes the line and
// its line end (CR LF, LF or CR).
std::vector<Span> CutsOf(std::string_view text, std::vector<Span> spans)
{
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.Start < b.Start; });
    std::vector<Span> cuts;
    for (const Span& span : spans) {
        if (!cuts.empty() && span.Start >= cuts.back().End
            && Blank(text.substr(cuts.back().End, span.Start - cuts.back().End)))
            cuts.back().End = span.End;
        else
            cuts.push_back(span);
    }
    for (Span& cut : cuts) {
        const std::size_t before = cut.Start == 0 ? std::string_view::npos : text.find_last_of("\r\n", cut.Start - 1);
        const std::size_t lineStart = before == std::string_view::npos ? 0 : before + 1;
        const std::size_t lineEnd = std::min(text.find_first_of("\r\n", cut.End), text.size());
        if (!Blank(text.substr(lineStart, cut.Start - lineStart)) || !Blank(text.substr(cut.End, lineEnd - cut.End)))
            continue;
        std::size_t afterLineEnd = lineEnd;
        if (text.substr(lineEnd, 2) == "\r\n")
            afterLineEnd += 2;
        else if (lineEnd < text.size())
            afterLineEnd += 1;
        cut = {lineStart, afterLineEnd};
    }
    return cuts;
}

// The text without the cuts, and where each of `kept` (spans outside every
// cut) stands in it.
std::string WithoutCuts(std::string_view text, const std::vector<Span>& cuts, std::vector<Span>& kept)
{
    std::string rest;
    std::size_t copied = 0;
    for (const Span& cut : cuts) {
        if (cut.Start > copied)
            rest.append(text.substr(copied, cut.Start - copied));
        copied = std::max(copied, cut.End);
    }
    if (copied < text.size())
        rest.append(text.substr(copied));
    for (Span& span : kept) {
        std::size_t removed = 0;
        for (const Span& cut : cuts)
            if (cut.End <= span.Start)
                removed += cut.End - cut.Start;
        span = {span.Start - removed, span.End - removed};
    }
    return rest;
}

} // namespace

std::string CutManaged(std::string_view wholePage, const HeadReading& reading, const std::vector<bool>& staying)
{
    const std::string_view page = WithoutByteOrderMark(wholePage);
    // What goes is cut first, as the merge cuts it; what stays is cut from
    // what is left, where taking the others away may have left it alone on
    // its line.
    std::vector<Span> going, stays;
    for (std::size_t index = 0; index < reading.ManagedSpans.size(); ++index) {
        const Span span{reading.ManagedSpans[index].first, reading.ManagedSpans[index].second};
        (index < staying.size() && staying[index] ? stays : going).push_back(span);
    }
    const std::string rest = WithoutCuts(page, CutsOf(page, going), stays);
    std::vector<Span> none;
    return std::string(wholePage.substr(0, wholePage.size() - page.size()))
        + WithoutCuts(rest, CutsOf(rest, stays), none);
}

std::vector<HeadChild> HeadElements(std::string_view page)
{
    return ReadHead(page).Children;
}

std::string CutManaged(std::string_view page)
{
    return ReadHead(page).WithoutManaged;
}
