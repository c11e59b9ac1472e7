/*
 * Gathers what a page's head says about the page to search engines and link previews, from its
 * titles and descriptions to its canonical links and structured data. ReadSnippet has
 * VisitParsedHead parse the page, takes the language from the root element, then goes once through
 * the head's direct children in document order. Metas are handed to ReadMeta and the other
 * elements are read in place, all into one PageSnippet. Element text and most meta values pass
 * through CollapsedWhitespace or are lowered first, so that they compare evenly.
 */
#include "compose/html/pagesnippet.h"

#include "compose/html/headparse.h"
#include "compose/html/htmltext.h"
#include "compose/html/managedtags.h"

#include <gumbo.h>

#include <algorithm>

namespace {

// An attribute's value, lowered for comparing, or "" when absent.
std::string LoweredAttribute(const GumboNode* element, const char* name)
{
    // An absent attribute and an empty one give the same result, which suits the callers here:
    // they compare with words that are not empty.
    const char* value = Attribute(element, name);
    return value ? AsciiLowered(value) : std::string();
}

// Whether a list of words, separated by spaces or commas, holds the word
// (lower case), ASCII case ignored.
bool HasToken(std::string_view value, std::string_view token)
{
    const std::string lowered = AsciiLowered(value);
    std::size_t at = 0;
    while (at < lowered.size()) {
        while (at < lowered.size() && (IsHtmlSpace(lowered[at]) || lowered[at] == ','))
            ++at;
        std::size_t end = at;
        while (end < lowered.size() && !IsHtmlSpace(lowered[end]) && lowered[end] != ',')
            ++end;
        // Whole words are compared: "nofollow, noindex" holds "noindex", but "noindexed" does not.
        // Separators at the end leave an empty word, which matches no real token.
        if (std::string_view(lowered).substr(at, end - at) == token)
            return true;
        at = end;
    }
    return false;
}

// Joins the element's own text nodes and does not go down into child elements. That is enough for
// title and script, whose content HTML parses as plain text. The node must be an element, since
// the union is read as one.
std::string TextOf(const GumboNode* element)
{
    std::string text;
    const GumboVector& children = element->v.element.children;
    for (unsigned int index = 0; index < children.length; ++index) {
        const auto* child = static_cast<const GumboNode*>(children.data[index]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
            text += child->v.text.text;
    }
    return text;
}

// Whether a script's type is JSON-LD's MIME type (parameters aside, any
// case).
bool IsJsonLd(const char* type)
{
    // A script without a type is ordinary JavaScript.
    if (!type)
        return false;
    // For "application/ld+json; charset=utf-8" this leaves the part before the semicolon. Without
    // a semicolon, find gives npos and substr keeps the whole type.
    const std::string_view essence = TrimHtmlSpace(std::string_view(type).substr(0, std::string_view(type).find(';')));
    return EqualsIgnoringAsciiCase(essence, "application/ld+json");
}

void ReadMeta(const GumboNode* meta, PageSnippet& snippet)
{
    // Null when the attribute is absent. It is checked or replaced by "" wherever it is used
    // below.
    const char* content = Attribute(meta, "content");
    const std::string name = LoweredAttribute(meta, "name");
    const std::string property = LoweredAttribute(meta, "property");
    // A description without content is still recorded, as an empty string, so the number of
    // entries is the number of description metas.
    if (name == "description")
        snippet.Descriptions.push_back(CollapsedWhitespace(content ? content : ""));
    else if (name == "robots" && content && (HasToken(content, "noindex") || HasToken(content, "none")))
        snippet.NoIndex = true;
    if (LoweredAttribute(meta, "http-equiv") == "refresh")
        snippet.Refresh = true;
    if (name == "viewport")
        snippet.Viewport = true;
    // The first value that is not empty wins, whether it came under name or under property. It is
    // lowered because it is a keyword; the image below keeps its case, since that can matter in an
    // address.
    if ((name == "twitter:card" || property == "twitter:card") && snippet.TwitterCard.empty())
        snippet.TwitterCard = AsciiLowered(TrimHtmlSpace(content ? content : ""));
    if ((name == "twitter:image" || property == "twitter:image") && snippet.TwitterImage.empty())
        snippet.TwitterImage = CollapsedWhitespace(content ? content : "");
    // rfind from position 0 can match only at the very start, so this tests for the prefix without
    // searching the rest.
    if (property.rfind("og:", 0) == 0) {
        // Set by any og: property, also one that is not read below or has no content.
        snippet.OpenGraph = true;
        const std::string value = CollapsedWhitespace(content ? content : "");
        if (property == "og:title")
            snippet.OpenGraphTitle = value;
        else if (property == "og:description")
            snippet.OpenGraphDescription = value;
        else if ((property == "og:image" || property == "og:image:url") && snippet.OpenGraphImage.empty())
            snippet.OpenGraphImage = value;
        else if (property == "og:url" && snippet.OpenGraphUrl.empty())
            snippet.OpenGraphUrl = value;
    }
}

} // namespace

std::string CollapsedWhitespace(std::string_view text)
{
    std::string collapsed;
    collapsed.reserve(text.size());
    bool space = false;
    for (char c : text) {
        if (IsHtmlSpace(c)) {
            // The space is only noted here and written before the next other character, so
            // whitespace at the end is never written. At the start `collapsed` is still empty and
            // nothing is noted: " a \n b " becomes "a b".
            space = !collapsed.empty();
            continue;
        }
        if (space)
            collapsed += ' ';
        space = false;
        collapsed += c;
    }
    return collapsed;
}

PageSnippet ReadSnippet(std::string_view page)
{
    PageSnippet snippet;
    // The callback fills the local snippet by reference, so it has to have run by the time
    // VisitParsedHead returns.
    VisitParsedHead(page, [&snippet](const ParsedHead& parsed) {
        const GumboNode* root = parsed.Tree.root;
        const GumboNode* head = nullptr;
        for (unsigned int index = 0; index < root->v.element.children.length && !head; ++index) {
            const auto* child = static_cast<const GumboNode*>(root->v.element.children.data[index]);
            if (IsElement(child, GUMBO_TAG_HEAD))
                head = child;
        }
        if (const char* lang = Attribute(root, "lang"))
            snippet.Lang = lang;
        else if (const char* xmlLang = Attribute(root, "xml:lang"))
            snippet.Lang = xmlLang;
        // Comes after the language is read, so a tree without a head still gives Lang.
        if (!head)
            return;
        const GumboVector& children = head->v.element.children;
        for (unsigned int index = 0; index < children.length; ++index) {
            const auto* child = static_cast<const GumboNode*>(children.data[index]);
            if (IsElement(child, GUMBO_TAG_TITLE))
                snippet.Titles.push_back(CollapsedWhitespace(TextOf(child)));
            else if (IsElement(child, GUMBO_TAG_META))
                ReadMeta(child, snippet);
            else if (IsElement(child, GUMBO_TAG_LINK)) {
                const char* rel = Attribute(child, "rel");
                const char* href = Attribute(child, "href");
                if (rel && href && HasToken(rel, "canonical")) {
                    snippet.Canonicals.emplace_back(href);
                    // All canonical links are kept in Canonicals; this one holds the first, and
                    // later ones do not change it.
                    if (!snippet.Canonical)
                        snippet.Canonical = std::string(href);
                }
                const char* hreflang = Attribute(child, "hreflang");
                // Not an else: rel is a list of words, so one link can be canonical and a language
                // alternate at once.
                if (rel && href && hreflang && HasToken(rel, "alternate"))
                    snippet.LanguageLinks.push_back({hreflang, href});
            } else if (IsRedirectScript(child, parsed.Source)) {
                // Tested before JSON-LD, so a script that counts as a redirect is not also read as
                // structured data.
                snippet.RedirectScript = true;
            } else if (IsElement(child, GUMBO_TAG_SCRIPT) && IsJsonLd(Attribute(child, "type"))) {
                // The text is kept as written, since collapsing whitespace could change strings
                // inside the JSON.
                snippet.StructuredData.push_back(TextOf(child));
            }
        }
    });
    return snippet;
}
