#include "compose/html/headmerge.h"

#include "compose/html/elementwriting.h"
#include "compose/html/headparse.h"
#include "compose/html/htmltext.h"
#include "compose/html/managedtags.h"
#include "compose/html/pageencoding.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

using namespace std::string_view_literals;

// Whether a merge of those kinds manages elements of this one.
bool Manages(const ManagedKinds& kinds, std::string_view kind)
{
    return kinds.empty() || std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Where the first byte of a sequence that is not UTF-8 stands, or npos.
std::size_t InvalidUtf8At(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        // Most of a page is ASCII, each byte a whole sequence.
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const Utf8Sequence sequence = Utf8SequenceAt(text, at);
        if (!sequence.Whole)
            return at;
        at += sequence.Length;
    }
    return std::string_view::npos;
}

// The encoding a meta element declares, if browsers know it.
std::optional<std::string_view> DeclaredEncoding(const GumboNode* meta)
{
    if (const char* charset = Attribute(meta, "charset"))
        return EncodingForLabel(charset);
    const char* httpEquiv = Attribute(meta, "http-equiv");
    const char* content = Attribute(meta, "content");
    if (httpEquiv && content && EqualsIgnoringAsciiCase(httpEquiv, "content-type"))
        return EncodingInContentType(content);
    return std::nullopt;
}

// Whether a meta element of the head, other than the managed ones, declares
// an encoding other than UTF-8. Browsers that find no declaration in a page's
// first bytes may still switch to that one as they parse the head. (Only the
// head's: it is the part of the page that is parsed whole, and the part a
// merge keeps in place, so that a page merged once is merged alike again.)
bool HeadDeclaresOtherThanUtf8(const GumboNode* head, std::string_view page)
{
    std::vector<const GumboNode*> pending{head};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        if (IsElement(node, GUMBO_TAG_META) && !IsManaged(node, page)) {
            const std::optional<std::string_view> encoding = DeclaredEncoding(node);
            if (encoding && *encoding != "UTF-8")
                return true;
        }
        const std::vector<const GumboNode*> children = Children(node);
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return false;
}

// How the block's elements are written into the page, so that browsers show
// every value exactly as given: as they are where browsers read the page as
// UTF-8, else in ASCII alone; and as XML into XHTML.
ElementWriting WritingFor(const PageEncoding& encoding, PageSyntax syntax, const GumboNode* head, std::string_view page)
{
    ElementWriting writing;
    writing.Encoding = encoding.Name;
    writing.Xml = syntax == PageSyntax::Xhtml;
    // A byte order mark outweighs any declaration, in browsers too.
    writing.AsciiOnly = encoding.Name != "UTF-8"
        || (syntax == PageSyntax::Html && encoding.Source != EncodingSource::ByteOrderMark
            && HeadDeclaresOtherThanUtf8(head, page));
    return writing;
}

// Lines end with CR LF, LF or CR alone, as HTML reads them.
bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// Where the line that `at` stands on starts.
std::size_t LineStart(std::string_view text, std::size_t at)
{
    const std::size_t end = at == 0 ? std::string_view::npos : text.find_last_of("\r\n", at - 1);
    return end == std::string_view::npos ? 0 : end + 1;
}

// Where the line that `at` stands on ends: its line end, or the end of the text.
std::size_t LineEnd(std::string_view text, std::size_t at)
{
    return std::min(text.find_first_of("\r\n", at), text.size());
}

// The line end found at `at`, or nothing.
std::string_view LineEndAt(std::string_view text, std::size_t at)
{
    if (text.substr(at, 2) == "\r\n")
        return "\r\n";
    if (at < text.size() && IsLineEnd(text[at]))
        return text.substr(at, 1);
    return {};
}

// The line end that ends right before `lineStart`, which starts a line
// other than the first.
std::string_view LineEndBefore(std::string_view text, std::size_t lineStart)
{
    return lineStart >= 2 && text.substr(lineStart - 2, 2) == "\r\n" ? text.substr(lineStart - 2, 2)
                                                                     : text.substr(lineStart - 1, 1);
}

// The first line end of a text, or nothing.
std::string_view FirstLineEnd(std::string_view text)
{
    const std::size_t end = text.find_first_of("\r\n");
    return end == std::string_view::npos ? std::string_view{} : LineEndAt(text, end);
}

std::string_view Indentation(std::string_view text, std::size_t lineStart)
{
    std::size_t end = lineStart;
    while (end < text.size() && IsBlank(text[end]))
        ++end;
    return text.substr(lineStart, end - lineStart);
}

// One of the block's elements, ready to go into a page.
struct BlockElement {
    ComposedElement Element;
    std::string_view Kind; // what it stands for (ManagedKind)
    std::optional<std::string> Value;
    std::string_view Script; // for the redirect script: its start tag, setTimeout line and end tag
    std::string_view ScriptLine;
    std::string_view ScriptEnd;

    // The element with the page's line ends: only the redirect script's
    // two change.
    ComposedElement withLineEnds(std::string_view lineEnd) const
    {
        if (ScriptLine.empty())
            return Element;
        ComposedElement element = Element;
        element.Text = std::string(lineEnd) + std::string(ScriptLine) + std::string(lineEnd);
        element.Source = std::string(Script) + element.Text + std::string(ScriptEnd);
        return element;
    }
};

