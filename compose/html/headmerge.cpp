#include "compose/html/headmerge.h"

#include "compose/html/elementwriting.h"
#include "compose/html/pageencoding.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace {

using namespace std::string_view_literals;

// The meta names that the composer writes.
constexpr std::array ManagedMetaNames{"revisit-after"sv, "robots"sv, "description"sv, "keywords"sv, "classification"sv,
                                      "rating"sv,        "author"sv, "reply-to"sv,    "copyright"sv};

// The Open Graph and X card properties that metatag-compose writes, found by
// a meta element's property or name (sites use either).
constexpr std::array ManagedSocialProperties{"og:title"sv,     "og:description"sv, "og:type"sv,          "og:url"sv,
                                             "og:image"sv,     "og:image:alt"sv,   "og:site_name"sv,     "og:locale"sv,
                                             "twitter:card"sv, "twitter:site"sv,   "twitter:image:alt"sv};

constexpr std::string_view ScriptOpening = "setTimeout(\"location.href=('";
constexpr std::string_view ScriptMiddle = "')\", \"";
constexpr std::string_view ScriptClosing = "\");";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// HTML's ASCII whitespace.
bool IsHtmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view TrimHtmlSpace(std::string_view text)
{
    while (!text.empty() && IsHtmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsHtmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool AllBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), IsBlank);
}

bool AllHtmlSpace(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), IsHtmlSpace);
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// Where the first byte of a sequence that is not UTF-8 stands, or npos.
std::size_t InvalidUtf8At(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Sequence sequence = Utf8SequenceAt(text, at);
        if (!sequence.Whole)
            return at;
        at += sequence.Length;
    }
    return std::string_view::npos;
}

// What the merge under way calls now and then while gumbo parses, set for
// the merge's length (a parse can take seconds on a page of megabytes).
thread_local const std::function<void()>* mergeCheckpoint = nullptr;

// How many of gumbo's allocations go between two calls of the checkpoint.
constexpr unsigned AllocationsPerCheckpoint = 1024;

// The memory of one parse. Every block gumbo takes comes from here and all
// of them go at once with the tree: gumbo's own gumbo_destroy_output()
// recurses over the tree, which a page nested deeply enough overflows the
// stack with. Gumbo does not check for a failed allocation, so running out
// of memory jumps straight back out of the parse, which then throws
// std::bad_alloc.
class ParseMemory {
public:
    ParseMemory() = default;
    ParseMemory(const ParseMemory&) = delete;
    ParseMemory& operator=(const ParseMemory&) = delete;
    ~ParseMemory()
    {
        while (m_newest) {
            Block* block = m_newest;
            m_newest = block->Older;
            std::free(block);
        }
    }

    // Parses with its own blocks; nullptr when memory ran out.
    GumboOutput* parse(std::string_view text)
    {
        GumboOptions options = kGumboDefaultOptions;
        options.allocator = &Allocate;
        options.deallocator = &Deallocate;
        options.userdata = this;
        // Nothing here has a destructor: the jump back (when memory runs out
        // or the checkpoint throws) skips only gumbo's own frames, which
        // hold nothing but blocks of this memory.
        if (setjmp(m_jumpOut) != 0)
            return nullptr;
        return gumbo_parse_with_options(&options, text.data(), text.size());
    }

    // Why parse() gave nothing: the checkpoint's exception, or none when
    // memory ran out.
    std::exception_ptr stopped() const { return m_stopped; }

private:
    struct alignas(std::max_align_t) Block {
        Block* Older;
        Block* Newer;
    };

    static void* Allocate(void* userdata, std::size_t size)
    {
        auto* memory = static_cast<ParseMemory*>(userdata);
        if (mergeCheckpoint && ++memory->m_allocations % AllocationsPerCheckpoint == 0) {
            try {
                (*mergeCheckpoint)();
            } catch (...) {
                memory->m_stopped = std::current_exception();
            }
            // Out of the handler first: jumping out of it would skip its end.
            if (memory->m_stopped)
                std::longjmp(memory->m_jumpOut, 1);
        }
        void* taken = size <= std::numeric_limits<std::size_t>::max() - sizeof(Block)
            ? std::malloc(sizeof(Block) + size)
            : nullptr;
        if (!taken)
            std::longjmp(memory->m_jumpOut, 1);
        Block* block = new (taken) Block{memory->m_newest, nullptr};
        if (memory->m_newest)
            memory->m_newest->Newer = block;
        memory->m_newest = block;
        return block + 1;
    }

