/*
 * Reduces a page to the words a reader would see, and hashes them together with the page's titles
 * and descriptions. ReaderText goes through the page once from left to right: it hands each
 * stretch of text to a CollapsedText, then judges the "<" that ended the stretch by the characters
 * after it and goes on behind that construct. CommentEnd, EndTagAt and TagEnd say where a
 * construct ends, and ContentOf whether an element's content is read on, dropped or taken as
 * written. PageDigest chains calls of Fnv1a64, so the order of its fields is part of the result.
 */
#include "compose/sitemap/pagetext.h"

#include "compose/html/headparse.h"

#include <algorithm>
#include <array>

namespace {

bool IsHtmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text being gathered, white space collapsed as it comes.
class CollapsedText {
public:
    // The space is only noted here; add() writes it before the next word. White space at the start
    // is dropped because m_text is still empty, and at the end because no word follows.
    void space() { m_space = !m_text.empty(); }

    // A word at a time: a page's text is mostly words.
    void add(std::string_view text)
    {
        std::size_t at = 0;
        while (at < text.size()) {
            if (IsHtmlSpace(text[at])) {
                space();
                ++at;
                continue;
            }
            std::size_t end = at + 1;
            while (end < text.size() && !IsHtmlSpace(text[end]))
                ++end;
            // Without a pending space the word joins the one before, so a word split over two
            // calls stays whole: "ca" and then "fe" give "cafe".
            if (m_space)
                m_text += ' ';
            m_space = false;
            m_text.append(text.substr(at, end - at));
            at = end;
        }
    }

    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
    bool m_space = false;
};

// Where the end tag of the element `name` (lower case) first stands from
// `from` on, in any case, or the end of the text.
std::size_t EndTagAt(std::string_view text, std::string_view name, std::size_t from)
{
    for (std::size_t at = text.find("</", from); at != std::string_view::npos; at = text.find("</", at + 2)) {
        const std::size_t after = at + 2 + name.size();
        // Later matches stand further right, so none of them has room for the name either.
        if (after > text.size())
            break;
        const std::string_view candidate = text.substr(at + 2, name.size());
        const bool sameName = std::equal(candidate.begin(), candidate.end(), name.begin(),
                                         [](char a, char b) { return AsciiLower(a) == b; });
        // The name must end here: with `name` "style", an end tag of "styles" is passed over.
        if (sameName && (after == text.size() || IsHtmlSpace(text[after]) || text[after] == '/' || text[after] == '>'))
            return at;
    }
    return text.size();
}

// Where a comment that starts at `at` ("<!--") ends, as HTML ends it.
std::size_t CommentEnd(std::string_view text, std::size_t at)
{
    // The caller has seen the four characters of the opening, so `body` is at most text.size() and
    // substr does not throw.
    const std::size_t body = at + 4;
    if (text.substr(body, 1) == ">")
        return body + 1;
    if (text.substr(body, 2) == "->")
        return body + 2;
    // Going on by one character lets pairs of dashes overlap: in "--->" the first pair is followed
    // by "-", the second by ">".
    for (std::size_t dashes = text.find("--", body); dashes != std::string_view::npos;
         dashes = text.find("--", dashes + 1)) {
        if (text.substr(dashes + 2, 1) == ">")
            return dashes + 3;
        if (text.substr(dashes + 2, 2) == "!>")
            return dashes + 4;
    }
    return text.size();
}

enum class Content {
    Markup,  // read on as markup
    Hidden,  // up to the end tag: nothing a reader sees
    Written, // up to the end tag: text as written
};

// The name must be in lower case already. A name in neither list is Markup, so the content of
// unknown elements is read.
Content ContentOf(std::string_view name)
{
    using namespace std::string_view_literals;
    constexpr std::array hidden{"script"sv, "style"sv,   "template"sv, "noscript"sv,
                                "iframe"sv, "noembed"sv, "noframes"sv, "title"sv};
    constexpr std::array written{"textarea"sv, "xmp"sv};
    if (std::find(hidden.begin(), hidden.end(), name) != hidden.end())
        return Content::Hidden;
    if (std::find(written.begin(), written.end(), name) != written.end())
        return Content::Written;
    return Content::Markup;
}

} // namespace