// What a browser reads in one of the block's elements.
ComposedElement ReadElement(const GumboNode* node, std::string_view source)
{
    const GumboElement& element = node->v.element;
    ComposedElement read;
    read.Source = std::string(source);
    read.Name = gumbo_normalized_tagname(element.tag);
    for (unsigned int index = 0; index < element.attributes.length; ++index) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[index]);
        read.Attributes.push_back(
            {std::string(attribute->original_name.data, attribute->original_name.length), attribute->value});
    }
    read.Void = element.tag == GUMBO_TAG_META || element.tag == GUMBO_TAG_LINK;
    for (const GumboNode* child : Children(node))
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
            read.Text += child->v.text.text;
    return read;
}

// The start tags that the block holds (the composer's, and the social tags
// metatag-compose adds): the element, and the names of its attributes in
// their order.
struct ComposedStartTag {
    GumboTag Tag;
    std::string_view Attributes;
};
constexpr std::array ComposedStartTags{
    ComposedStartTag{GUMBO_TAG_TITLE, ""},
    ComposedStartTag{GUMBO_TAG_META, "name content"},
    ComposedStartTag{GUMBO_TAG_META, "http-equiv content"},
    ComposedStartTag{GUMBO_TAG_META, "property content"},
    ComposedStartTag{GUMBO_TAG_LINK, "rel href"},
    ComposedStartTag{GUMBO_TAG_LINK, "rel hreflang href"},
    ComposedStartTag{GUMBO_TAG_SCRIPT, "language"},
    ComposedStartTag{GUMBO_TAG_SCRIPT, "type class"},
};

// Whether an element's start tag reads as the composer writes it: its
// attributes, each as blanks, name="value", then ">". A value holding a
// quote ends early, and what follows in it becomes attributes of its own
// (or a repeated one, which the parser drops): the tag then reads
// otherwise.
bool StartTagAsWritten(const GumboElement& element)
{
    std::string names;
    for (unsigned int index = 0; index < element.attributes.length; ++index)
        names.append(index > 0 ? " " : "")
            .append(static_cast<const GumboAttribute*>(element.attributes.data[index])->name);
    if (std::none_of(ComposedStartTags.begin(), ComposedStartTags.end(), [&](const ComposedStartTag& composed) {
            return composed.Tag == element.tag && composed.Attributes == names;
        }))
        return false;
    const std::string_view tag(element.original_tag.data, element.original_tag.length);
    std::size_t at = tag.find_first_of(" \t\n\r\f/>");
    for (unsigned int index = 0; index < element.attributes.length; ++index) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[index]);
        const std::size_t name = static_cast<std::size_t>(attribute->original_name.data - tag.data());
        const std::size_t value = static_cast<std::size_t>(attribute->original_value.data - tag.data());
        const std::string_view quoted(attribute->original_value.data, attribute->original_value.length);
        if (at == std::string_view::npos || name <= at || !AllHtmlSpace(tag.substr(at, name - at))
            || tag.substr(name + attribute->original_name.length, value - name - attribute->original_name.length) != "="
            || quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
            return false;
        at = value + quoted.size();
    }
    return at != std::string_view::npos && tag.substr(at) == ">";
}

constexpr const char* BreaksMarkup =
    "a value breaks the HTML of the composed tags (a quote, \"<\" or a closing tag in it), so they are not put "
    "into pages";

// The block's managed elements, in its order. The block must be a head
// element holding those and blanks alone.
std::vector<BlockElement> ReadBlock(std::string_view block)
{
    if (DeepNestingAt(block) != std::string_view::npos)
        throw MergeRefused(BreaksMarkup);
    const ParseTree tree = ParseHtml(block);
    const GumboNode* head = ChildElement(tree->root, GUMBO_TAG_HEAD);
    if (!head || (head->parse_flags & GUMBO_INSERTION_BY_PARSER) != 0)
        throw MergeRefused("the composed tags have no head element (nothing entered), so no page is changed");
    const GumboElement& element = head->v.element;
    if (!AllHtmlSpace(block.substr(0, element.start_pos.offset)) || element.original_end_tag.length == 0
        || !AllHtmlSpace(block.substr(element.end_pos.offset + element.original_end_tag.length)))
        throw MergeRefused(BreaksMarkup);

    std::vector<BlockElement> elements;
    std::size_t covered = element.start_pos.offset + element.original_tag.length;
    for (const GumboNode* child : Children(head)) {
        if (child->type == GUMBO_NODE_WHITESPACE)
            continue;
        if (!IsManaged(child, block) || !StartTagAsWritten(child->v.element))
            throw MergeRefused(BreaksMarkup);
        const SourceElement where = WhereInSource(child);
        if (where.Start < covered || !AllHtmlSpace(block.substr(covered, where.Start - covered))
            || where.End > element.end_pos.offset)
            throw MergeRefused(BreaksMarkup);
        BlockElement taken;
        taken.Element = ReadElement(child, block.substr(where.Start, where.End - where.Start));
        taken.Kind = *ManagedKind(child, block);
        taken.Value = ManagedValue(child, block);
        if (where.Script && taken.Kind == "redirect script") {
            taken.Script = block.substr(where.Start, where.StartTagEnd - where.Start);
            taken.ScriptLine =
                RedirectScriptLine(block.substr(where.StartTagEnd, where.EndTagStart - where.StartTagEnd));
            taken.ScriptEnd = block.substr(where.EndTagStart, where.End - where.EndTagStart);
            if (taken.ScriptEnd.empty())
                throw MergeRefused(BreaksMarkup);
            // In the script's strings a ' or \ would end or escape the URL,
            // and a < may end the script or hide its end tag.
            if (RedirectScriptUrl(taken.ScriptLine).find_first_of("'\\<") != std::string_view::npos)
                throw MergeRefused("the redirect script's URL holds a ', \\ or <, which the script cannot carry as "
                                   "given: percent-encode them in the URL (%27, %5C, %3C)");
        }
        elements.push_back(taken);
        covered = where.End;
    }
    if (!AllHtmlSpace(block.substr(covered, element.end_pos.offset - covered)))
        throw MergeRefused(BreaksMarkup);
    return elements;
}