    static void Deallocate(void* userdata, void* pointer)
    {
        if (!pointer)
            return;
        auto* memory = static_cast<ParseMemory*>(userdata);
        Block* block = static_cast<Block*>(pointer) - 1;
        if (block->Newer)
            block->Newer->Older = block->Older;
        else
            memory->m_newest = block->Older;
        if (block->Older)
            block->Older->Newer = block->Newer;
        std::free(block);
    }

    Block* m_newest = nullptr;
    unsigned m_allocations = 0;
    std::exception_ptr m_stopped;
    std::jmp_buf m_jumpOut;
};

// A parse tree with the memory it lives in.
class ParseTree {
public:
    explicit ParseTree(std::string_view text)
        : m_memory(std::make_unique<ParseMemory>())
        , m_output(m_memory->parse(text))
    {
        if (!m_output && m_memory->stopped())
            std::rethrow_exception(m_memory->stopped());
        if (!m_output)
            throw std::bad_alloc();
    }
    const GumboOutput& operator*() const { return *m_output; }
    const GumboOutput* operator->() const { return m_output; }

private:
    std::unique_ptr<ParseMemory> m_memory;
    const GumboOutput* m_output;
};

ParseTree ParseHtml(std::string_view text)
{
    // With the default options: gumbo reads some tags otherwise when it is
    // told to keep no parse errors (it drops attributes after a repeated one).
    return ParseTree(text);
}

std::vector<const GumboNode*> Children(const GumboNode* node)
{
    const GumboVector& children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    std::vector<const GumboNode*> nodes;
    nodes.reserve(children.length);
    for (unsigned int index = 0; index < children.length; ++index)
        nodes.push_back(static_cast<const GumboNode*>(children.data[index]));
    return nodes;
}

