#include "compose/html/headparse.h"

#include "compose/html/headmerge.h"
#include "compose/html/htmltext.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <exception>
#include <limits>
#include <new>
#include <utility>

namespace {

using namespace std::string_view_literals;

// What this thread's parses call now and then, set by a ParseCheckpoint
// (a parse can take seconds on a page of megabytes).
thread_local const std::function<void()>* parseCheckpoint = nullptr;

// How many of gumbo's allocations go between two calls of the checkpoint.
constexpr unsigned AllocationsPerCheckpoint = 1024;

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

bool IsAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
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
// tag, whatever may hide the tag (a comment, a script), but a "<noscript"
// within another tag's attribute value (an end tag's too), which is no tag.
std::vector<Span> NoscriptTagContents(std::string_view text)
{
    std::vector<Span> contents;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
        const std::size_t after = at + 9;
        if (EqualsIgnoringAsciiCase(text.substr(at, 9), "<noscript") && after < text.size()
            && (IsHtmlSpace(text[after]) || text[after] == '/' || text[after] == '>')) {
            const std::size_t start = TagEnd(text, after - 1);
            const std::size_t end = RawTextEnd(text, "noscript", start);
            if (end == std::string_view::npos)
                break;
            contents.push_back({start, end});
            at = end + 1;
        } else if ((at + 1 < text.size() && IsAsciiAlpha(text[at + 1]))
                   || (at + 2 < text.size() && text[at + 1] == '/' && IsAsciiAlpha(text[at + 2]))) {
            // Another start tag, or an end tag, whose attributes are read
            // alike: a "<noscript" in their values is text.
            at = TagEnd(text, at);
        } else {
            ++at;
        }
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

// The <html> start tags that stand before the page's DOCTYPE (a stray line
// that an editor left first), with only blanks and comments around them.
// Browsers start the html element at the first and take its attributes
// from each, and then read the page's <head> start tag as the head's; gumbo
// starts the head there instead and ignores the <head> tag. Blanked out,
// they leave the page read as browsers read its head.
std::vector<Span> HtmlTagsBeforeTheDoctype(std::string_view page)
{
    std::vector<Span> tags;
    std::size_t at = 0;
    for (;;) {
        while (at < page.size() && IsHtmlSpace(page[at]))
            ++at;
        if (page.substr(at, 4) == "<!--") {
            const std::size_t end = page.find("-->", at + 4);
            if (end == std::string_view::npos)
                return {};
            at = end + 3;
        } else if (EqualsIgnoringAsciiCase(page.substr(at, 5), "<html") && at + 5 < page.size()
                   && (IsHtmlSpace(page[at + 5]) || page[at + 5] == '>')) {
            const std::size_t end = TagEnd(page, at);
            tags.push_back({at, end});
            at = end;
        } else {
            break;
        }
    }
    return EqualsIgnoringAsciiCase(page.substr(at, 9), "<!doctype") ? tags : std::vector<Span>{};
}

// How often the reading of a head's noscript elements is put right before
// the page is refused; each time costs a parse of the head.
constexpr int MaxNoscriptRounds = 32;

} // namespace

// The memory of one parse. Every block gumbo takes comes from here and all
// of them go at once with the tree: gumbo's own gumbo_destroy_output()
// recurses over the tree, which a page nested deeply enough overflows the
// stack with. Gumbo does not check for a failed allocation, so running out
// of memory jumps straight back out of the parse, which then throws
// std::bad_alloc.
class ParseTree::Memory {
public:
    Memory() = default;
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;
    ~Memory()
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
        auto* memory = static_cast<Memory*>(userdata);
        if (parseCheckpoint && ++memory->m_allocations % AllocationsPerCheckpoint == 0) {
            try {
                (*parseCheckpoint)();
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
        auto* memory = static_cast<Memory*>(userdata);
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

ParseTree::ParseTree(std::string_view text)
    : m_memory(std::make_unique<Memory>())
    , m_output(m_memory->parse(text))
{
    if (!m_output && m_memory->stopped())
        std::rethrow_exception(m_memory->stopped());
    if (!m_output)
        throw std::bad_alloc();
}

ParseTree::~ParseTree() = default;
ParseTree::ParseTree(ParseTree&&) noexcept = default;
ParseTree& ParseTree::operator=(ParseTree&&) noexcept = default;

ParseCheckpoint::ParseCheckpoint(const std::function<void()>& checkpoint)
    : m_previous(std::exchange(parseCheckpoint, checkpoint ? &checkpoint : nullptr))
{
}

ParseCheckpoint::~ParseCheckpoint()
{
    parseCheckpoint = m_previous;
}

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

// Where `needle` (lower case) first stands in `text` from `from` on, in any
// case, or npos.
std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view needle, std::size_t from)
{
    for (std::size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', at + 1))
        if (EqualsIgnoringAsciiCase(text.substr(at, needle.size()), needle))
            return at;
    return std::string_view::npos;
}

namespace {

// What the nesting count needs to know of an element by its name.
enum ElementClass : unsigned char { VoidElement = 1, RawTextElement = 2, BoundsScope = 4 };

struct NamedClass {
    std::string_view Name;
    ElementClass Class;
};

// The void elements, the elements whose content is raw text to their end
// tag, and the elements that bound a scope of every kind (so that an end
// tag closes no more than it does in a parser), by name in order: a tag's
// name is looked up in a few comparisons, most of the count's cost
// otherwise.
constexpr std::array ElementClasses{
    NamedClass{"applet"sv, BoundsScope},
    NamedClass{"area"sv, VoidElement},
    NamedClass{"base"sv, VoidElement},
    NamedClass{"basefont"sv, VoidElement},
    NamedClass{"bgsound"sv, VoidElement},
    NamedClass{"br"sv, VoidElement},
    NamedClass{"button"sv, BoundsScope},
    NamedClass{"caption"sv, BoundsScope},
    NamedClass{"col"sv, VoidElement},
    NamedClass{"embed"sv, VoidElement},
    NamedClass{"foreignobject"sv, BoundsScope},
    NamedClass{"frame"sv, VoidElement},
    NamedClass{"hr"sv, VoidElement},
    NamedClass{"html"sv, BoundsScope},
    NamedClass{"iframe"sv, RawTextElement},
    NamedClass{"image"sv, VoidElement},
    NamedClass{"img"sv, VoidElement},
    NamedClass{"input"sv, VoidElement},
    NamedClass{"keygen"sv, VoidElement},
    NamedClass{"link"sv, VoidElement},
    NamedClass{"marquee"sv, BoundsScope},
    NamedClass{"math"sv, BoundsScope},
    NamedClass{"menuitem"sv, VoidElement},
    NamedClass{"meta"sv, VoidElement},
    NamedClass{"noembed"sv, RawTextElement},
    NamedClass{"noframes"sv, RawTextElement},
    NamedClass{"noscript"sv, RawTextElement},
    NamedClass{"object"sv, BoundsScope},
    NamedClass{"ol"sv, BoundsScope},
    NamedClass{"param"sv, VoidElement},
    NamedClass{"plaintext"sv, RawTextElement},
    NamedClass{"script"sv, RawTextElement},
    NamedClass{"select"sv, BoundsScope},
    NamedClass{"source"sv, VoidElement},
    NamedClass{"style"sv, RawTextElement},
    NamedClass{"svg"sv, BoundsScope},
    NamedClass{"table"sv, BoundsScope},
    NamedClass{"td"sv, BoundsScope},
    NamedClass{"template"sv, BoundsScope},
    NamedClass{"textarea"sv, RawTextElement},
    NamedClass{"th"sv, BoundsScope},
    NamedClass{"title"sv, RawTextElement},
    NamedClass{"track"sv, VoidElement},
    NamedClass{"ul"sv, BoundsScope},
    NamedClass{"wbr"sv, VoidElement},
    NamedClass{"xmp"sv, RawTextElement},
};
constexpr auto ByName = [](const NamedClass& a, const NamedClass& b) { return a.Name < b.Name; };
static_assert(std::is_sorted(ElementClasses.begin(), ElementClasses.end(), ByName));
constexpr std::size_t LongestClassedName = 13; // "foreignobject"

// The class of the element of that tag name, in any case; 0 for others.
unsigned char ClassOf(std::string_view name)
{
    if (name.size() > LongestClassedName)
        return 0;
    std::array<char, LongestClassedName> lowered{};
    std::transform(name.begin(), name.end(), lowered.begin(), AsciiLower);
    const NamedClass wanted{std::string_view(lowered.data(), name.size()), {}};
    const auto found = std::lower_bound(ElementClasses.begin(), ElementClasses.end(), wanted, ByName);
    return found != ElementClasses.end() && found->Name == wanted.Name ? found->Class : 0;
}

} // namespace

// Where the text first nests elements deeper than MaxNesting, or npos. The
// count is a quick one that errs on the deep side: no end tag is implied,
// an end tag closes its element only where no element of a scope's bounds
// stands between, and the content of script, style and the other raw text
// elements is skipped to their end tag.
std::size_t DeepNestingAt(std::string_view text)
{
    // Whether each bounds the scope of end tags, known once as it opens:
    // an end tag looks at every element above the one it closes.
    struct OpenElement {
        std::string_view Name;
        bool BoundsScope;
    };
    std::vector<OpenElement> open;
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
                if (EqualsIgnoringAsciiCase(open[index - 1].Name, name)) {
                    open.resize(index - 1);
                    break;
                }
                if (open[index - 1].BoundsScope)
                    break;
            }
            continue;
        }
        const unsigned char elementClass = ClassOf(name);
        if (elementClass & VoidElement)
            continue;
        open.push_back({name, (elementClass & BoundsScope) != 0});
        if (open.size() > MaxNesting)
            return tagStart;
        if (elementClass & RawTextElement) {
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
    for (const Span& tag : HtmlTagsBeforeTheDoctype(page))
        std::fill(reading.begin() + static_cast<std::ptrdiff_t>(tag.Start),
                  reading.begin() + static_cast<std::ptrdiff_t>(tag.End), ' ');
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

void VisitParsedHead(std::string_view page, const std::function<void(const ParsedHead&)>& visit)
{
    std::string reading;
    const ParseTree tree = ParseHead(page, reading);
    visit(ParsedHead{*tree, reading});
}