// An element of the head that has no end tag runs to the end of the page (a
// title, script or style) or swallows what follows in a browser (noscript):
// tags put after it would be its text, and taking it out would take the rest
// of the page with it.
void CheckClosed(const GumboNode* head)
{
    for (const GumboNode* child : Children(head)) {
        if (child->type != GUMBO_NODE_ELEMENT && child->type != GUMBO_NODE_TEMPLATE)
            continue;
        const GumboElement& element = child->v.element;
        const bool isVoid = element.tag == GUMBO_TAG_META || element.tag == GUMBO_TAG_LINK
            || element.tag == GUMBO_TAG_BASE || element.tag == GUMBO_TAG_BASEFONT || element.tag == GUMBO_TAG_BGSOUND;
        if (!isVoid && element.original_end_tag.length == 0)
            throw MergeRefused("the <" + std::string(gumbo_normalized_tagname(element.tag))
                               + "> in the page's head has no end tag: the rest of the page would be part of it");
    }
}

// What goes out of the page: a managed element, with its line when it stands
// alone on one.
struct Cut {
    std::size_t Start;
    std::size_t End;
};

// The text from `start` to `end`: alone with the line it stands on (blanks
// around it), the line goes with it. Only the blanks next to the text are
// looked at, so that many elements on one long line cost no more than on
// lines of their own.
Cut CutOf(std::string_view page, std::size_t start, std::size_t end)
{
    std::size_t lineStart = start;
    while (lineStart > 0 && IsBlank(page[lineStart - 1]))
        --lineStart;
    std::size_t lineEnd = end;
    while (lineEnd < page.size() && IsBlank(page[lineEnd]))
        ++lineEnd;
    if ((lineStart > 0 && !IsLineEnd(page[lineStart - 1])) || (lineEnd < page.size() && !IsLineEnd(page[lineEnd])))
        return {start, end};
    return {lineStart, lineEnd + LineEndAt(page, lineEnd).size()};
}

// What goes out of the page for its managed elements (in the page's order):
// elements with only blanks between them go as one, so that a line that
// holds nothing else goes whole.
std::vector<Cut> CutsOf(std::string_view page, const std::vector<SourceElement>& managed)
{
    std::vector<Cut> cuts;
    for (std::size_t first = 0; first < managed.size();) {
        std::size_t last = first;
        while (last + 1 < managed.size() && managed[last + 1].Start >= managed[last].End
               && AllBlank(page.substr(managed[last].End, managed[last + 1].Start - managed[last].End)))
            ++last;
        cuts.push_back(CutOf(page, managed[first].Start, managed[last].End));
        first = last + 1;
    }
    return cuts;
}

// The merged page, parsed again, must hold in its head the managed elements
// exactly where they were put, and no other: otherwise something of the
// page's (an unclosed comment, say) took them in, and a second run would not
// find them.
void CheckPlaced(std::string_view merged, const std::vector<Cut>& placed, const ManagedKinds& kinds)
{
    std::string reading;
    const ParseTree tree = ParseHead(merged, reading);
    const GumboNode* head = ChildElement(tree->root, GUMBO_TAG_HEAD);
    std::vector<Cut> found;
    if (head)
        for (const GumboNode* child : Children(head))
            if (const auto kind = ManagedKind(child, merged); kind && Manages(kinds, *kind)) {
                const SourceElement where = WhereInSource(child);
                found.push_back({where.Start, where.End});
            }
    const bool same = found.size() == placed.size()
        && std::equal(found.begin(), found.end(), placed.begin(),
                      [](const Cut& a, const Cut& b) { return a.Start == b.Start && a.End == b.End; });
    if (!same)
        throw MergeRefused("the tags would not stand in the page's head as put there (something of the page's, such "
                           "as an unclosed comment, takes them in)");
}