bool IsElement(const GumboNode* node, GumboTag tag)
{
    return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag
        && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

const GumboNode* ChildElement(const GumboNode* node, GumboTag tag)
{
    for (const GumboNode* child : Children(node))
        if (IsElement(child, tag))
            return child;
    return nullptr;
}

// An attribute's value, character references decoded, or nothing.
const char* Attribute(const GumboNode* element, const char* name)
{
    const GumboAttribute* attribute = gumbo_get_attribute(&element->v.element.attributes, name);
    return attribute ? attribute->value : nullptr;
}

// Where a node starts in the source.
std::size_t StartOf(const GumboNode* node)
{
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE ? node->v.element.start_pos.offset
                                                                                 : node->v.text.start_pos.offset;
}

// The head's children are settled once the parser has started the body (or
// a frameset) for a token of the page: nothing that follows can go into the
// head any more. A prefix of the page shows that when the token lies inside
// it, with room after it for the tokenizer's longest look-ahead (a character
// reference). A body that the end of the prefix started (an unfinished tag
// there ends the page for the parser) holds nothing from that token, and
// settles nothing.
bool HeadSettled(const GumboOutput& output, std::size_t parsedLength)
{
    constexpr std::size_t LookAhead = 64;
    for (const GumboNode* child : Children(output.root)) {
        if (!IsElement(child, GUMBO_TAG_BODY) && !IsElement(child, GUMBO_TAG_FRAMESET))
            continue;
        const GumboElement& element = child->v.element;
        const std::size_t start = element.start_pos.offset;
        if (element.original_tag.length > 0)
            return start + element.original_tag.length + LookAhead <= parsedLength;
        const std::vector<const GumboNode*> content = Children(child);
        return !content.empty() && StartOf(content.front()) == start && start + 1 + LookAhead <= parsedLength;
    }
    return false;
}

// How deep elements may nest in what the parser is given. Gumbo's time and
// memory grow with the square of the depth (each element walks the open
// elements, and each one closed without an end tag records a copy of them);
// 512 is far deeper than the head of any real page nests.
constexpr std::size_t MaxNesting = 512;

bool IsAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Where `needle` (lower case) first stands in `text` from `from` on, in any
// case, or npos.
std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view needle, std::size_t from)
{
    for (std::size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', at + 1))
        if (EqualsIgnoringAsciiCase(text.substr(at, needle.size()), needle))
            return at;
    return std::string_view::npos;
}

// Where the tag that starts at `at` ends (after its ">"), attribute values
// in quotes read whole; or the end of the text.
std::size_t TagEnd(std::string_view text, std::size_t at)
{
    bool valueNext = false;
    for (std::size_t next = at + 1; next < text.size(); ++next) {
        const char c = text[next];
        if (c == '>')
            return next + 1;
        if (valueNext && (c == '"' || c == '\'')) {
            const std::size_t close = text.find(c, next + 1);
            if (close == std::string_view::npos)
                return text.size();
            next = close;
            valueNext = false;
        } else if (c == '=') {
            valueNext = true;
        } else if (!IsHtmlSpace(c)) {
            valueNext = false;
        }
    }
    return text.size();
}

// Where the text first nests elements deeper than MaxNesting, or npos. The
// count is a quick one that errs on the deep side: no end tag is implied,
// an end tag closes its element only where no element of a scope's bounds
// stands between, and the content of script, style and the other raw text
// elements is skipped to their end tag.
std::size_t DeepNestingAt(std::string_view text)
{
    constexpr std::array voidElements{"area"sv,  "base"sv,   "basefont"sv, "bgsound"sv, "br"sv,
                                      "col"sv,   "embed"sv,  "frame"sv,    "hr"sv,      "image"sv,
                                      "img"sv,   "input"sv,  "keygen"sv,   "link"sv,    "meta"sv,
                                      "param"sv, "source"sv, "track"sv,    "wbr"sv,     "menuitem"sv};
    constexpr std::array rawTextElements{"script"sv, "style"sv,   "title"sv,    "textarea"sv, "xmp"sv,
                                         "iframe"sv, "noembed"sv, "noframes"sv, "noscript"sv, "plaintext"sv};
    // Of every kind of scope, so that an end tag closes no more than it
    // does in a parser.
    constexpr std::array scopeBounds{
        "applet"sv, "button"sv, "caption"sv, "foreignobject"sv, "html"sv, "marquee"sv,  "math"sv, "object"sv,
        "ol"sv,     "select"sv, "svg"sv,     "table"sv,         "td"sv,   "template"sv, "th"sv,   "ul"sv};
    const auto isOneOf = [](std::string_view name, const auto& names) {
        return std::any_of(names.begin(), names.end(),
                           [name](std::string_view known) { return EqualsIgnoringAsciiCase(name, known); });
    };
    std::vector<std::string_view> open;
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::size_t tagStart = at;
        if (text.substr(at, 4) == "<!--") {
            const std::size_t close = text.find("-->", at + 2);
            at = close == std::string_view::npos ? text.size() : close + 3;
            continue;
        }
        const bool endTag = text.substr(at, 2) == "</";
        const std::size_t nameStart = at + (endTag ? 2 : 1);
        if (nameStart >= text.size() || !IsAsciiAlpha(text[nameStart])) {
            // "<!" and "<?" open a comment that the next ">" ends.
            const bool bogusComment = text.substr(at, 2) == "<!" || text.substr(at, 2) == "<?" || endTag;
            at = bogusComment ? TagEnd(text, at) : at + 1;
            continue;
        }
        std::size_t nameEnd = nameStart;
        while (nameEnd < text.size() && !IsHtmlSpace(text[nameEnd]) && text[nameEnd] != '/' && text[nameEnd] != '>')
            ++nameEnd;
        const std::string_view name = text.substr(nameStart, nameEnd - nameStart);
        at = TagEnd(text, nameEnd - 1);
        if (endTag) {
            // Closes the nearest element of its name, unless an element that
            // bounds the scope of end tags comes first.
            for (std::size_t index = open.size(); index > 0; --index) {
                if (EqualsIgnoringAsciiCase(open[index - 1], name)) {
                    open.resize(index - 1);
                    break;
                }
                if (isOneOf(open[index - 1], scopeBounds))
                    break;
            }
            continue;
        }
        if (isOneOf(name, voidElements))
            continue;
        open.push_back(name);
        if (open.size() > MaxNesting)
            return tagStart;
        if (isOneOf(name, rawTextElements)) {
            const std::size_t close = FindIgnoringAsciiCase(text, "</" + std::string(name), at);
            at = close == std::string_view::npos ? text.size() : close;
        }
    }
    return std::string_view::npos;
}