std::string ReaderText(std::string_view page, PageSyntax syntax)
{
    CollapsedText text;
    std::size_t at = 0;
    while (at < page.size()) {
        const std::size_t open = std::min(page.find('<', at), page.size());
        text.add(page.substr(at, open - at));
        at = open;
        if (at == page.size())
            break;
        const std::string_view rest = page.substr(at);
        // The order of the tests matters: comments and CDATA sections also begin with "<!", and
        // the general branch below would end them at their first ">". No space is noted for a
        // comment, so "a" and "b" on its two sides give "ab".
        if (rest.starts_with("<!--")) {
            at = CommentEnd(page, at);
        } else if (syntax == PageSyntax::Xhtml && rest.starts_with("<![CDATA[")) {
            const std::size_t end = std::min(page.find("]]>", at + 9), page.size());
            text.add(page.substr(at + 9, end - at - 9));
            at = std::min(end + 3, page.size());
        } else if (rest.starts_with("<!") || rest.starts_with("<?")) {
            // Without a ">", min picks the last character and the + 1 leads to the page's end. The
            // subtraction cannot wrap, since `at` is inside the page.
            at = std::min(page.find('>', at), page.size() - 1) + 1;
        } else if (rest.starts_with("</")) {
            // An end tag, or "</" and something else that HTML takes for a
            // comment up to the next ">".
            at = rest.size() > 2 && IsAsciiAlpha(rest[2]) ? TagEnd(page, at)
                                                          : std::min(page.find('>', at), page.size() - 1) + 1;
            text.space();
        } else if (rest.size() > 1 && IsAsciiAlpha(rest[1])) {
            std::size_t nameEnd = at + 1;
            while (nameEnd < page.size() && !IsHtmlSpace(page[nameEnd]) && page[nameEnd] != '/' && page[nameEnd] != '>')
                ++nameEnd;
            std::string name(page.substr(at + 1, nameEnd - at - 1));
            std::transform(name.begin(), name.end(), name.begin(), AsciiLower);
            const std::size_t tagEnd = TagEnd(page, nameEnd - 1);
            at = tagEnd;
            text.space();
            if (name == "plaintext") {
                text.add(page.substr(at));
                break;
            }
            // In XHTML "<script/>" is empty; in HTML its "/" means nothing.
            const bool selfClosing = tagEnd >= 2 && page.substr(tagEnd - 2, 2) == "/>";
            const Content content = ContentOf(name);
            if (content == Content::Markup || (syntax == PageSyntax::Xhtml && selfClosing))
                continue;
            // The end tag itself is left for the next round, which passes it and notes a space.
            // Without one the content runs to the page's end.
            const std::size_t end = EndTagAt(page, name, at);
            if (content == Content::Written)
                text.add(page.substr(at, end - at));
            at = end;
        } else {
            // A "<" that starts no tag is text.
            text.add("<");
            ++at;
        }
    }
    return text.take();
}

std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t hash)
{
    for (const char c : bytes) {
        // By way of unsigned char, since a negative char would be sign-extended and change the
        // upper 56 bits too.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3;
    }
    return hash;
}

std::uint64_t PageDigest(const PageSnippet& snippet, std::string_view readerText)
{
    // The length is given because a view made from the literal alone would stop at the NUL and be
    // empty.
    constexpr std::string_view end("\0", 1);
    std::uint64_t digest = Fnv1a64({});
    // The NULs keep fields apart: titles "a" and "b" feed other bytes than one title "ab", and a
    // title "a" other bytes than a description "a".
    for (const std::string& title : snippet.Titles)
        digest = Fnv1a64(end, Fnv1a64(title, digest));
    digest = Fnv1a64(end, digest);
    for (const std::string& description : snippet.Descriptions)
        digest = Fnv1a64(end, Fnv1a64(description, digest));
    digest = Fnv1a64(end, digest);
    return Fnv1a64(end, Fnv1a64(readerText, digest));
}