// The line (from 1) that `at` stands on.
std::size_t LineNumber(std::string_view text, std::size_t at)
{
    std::size_t line = 1;
    for (std::size_t next = 0; next < at; ++next)
        if (text[next] == '\n' || (text[next] == '\r' && text.substr(next + 1, 1) != "\n"))
            ++line;
    return line;
}

// Where the first <head> start tag after `from` stands (not in a comment),
// or npos.
std::size_t HeadStartTagAfter(std::string_view page, std::size_t from)
{
    for (std::size_t at = FindIgnoringAsciiCase(page, "<head", from); at != std::string_view::npos;
         at = FindIgnoringAsciiCase(page, "<head", at + 1)) {
        const std::size_t after = at + 5;
        const bool tag = after < page.size() && (IsHtmlSpace(page[after]) || page[after] == '/' || page[after] == '>');
        const std::size_t comment = at < 4 ? std::string_view::npos : page.rfind("<!--", at - 4);
        const bool inComment = comment != std::string_view::npos
            && page.substr(comment + 2, at - comment - 2).find("-->") == std::string_view::npos;
        if (tag && !inComment)
            return at;
    }
    return std::string_view::npos;
}

// Refuses a page whose parse holds no head of its own start tag, saying why.
[[noreturn]] void RefuseWithoutHead(std::string_view page, const GumboOutput& output)
{
    // What began the head or the body: the first element the parser put in.
    const GumboNode* head = ChildElement(output.root, GUMBO_TAG_HEAD);
    const GumboNode* begun = head && !Children(head).empty() ? head : nullptr;
    for (const GumboNode* child : Children(output.root))
        if (!begun && (IsElement(child, GUMBO_TAG_BODY) || IsElement(child, GUMBO_TAG_FRAMESET)))
            begun = child;
    if (begun) {
        const std::size_t began = begun->v.element.start_pos.offset;
        if (const std::size_t tag = HeadStartTagAfter(page, began); tag != std::string_view::npos)
            throw MergeRefused("the <head> start tag on line " + std::to_string(LineNumber(page, tag))
                               + " comes too late, and browsers ignore it: the page's head or body already began "
                                 "on line "
                               + std::to_string(LineNumber(page, began)));
    }
    throw MergeRefused("the page has no <head> start tag");
}

// The page with <head> and </head> tags where browsers imply its head: the
// head begins before the first element that the parser put into it, or,
// with none, before what began the body, and ends after the last.
std::string WithImpliedHead(std::string_view page, const GumboNode* head)
{
    std::string_view lineEnd = FirstLineEnd(page);
    if (lineEnd.empty())
        lineEnd = "\n";
    std::vector<SourceElement> elements;
    for (const GumboNode* child : Children(head))
        if (child->type == GUMBO_NODE_ELEMENT)
            elements.push_back(WhereInSource(child));
    std::string withHead(page);
    if (elements.empty()) {
        const std::size_t at = std::min<std::size_t>(head->v.element.start_pos.offset, page.size());
        withHead.insert(at, "<head>" + std::string(lineEnd) + "</head>" + std::string(lineEnd));
        return withHead;
    }
    withHead.insert(elements.back().End, std::string(lineEnd) + "</head>");
    withHead.insert(elements.front().Start, "<head>" + std::string(lineEnd));
    return withHead;
}

// The merged page must be read in the encoding the page was read in: else
// its own text would change, and a second run would write the tags
// otherwise.
void CheckEncodingKept(const PageEncoding& before, const PageEncoding& after)
{
    if (after == before)
        return;
    if (before.Source == EncodingSource::Declaration && after.Source == EncodingSource::Fallback)
        throw MergeRefused("the tags would push the page's charset declaration beyond its first 1024 bytes, where "
                           "browsers look for it: put the declaration first in the page's head");
    throw MergeRefused("the tags would change the encoding that browsers read the page in, from "
                       + std::string(before.Name) + " to " + std::string(after.Name));
}

// A managed element of the page: what it stands for and says, and where it
// stands.
struct PageElement : ManagedElement {
    SourceElement Where;
};

// What an element of a page that browsers do not read as UTF-8 says: its
// bytes decoded, then read. (The parser takes every page's bytes for UTF-8,
// which only ASCII reads alike in.)
std::optional<std::string> DecodedValue(std::string_view element, std::string_view encoding)
{
    const std::string source = "<head>" + DecodeToUtf8(element, encoding);
    const ParseTree tree = ParseHtml(source);
    const GumboNode* head = ChildElement(tree->root, GUMBO_TAG_HEAD);
    for (const GumboNode* child : head ? Children(head) : std::vector<const GumboNode*>{})
        if (child->type == GUMBO_NODE_ELEMENT)
            return ManagedValue(child, source);
    return std::nullopt;
}

// The managed elements of the page's head, in the page's order.
std::vector<PageElement> ManagedElementsOf(const GumboNode* head, std::string_view body, const PageEncoding& encoding,
                                           const ManagedKinds& kinds)
{
    std::vector<PageElement> managed;
    for (const GumboNode* child : Children(head)) {
        const std::optional<std::string_view> kind = ManagedKind(child, body);
        if (!kind || !Manages(kinds, *kind))
            continue;
        PageElement element{{*kind, ManagedValue(child, body)}, WhereInSource(child)};
        const std::string_view source = body.substr(element.Where.Start, element.Where.End - element.Where.Start);
        if (encoding.Name != "UTF-8" && !IsAscii(source))
            element.Value = DecodedValue(source, encoding.Name);
        managed.push_back(std::move(element));
    }
    std::sort(managed.begin(), managed.end(),
              [](const PageElement& a, const PageElement& b) { return a.Where.Start < b.Where.Start; });
    return managed;
}