// The page parsed as far as it takes to know its head: a page of megabytes
// with a small head costs only its first kilobytes, and what follows the
// head's end is never read far, however deep it nests.
ParseTree ParseUpToBody(std::string_view page)
{
    std::size_t length = std::min<std::size_t>(page.size(), 2048);
    for (;;) {
        const std::string_view part = page.substr(0, length);
        if (const std::size_t deep = DeepNestingAt(part); deep != std::string_view::npos) {
            ParseTree tree = ParseHtml(page.substr(0, deep));
            if (!HeadSettled(*tree, deep))
                throw MergeRefused("the page nests elements more than " + std::to_string(MaxNesting)
                                   + " deep before its body begins");
            return tree;
        }
        ParseTree tree = ParseHtml(part);
        if (length == page.size() || HeadSettled(*tree, length))
            return tree;
        length = page.size() / 4 < length ? page.size() : length * 4;
    }
}

// Where the raw text that starts at `from` ends: at the first end tag of
// the element of that name (lower case), or npos.
std::size_t RawTextEnd(std::string_view text, std::string_view name, std::size_t from)
{
    const std::string endTag = "</" + std::string(name);
    for (std::size_t at = FindIgnoringAsciiCase(text, endTag, from); at != std::string_view::npos;
         at = FindIgnoringAsciiCase(text, endTag, at + 1)) {
        const std::size_t after = at + endTag.size();
        if (after < text.size() && (IsHtmlSpace(text[after]) || text[after] == '/' || text[after] == '>'))
            return at;
    }
    return std::string_view::npos;
}

// A stretch of a text.
struct Span {
    std::size_t Start;
    std::size_t End;
    bool operator==(const Span& other) const { return Start == other.Start && End == other.End; }
};

// The content of every noscript start tag found in the text, up to its end
// tag, whatever may hide the tag (a comment, a script).
std::vector<Span> NoscriptTagContents(std::string_view text)
{
    std::vector<Span> contents;
    for (std::size_t at = FindIgnoringAsciiCase(text, "<noscript", 0); at != std::string_view::npos;) {
        const std::size_t after = at + 9;
        if (after < text.size() && (IsHtmlSpace(text[after]) || text[after] == '/' || text[after] == '>')) {
            const std::size_t start = TagEnd(text, after - 1);
            const std::size_t end = RawTextEnd(text, "noscript", start);
            if (end == std::string_view::npos)
                break;
            contents.push_back({start, end});
            at = end;
        }
        at = FindIgnoringAsciiCase(text, "<noscript", at + 1);
    }
    return contents;
}

// The content of each noscript element of the head, up to its end tag.
std::vector<Span> NoscriptElementContents(const GumboNode* head, std::string_view text)
{
    std::vector<Span> contents;
    for (const GumboNode* child : head ? Children(head) : std::vector<const GumboNode*>{}) {
        if (!IsElement(child, GUMBO_TAG_NOSCRIPT))
            continue;
        const std::size_t start = child->v.element.start_pos.offset + child->v.element.original_tag.length;
        const std::size_t end = RawTextEnd(text, "noscript", start);
        if (end == std::string_view::npos)
            break; // it runs to the end of the page: refused as without an end tag
        contents.push_back({start, end});
    }
    return contents;
}

// How often the reading of a head's noscript elements is put right before
// the page is refused; each time costs a parse of the head.
constexpr int MaxNoscriptRounds = 32;

// A page as far as it takes to know its head, read as browsers with
// scripting on read it: a noscript element's content is text up to its end
// tag. Gumbo reads it as markup (as with scripting off), where an <img> in it
// ends the head. So the parser reads a copy with every noscript's content
// blanked out, found by its tags in the text; and where the tree shows the
// text was wrong (a tag in a comment, or one that a blanked stretch hid),
// the first such stretch is put right and the copy read again: what follows
// it reads right only once it is.
ParseTree ParseHead(std::string_view page, std::string& reading)
{
    reading.assign(page);
    const auto blank = [page](const Span& span) {
        return AllHtmlSpace(page.substr(span.Start, span.End - span.Start));
    };
    std::vector<Span> blanked = NoscriptTagContents(page);
    blanked.erase(std::remove_if(blanked.begin(), blanked.end(), blank), blanked.end());
    const auto blankOut = [&reading](const Span& span) {
        std::fill(reading.begin() + static_cast<std::ptrdiff_t>(span.Start),
                  reading.begin() + static_cast<std::ptrdiff_t>(span.End), ' ');
    };
    for (const Span& span : blanked)
        blankOut(span);
    for (int round = 0;; ++round) {
        ParseTree tree = ParseUpToBody(reading);
        // The first stretch blanked that is no noscript's content of the
        // head, or the first such content that is not blanked; before the
        // head's end.
        const GumboNode* head = ChildElement(tree->root, GUMBO_TAG_HEAD);
        const std::size_t headEnd = head ? head->v.element.end_pos.offset : 0;
        std::vector<Span> wanted;
        for (const Span& content : NoscriptElementContents(head, reading))
            if (!blank(content))
                wanted.push_back(content);
        std::size_t first = 0;
        while (first < blanked.size() && first < wanted.size() && blanked[first] == wanted[first])
            ++first;
        const bool wrongBlank = first < blanked.size() && blanked[first].Start < headEnd
            && (first == wanted.size() || blanked[first].Start < wanted[first].Start);
        const bool missing = first < wanted.size() && !wrongBlank;
        if (!wrongBlank && !missing)
            return tree;
        if (round == MaxNoscriptRounds)
            throw MergeRefused("the page's noscript elements could not be told from their text (over "
                               + std::to_string(MaxNoscriptRounds) + " of them hidden in comments or scripts)");
        const auto restore = [&reading, page](const Span& span) {
            std::copy(page.begin() + static_cast<std::ptrdiff_t>(span.Start),
                      page.begin() + static_cast<std::ptrdiff_t>(span.End),
                      reading.begin() + static_cast<std::ptrdiff_t>(span.Start));
        };
        if (wrongBlank) {
            restore(blanked[first]);
            blanked.erase(blanked.begin() + static_cast<std::ptrdiff_t>(first));
        } else if (first < blanked.size() && blanked[first].Start == wanted[first].Start) {
            restore(blanked[first]);
            blankOut(wanted[first]);
            blanked[first] = wanted[first];
        } else {
            blankOut(wanted[first]);
            blanked.insert(blanked.begin() + static_cast<std::ptrdiff_t>(first), wanted[first]);
        }
    }
}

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

// An element of a head as it stands in its source.
struct SourceElement {
    std::size_t Start = 0;
    std::size_t End = 0;
    std::size_t StartTagEnd = 0; // the script's text begins here
    std::size_t EndTagStart = 0; // and ends here
    bool Script = false;
};

SourceElement WhereInSource(const GumboNode* node)
{
    const GumboElement& element = node->v.element;
    SourceElement where;
    where.Start = element.start_pos.offset;
    where.StartTagEnd = where.Start + element.original_tag.length;
    where.EndTagStart = element.end_pos.offset;
    if (element.original_end_tag.length > 0)
        where.End = element.end_pos.offset + element.original_end_tag.length;
    else if (element.tag == GUMBO_TAG_META || element.tag == GUMBO_TAG_LINK) // void elements
        where.End = where.StartTagEnd;
    else
        where.End = element.end_pos.offset; // ended by the end of the page
    where.Script = element.tag == GUMBO_TAG_SCRIPT;
    return where;
}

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
    std::string type;
    if (const char* given = Attribute(script, "type"))
        type = TrimHtmlSpace(given);
    else if (const char* language = Attribute(script, "language"); language && *language)
        type = "text/" + std::string(language);
    return type.empty() || std::any_of(types.begin(), types.end(), [&type](std::string_view javaScript) {
               return EqualsIgnoringAsciiCase(type, javaScript);
           });
}