// Which of the page's managed elements each of the block's stands for: the
// first of the same kind.
struct Matching {
    std::vector<std::optional<std::size_t>> PageOf; // for each of the block's elements
    std::vector<bool> Matched;                      // for each of the page's
    bool Unchanged = false;                         // each the other's, saying the same: the page stays as it is
};

template <typename Element> // a ManagedElement, or a PageElement
Matching Match(const std::vector<BlockElement>& elements, const std::vector<Element>& managed)
{
    Matching matching;
    matching.PageOf.resize(elements.size());
    matching.Matched.resize(managed.size());
    bool same = elements.size() == managed.size();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        for (std::size_t j = 0; j < managed.size(); ++j) {
            if (!matching.Matched[j] && managed[j].Kind == elements[i].Kind) {
                matching.PageOf[i] = j;
                matching.Matched[j] = true;
                break;
            }
        }
        same = same && matching.PageOf[i] && managed[*matching.PageOf[i]].Value == elements[i].Value;
    }
    matching.Unchanged = same;
    return matching;
}

// The line end to write the block's elements with: the one that ends the
// line of the page's first managed element, else the page's first, else
// the block's.
std::string_view LineEndNear(std::string_view body, const std::vector<PageElement>& managed,
                             std::string_view blockLineEnd)
{
    std::string_view lineEnd;
    if (!managed.empty())
        lineEnd = LineEndAt(body, LineEnd(body, managed.front().Where.End));
    if (lineEnd.empty())
        lineEnd = FirstLineEnd(body);
    return lineEnd.empty() ? blockLineEnd : lineEnd;
}

// The last of the page's managed elements that stays (as it was, or with
// the block's value): the elements that come go after it.
SourceElement LastStaying(const std::vector<PageElement>& managed, const Matching& matching)
{
    SourceElement last;
    for (std::size_t j = 0; j < managed.size(); ++j)
        if (matching.Matched[j])
            last = managed[j].Where;
    return last;
}

// The first meta element of the head that declares an encoding browsers
// know, or nullptr.
const GumboNode* DeclaringMeta(const GumboNode* head)
{
    for (const GumboNode* child : Children(head))
        if (IsElement(child, GUMBO_TAG_META) && DeclaredEncoding(child))
            return child;
    return nullptr;
}

// One change to the page: the bytes from Start to End replaced by Text,
// which holds the managed elements at `Placed` (from its start).
struct Edit {
    std::size_t Start;
    std::size_t End;
    std::string Text;
    std::vector<Cut> Placed;
};

// The page with only what changes written: each of the page's managed
// elements that the block has stays where it stands, its bytes as they are
// when it says what the block's says and the block's otherwise; the others
// go, each with its line when it stands alone on one; the block's elements
// that the page lacks go in after `anchor`, in the block's order, on lines of
// their own, indented and ended like its line. `placed` gets where the
// managed elements stand in the result.
std::string WithEdits(std::string_view body, const std::vector<BlockElement>& elements,
                      const std::vector<PageElement>& managed, const Matching& matching,
                      const std::vector<std::string>& written, const SourceElement& anchor,
                      std::string_view blockLineEnd, std::vector<Cut>& placed)
{
    std::vector<Edit> edits;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!matching.PageOf[i])
            continue;
        const PageElement& old = managed[*matching.PageOf[i]];
        const std::size_t length = old.Where.End - old.Where.Start;
        std::string text =
            old.Value == elements[i].Value ? std::string(body.substr(old.Where.Start, length)) : written[i];
        const std::size_t size = text.size();
        edits.push_back({old.Where.Start, old.Where.End, std::move(text), {{0, size}}});
    }
    std::vector<SourceElement> going;
    const auto cutGoing = [&] {
        for (const Cut& cut : CutsOf(body, going))
            edits.push_back({cut.Start, cut.End, {}, {}});
        going.clear();
    };
    for (std::size_t j = 0; j < managed.size(); ++j) {
        if (matching.Matched[j])
            cutGoing();
        else
            going.push_back(managed[j].Where);
    }
    cutGoing();

    // The page with what stays and without what goes; where the anchor
    // and the staying elements stand in it.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.Start < b.Start; });
    std::string rest;
    rest.reserve(body.size() + 64 * elements.size() + 256);
    std::size_t copied = 0;
    std::optional<Cut> anchorInRest;
    // The anchor, where it stands in a stretch copied as it is.
    const auto locateCopied = [&](std::size_t until) {
        if (!anchorInRest && anchor.Start >= copied && anchor.End <= until)
            anchorInRest = Cut{anchor.Start - copied + rest.size(), anchor.End - copied + rest.size()};
    };
    for (const Edit& edit : edits) {
        if (edit.Start > copied) {
            locateCopied(edit.Start);
            rest.append(body.substr(copied, edit.Start - copied));
        }
        if (edit.Start == anchor.Start && edit.End == anchor.End)
            anchorInRest = Cut{rest.size(), rest.size() + edit.Text.size()};
        for (const Cut& at : edit.Placed)
            placed.push_back({rest.size() + at.Start, rest.size() + at.End});
        rest.append(edit.Text);
        copied = std::max(copied, edit.End);
    }
    locateCopied(body.size());
    rest.append(body.substr(std::min(copied, body.size())));
    if (!anchorInRest)
        throw MergeRefused("the tags would not stand in the page's head as put there");

    // The elements that come: on lines of their own after the anchor's line
    // where it stands alone on one, else right after it.
    const std::string_view text = rest;
    const Cut after = *anchorInRest;
    const std::size_t lineStart = LineStart(text, after.Start);
    const std::size_t lineEnd = LineEnd(text, after.End);
    const std::string_view indentation = Indentation(text, lineStart);
    std::string_view ending = LineEndAt(text, lineEnd);
    if (ending.empty())
        ending = FirstLineEnd(text);
    if (ending.empty())
        ending = blockLineEnd;
    const bool alone = AllBlank(text.substr(lineStart, after.Start - lineStart))
        && AllBlank(text.substr(after.End, lineEnd - after.End));
    const bool endsThePage = lineEnd == text.size();
    const std::size_t at = alone ? lineEnd + (endsThePage ? 0 : ending.size()) : after.End;
    std::string coming;
    // The page's last line has no line end to go after: it gets one, and
    // its blanks stay on it.
    if (alone && endsThePage)
        coming.append(ending);
    std::vector<Cut> comingPlaced;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (matching.PageOf[i])
            continue;
        if (!alone)
            coming.append(ending);
        coming.append(indentation);
        comingPlaced.push_back({at + coming.size(), at + coming.size() + written[i].size()});
        coming.append(written[i]);
        if (alone)
            coming.append(ending);
    }
    if (comingPlaced.empty())
        return rest;
    // What follows on the anchor's line goes on a line of its own, as does
    // the end of a page that ends there.
    if (!alone && lineEnd > after.End)
        coming.append(ending).append(indentation);
    else if (!alone && endsThePage)
        coming.append(ending);
    for (Cut& element : placed)
        if (element.Start >= at) {
            element.Start += coming.size();
            element.End += coming.size();
        }
    placed.insert(placed.end(), comingPlaced.begin(), comingPlaced.end());
    std::sort(placed.begin(), placed.end(), [](const Cut& a, const Cut& b) { return a.Start < b.Start; });
    std::string merged(text.substr(0, at));
    merged.append(coming).append(text.substr(at));
    return merged;
}

// Where the block goes as one run, when nothing of the page's stays: where
// the page's first managed element stood, or else right before the head's
// end; indented like that element, or like the line before the head's end;
// with the page's own line end (that of the line before, or else the first
// in the page, or else the block's).
struct RunPlace {
    std::string Rest; // the page without its managed elements
    std::size_t At = 0;
    std::size_t LineStart = 0;
    std::size_t LineEndAt = 0;
    bool AtLineStart = false;
    std::string Indentation;
    std::string LineEnd;
};

RunPlace RunPlaceOf(std::string_view body, const GumboNode* head, const std::vector<PageElement>& managed,
                    std::string_view blockLineEnd)
{
    std::vector<SourceElement> where;
    where.reserve(managed.size());
    for (const PageElement& element : managed)
        where.push_back(element.Where);
    const std::vector<Cut> cuts = CutsOf(body, where);
    RunPlace run;
    run.Rest.reserve(body.size());
    std::size_t copied = 0;
    for (const Cut& cut : cuts) {
        if (cut.Start > copied)
            run.Rest.append(body.substr(copied, cut.Start - copied));
        copied = std::max(copied, cut.End);
    }
    run.Rest.append(body.substr(std::min(copied, body.size())));

    if (!cuts.empty()) {
        run.At = cuts.front().Start;
        run.Indentation = Indentation(body, LineStart(body, where.front().Start));
    } else {
        run.At = head->v.element.end_pos.offset;
    }
    const std::string_view text = run.Rest;
    run.LineStart = LineStart(text, run.At);
    run.AtLineStart = AllBlank(text.substr(run.LineStart, run.At - run.LineStart));
    if (cuts.empty()) {
        run.Indentation = run.AtLineStart && run.LineStart > 0
            ? Indentation(text, LineStart(text, run.LineStart - LineEndBefore(text, run.LineStart).size()))
            : Indentation(text, run.LineStart);
    }
    run.LineEndAt = LineEnd(text, run.At);
    std::string_view lineEnd;
    if (run.AtLineStart && run.LineStart > 0)
        lineEnd = LineEndBefore(text, run.LineStart);
    else if (!run.AtLineStart)
        lineEnd = LineEndAt(text, run.LineEndAt);
    if (lineEnd.empty())
        lineEnd = FirstLineEnd(text);
    if (lineEnd.empty())
        lineEnd = blockLineEnd;
    run.LineEnd = lineEnd;
    return run;
}