// Whether a child of the head is one of the elements the block manages.
bool IsManaged(const GumboNode* node, std::string_view source)
{
    if (IsElement(node, GUMBO_TAG_TITLE))
        return true;
    if (IsElement(node, GUMBO_TAG_META)) {
        const auto isOneOf = [](const char* value, const auto& managed) {
            return value && std::any_of(managed.begin(), managed.end(), [value](std::string_view one) {
                       return EqualsIgnoringAsciiCase(value, one);
                   });
        };
        const char* name = Attribute(node, "name");
        if (isOneOf(name, ManagedMetaNames) || isOneOf(name, ManagedSocialProperties)
            || isOneOf(Attribute(node, "property"), ManagedSocialProperties))
            return true;
        const char* httpEquiv = Attribute(node, "http-equiv");
        return httpEquiv && EqualsIgnoringAsciiCase(httpEquiv, "refresh");
    }
    if (IsElement(node, GUMBO_TAG_LINK)) {
        const char* rel = Attribute(node, "rel");
        return rel && EqualsIgnoringAsciiCase(TrimHtmlSpace(rel), "canonical");
    }
    if (IsElement(node, GUMBO_TAG_SCRIPT) && IsJavaScript(node)) {
        const SourceElement where = WhereInSource(node);
        return !RedirectScriptLine(source.substr(where.StartTagEnd, where.EndTagStart - where.StartTagEnd)).empty();
    }
    return false;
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
    std::string_view Text;   // as the block holds it
    std::string_view Script; // for the redirect script: its start tag, setTimeout line and end tag
    std::string_view ScriptLine;
    std::string_view ScriptEnd;

    std::string withLineEnds(std::string_view lineEnd) const
    {
        if (ScriptLine.empty())
            return std::string(Text);
        return std::string(Script) + std::string(lineEnd) + std::string(ScriptLine) + std::string(lineEnd)
            + std::string(ScriptEnd);
    }
};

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
    ComposedStartTag{GUMBO_TAG_SCRIPT, "language"},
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
        taken.Text = block.substr(where.Start, where.End - where.Start);
        if (where.Script) {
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
void CheckPlaced(std::string_view merged, const std::vector<Cut>& placed)
{
    std::string reading;
    const ParseTree tree = ParseHead(merged, reading);
    const GumboNode* head = ChildElement(tree->root, GUMBO_TAG_HEAD);
    std::vector<Cut> found;
    if (head)
        for (const GumboNode* child : Children(head))
            if (IsManaged(child, merged)) {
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

} // namespace

std::string MergeHead(std::string_view page, std::string_view block, PageSyntax syntax,
                      const std::function<void()>& checkpoint)
{
    struct CheckpointInUse {
        explicit CheckpointInUse(const std::function<void()>& checkpoint)
            : Previous(std::exchange(mergeCheckpoint, checkpoint ? &checkpoint : nullptr))
        {
        }
        ~CheckpointInUse() { mergeCheckpoint = Previous; }
        const std::function<void()>* Previous;
    } inUse(checkpoint);

    if (InvalidUtf8At(block) != std::string_view::npos)
        throw MergeRefused("the composed tags are not UTF-8");
    const std::vector<BlockElement> elements = ReadBlock(block);
    std::string_view blockLineEnd = FirstLineEnd(block);
    if (blockLineEnd.empty())
        blockLineEnd = "\r\n";

    const auto sniff = syntax == PageSyntax::Xhtml ? SniffXhtmlEncoding : SniffHtmlEncoding;
    const PageEncoding encoding = sniff(page);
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
    const ParseTree tree = ParseHead(body, reading);
    const GumboNode* head = ChildElement(tree->root, GUMBO_TAG_HEAD);
    if (!head || (head->parse_flags & GUMBO_INSERTION_BY_PARSER) != 0)
        RefuseWithoutHead(body, *tree);
    // The head as browsers with scripting off read it too: a charset meta in
    // a noscript is an element there, and may change the page's encoding.
    ElementWriting writing = WritingFor(encoding, syntax, head, body);
    const ParseTree scriptingOff = ParseUpToBody(body);
    if (const GumboNode* other = ChildElement(scriptingOff->root, GUMBO_TAG_HEAD); other && !writing.AsciiOnly)
        writing = WritingFor(encoding, syntax, other, body);
    CheckClosed(head);

    // The page without its managed elements.
    std::vector<SourceElement> managed;
    for (const GumboNode* child : Children(head))
        if (IsManaged(child, body))
            managed.push_back(WhereInSource(child));
    std::sort(managed.begin(), managed.end(),
              [](const SourceElement& a, const SourceElement& b) { return a.Start < b.Start; });
    const std::vector<Cut> cuts = CutsOf(body, managed);
    std::string rest;
    rest.reserve(body.size());
    std::size_t copied = 0;
    for (const Cut& cut : cuts) {
        if (cut.Start > copied)
            rest.append(body.substr(copied, cut.Start - copied));
        copied = std::max(copied, cut.End);
    }
    rest.append(body.substr(std::min(copied, body.size())));

    // Where the run goes, and how it is indented.
    std::size_t at = 0;
    std::string_view indentation;
    if (!cuts.empty()) {
        at = cuts.front().Start;
        indentation = Indentation(body, LineStart(body, managed.front().Start));
    } else {
        at = head->v.element.end_pos.offset;
    }
    const std::string_view text = rest;
    const std::size_t lineStart = LineStart(text, at);
    const bool atLineStart = AllBlank(text.substr(lineStart, at - lineStart));
    if (cuts.empty()) {
        indentation = atLineStart && lineStart > 0
            ? Indentation(text, LineStart(text, lineStart - LineEndBefore(text, lineStart).size()))
            : Indentation(text, lineStart);
    }

    std::string_view lineEnd;
    const std::size_t lineEndAt = LineEnd(text, at);
    if (atLineStart && lineStart > 0)
        lineEnd = LineEndBefore(text, lineStart);
    else if (!atLineStart)
        lineEnd = LineEndAt(text, lineEndAt);
    if (lineEnd.empty())
        lineEnd = FirstLineEnd(text);
    if (lineEnd.empty())
        lineEnd = blockLineEnd;

    std::vector<std::string> written;
    written.reserve(elements.size());
    for (const BlockElement& element : elements)
        written.push_back(WriteElement(element.withLineEnds(lineEnd), writing));

    // The page with the run, and where each of its elements went.
    std::string merged;
    merged.reserve(page.size() + 64 * elements.size() + 256);
    std::vector<Cut> placed;
    const auto place = [&merged, &placed](const std::string& element) {
        placed.push_back({merged.size(), merged.size() + element.size()});
        merged.append(element);
    };
    if (elements.empty()) {
        merged.append(text);
    } else if (atLineStart) {
        merged.append(text.substr(0, lineStart));
        for (const std::string& element : written) {
            merged.append(indentation);
            place(element);
            merged.append(lineEnd);
        }
        merged.append(text.substr(lineStart));
    } else {
        merged.append(text.substr(0, at));
        for (const std::string& element : written) {
            merged.append(lineEnd).append(indentation);
            place(element);
        }
        if (lineEndAt > at)
            merged.append(lineEnd).append(indentation);
        else if (lineEndAt == text.size())
            // The run's last line ends as the others do, at the end of the
            // page too.
            merged.append(lineEnd);
        merged.append(text.substr(at));
    }
    CheckPlaced(merged, placed);
    merged.insert(0, mark);
    CheckEncodingKept(encoding, sniff(merged));
    return merged;
}

bool ParsedHead::isRedirectScript(const GumboNode* element) const
{
    return IsElement(element, GUMBO_TAG_SCRIPT) && IsManaged(element, Source);
}

void VisitParsedHead(std::string_view page, const std::function<void(const ParsedHead&)>& visit)
{
    std::string reading;
    const ParseTree tree = ParseHead(page, reading);
    visit(ParsedHead{*tree, reading});
}