// The page with the run, each element on its own line; `placed` gets where
// each of them went.
std::string WithRun(const RunPlace& run, const std::vector<std::string>& written, std::vector<Cut>& placed)
{
    const std::string_view text = run.Rest;
    std::string merged;
    merged.reserve(text.size() + 64 * written.size() + 256);
    const auto place = [&merged, &placed](const std::string& element) {
        placed.push_back({merged.size(), merged.size() + element.size()});
        merged.append(element);
    };
    if (written.empty()) {
        merged.append(text);
    } else if (run.AtLineStart) {
        merged.append(text.substr(0, run.LineStart));
        for (const std::string& element : written) {
            merged.append(run.Indentation);
            place(element);
            merged.append(run.LineEnd);
        }
        merged.append(text.substr(run.LineStart));
    } else {
        merged.append(text.substr(0, run.At));
        for (const std::string& element : written) {
            merged.append(run.LineEnd).append(run.Indentation);
            place(element);
        }
        if (run.LineEndAt > run.At)
            merged.append(run.LineEnd).append(run.Indentation);
        else if (run.LineEndAt == text.size())
            // The run's last line ends as the others do, at the end of the
            // page too.
            merged.append(run.LineEnd);
        merged.append(text.substr(run.At));
    }
    return merged;
}

// The block's managed elements of those kinds, in its order.
std::vector<BlockElement> ReadManagedBlock(std::string_view block, const ManagedKinds& kinds)
{
    if (InvalidUtf8At(block) != std::string_view::npos)
        throw MergeRefused("the composed tags are not UTF-8");
    std::vector<BlockElement> elements = ReadBlock(block);
    std::erase_if(elements, [&kinds](const BlockElement& element) { return !Manages(kinds, element.Kind); });
    return elements;
}

PageEncoding SniffPage(std::string_view page, PageSyntax syntax)
{
    return syntax == PageSyntax::Xhtml ? SniffXhtmlEncoding(page) : SniffHtmlEncoding(page);
}

// A page read as far as its head: its encoding, its byte order mark and
// what follows it, and the parse of that.
struct PageRead {
    PageEncoding Encoding;
    std::string_view Mark;
    std::string_view Body;
    std::string Reading; // what the tree was parsed from
    ParseTree Tree;
    const GumboNode* Head; // as the parser has it: of the page's own start tag, or put in by the parser, or nullptr

    bool HasHeadStartTag() const { return Head && (Head->parse_flags & GUMBO_INSERTION_BY_PARSER) == 0; }
};

PageRead ReadPage(std::string_view page, PageSyntax syntax)
{
    const PageEncoding encoding = SniffPage(page, syntax);
    if (!IsAsciiCompatible(encoding.Name))
        throw MergeRefused("the page is in " + std::string(encoding.Name)
                           + ", which does not write ASCII as ASCII: only pages in UTF-8 or an encoding such as "
                             "windows-1252 are changed");
    const std::string_view mark = page.substr(0, encoding.ByteOrderMarkLength);
    const std::string_view body = page.substr(mark.size());
    if (encoding.Name == "UTF-8")
        if (const std::size_t invalid = InvalidUtf8At(body); invalid != std::string_view::npos)
            throw MergeRefused("the page is not UTF-8 (byte " + std::to_string(invalid + mark.size() + 1) + ")");

    if (page.size() >= std::numeric_limits<unsigned int>::max())
        throw MergeRefused("the page is too large (4 GiB or more)");
    std::string reading;
    ParseTree tree = ParseHead(body, reading);
    const GumboNode* head = ChildElement(tree->root, GUMBO_TAG_HEAD);
    return {encoding, mark, body, std::move(reading), std::move(tree), head};
}

// A page without a <head> start tag with one where browsers imply its head;
// refused where its tag comes too late, or where the tag put in would not be
// read as one (in an unclosed comment): a merge with it would find a late
// tag.
std::string WithImpliedHeadOrRefused(const PageRead& read)
{
    if (!read.Head || HeadStartTagAfter(read.Body, 0) != std::string_view::npos)
        RefuseWithoutHead(read.Body, *read.Tree);
    std::string withHead = std::string(read.Mark) + WithImpliedHead(read.Body, read.Head);
    if (HeadStartTagAfter(withHead, read.Mark.size()) == std::string_view::npos)
        RefuseWithoutHead(read.Body, *read.Tree);
    return withHead;
}

} // namespace

std::optional<std::vector<ManagedElement>> ReadManagedElements(std::string_view page, PageSyntax syntax,
                                                               const std::function<void()>& checkpoint)
{
    const ParseCheckpoint inUse(checkpoint);
    const PageRead read = ReadPage(page, syntax);
    if (!read.HasHeadStartTag()) {
        // What MergeHead would refuse in the page with its head.
        ReadManagedElements(WithImpliedHeadOrRefused(read), syntax, checkpoint);
        return std::nullopt;
    }
    CheckClosed(read.Head);
    std::vector<ManagedElement> managed;
    for (PageElement& element : ManagedElementsOf(read.Head, read.Body, read.Encoding, {}))
        managed.push_back(std::move(element));
    return managed;
}

bool MergeLeavesAsIs(const std::vector<ManagedElement>& page, std::string_view block, const ManagedKinds& kinds)
{
    std::vector<ManagedElement> managed = page;
    std::erase_if(managed, [&kinds](const ManagedElement& element) { return !Manages(kinds, element.Kind); });
    return Match(ReadManagedBlock(block, kinds), managed).Unchanged;
}

namespace {

// Whether browsers guess the encoding of a page whose sniffed encoding is
// `encoding`: one of HTML syntax, with none declared, and bytes outside
// ASCII.
bool EncodingIsGuessed(std::string_view page, PageSyntax syntax, const PageEncoding& encoding)
{
    return syntax == PageSyntax::Html && encoding.Source == EncodingSource::Fallback && !IsAscii(page);
}

} // namespace

bool EncodingIsGuessed(std::string_view page, PageSyntax syntax)
{
    return EncodingIsGuessed(page, syntax, SniffPage(page, syntax));
}

PageSyntax SyntaxOfPageFile(std::string_view name)
{
    const std::string extension = AsciiLowered(std::filesystem::path(name).extension().string());
    return extension == ".xhtml" || extension == ".xht" ? PageSyntax::Xhtml : PageSyntax::Html;
}

std::string MergeHead(std::string_view page, std::string_view block, PageSyntax syntax,
                      const std::function<void()>& checkpoint, const ManagedKinds& kinds)
{
    const ParseCheckpoint inUse(checkpoint);

    const std::vector<BlockElement> elements = ReadManagedBlock(block, kinds);
    std::string_view blockLineEnd = FirstLineEnd(block);
    if (blockLineEnd.empty())
        blockLineEnd = "\r\n";

    const PageRead read = ReadPage(page, syntax);
    const PageEncoding& encoding = read.Encoding;
    const std::string_view mark = read.Mark;
    const std::string_view body = read.Body;
    const GumboNode* head = read.Head;
    if (!read.HasHeadStartTag()) {
        const std::string merged = MergeHead(WithImpliedHeadOrRefused(read), block, syntax, checkpoint, kinds);
        CheckEncodingKept(encoding, SniffPage(merged, syntax));
        return merged;
    }
    CheckClosed(head);
    const std::vector<PageElement> managed = ManagedElementsOf(head, body, encoding, kinds);
    const Matching matching = Match(elements, managed);
    if (matching.Unchanged)
        return std::string(page);
    // New tags may change the guess, and with it every character outside
    // ASCII, which only a declaration keeps as the author sees it.
    if (EncodingIsGuessed(page, syntax, encoding))
        throw MergeRefused("the page declares no encoding and has characters outside ASCII, which browsers read in "
                           "the encoding they guess from its text, and new tags can change the guess: declare the "
                           "encoding it is written in first in its head (<meta charset=\"windows-1252\">, say)");

    // The head as browsers with scripting off read it too: a charset meta in
    // a noscript is an element there, and may change the page's encoding.
    // (A page without a noscript reads alike either way.)
    ElementWriting writing = WritingFor(encoding, syntax, head, body);
    if (!writing.AsciiOnly && FindIgnoringAsciiCase(body, "<noscript", 0) != std::string_view::npos) {
        const ParseTree scriptingOff = ParseUpToBody(body);
        if (const GumboNode* other = ChildElement(scriptingOff->root, GUMBO_TAG_HEAD))
            writing = WritingFor(encoding, syntax, other, body);
    }
    std::vector<std::string> written;
    written.reserve(elements.size());
    std::string merged;
    std::vector<Cut> placed;
    if (std::none_of(matching.PageOf.begin(), matching.PageOf.end(), [](const auto& j) { return j.has_value(); })) {
        // Nothing of the page's stays: the block goes in as one run.
        const RunPlace run = RunPlaceOf(body, head, managed, blockLineEnd);
        for (const BlockElement& element : elements)
            written.push_back(WriteElement(element.withLineEnds(run.LineEnd), writing));
        merged = WithRun(run, written, placed);
    } else {
        for (const BlockElement& element : elements)
            written.push_back(WriteElement(element.withLineEnds(LineEndNear(body, managed, blockLineEnd)), writing));
        merged =
            WithEdits(body, elements, managed, matching, written, LastStaying(managed, matching), blockLineEnd, placed);
    }
    // New elements put before the page's charset declaration may push it
    // out of the first 1024 bytes, where browsers look for it: they go after
    // it then.
    merged.insert(0, mark);
    PageEncoding mergedEncoding = SniffPage(merged, syntax);
    if (encoding.Source == EncodingSource::Declaration && mergedEncoding != encoding)
        if (const GumboNode* declaration = DeclaringMeta(head)) {
            placed.clear();
            merged = std::string(mark)
                + WithEdits(body, elements, managed, matching, written, WhereInSource(declaration), blockLineEnd,
                            placed);
            mergedEncoding = SniffPage(merged, syntax);
        }
    CheckPlaced(std::string_view(merged).substr(mark.size()), placed, kinds);
    CheckEncodingKept(encoding, mergedEncoding);
    return merged;
}
