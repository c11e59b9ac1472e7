// Reading a page's head as browsers read it, with gumbo, which tells where
// each element stands in the page's bytes: the parse behind the head merge,
// and behind every other reader of heads (the audit's, say).
// Standard C++ and gumbo.
#pragma once

#include <gumbo.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// How deep elements may nest in what the parser is given. Gumbo's time and
// memory grow with the square of the depth (each element walks the open
// elements, and each one closed without an end tag records a copy of them);
// 512 is far deeper than the head of any real page nests.
inline constexpr std::size_t MaxNesting = 512;

// A parse tree with the memory it lives in. Every block gumbo takes comes
// from that memory, and all of them go at once with the tree: gumbo's own
// gumbo_destroy_output() recurses over the tree, which a page nested deeply
// enough overflows the stack with.
class ParseTree {
public:
    // Parses the whole text. Throws std::bad_alloc when memory runs out, or
    // what a ParseCheckpoint's function threw.
    explicit ParseTree(std::string_view text);
    ~ParseTree();
    ParseTree(ParseTree&&) noexcept;
    ParseTree& operator=(ParseTree&&) noexcept;

    const GumboOutput& operator*() const { return *m_output; }
    const GumboOutput* operator->() const { return m_output; }

private:
    class Memory;
    std::unique_ptr<Memory> m_memory;
    const GumboOutput* m_output;
};

// While it lives, this thread's parses call `checkpoint` now and then (every
// thousand or so of gumbo's allocations), so that a run can stop within a
// large page: what it throws ends the parse and comes out of it.
class ParseCheckpoint {
public:
    explicit ParseCheckpoint(const std::function<void()>& checkpoint);
    ~ParseCheckpoint();
    ParseCheckpoint(const ParseCheckpoint&) = delete;
    ParseCheckpoint& operator=(const ParseCheckpoint&) = delete;

private:
    const std::function<void()>* m_previous;
};

// The text parsed whole.
ParseTree ParseHtml(std::string_view text);

// Where the text first nests elements deeper than MaxNesting, or npos.
std::size_t DeepNestingAt(std::string_view text);

// The page parsed only as far as it takes to know its head. Throws
// MergeRefused for a page that nests elements more than MaxNesting deep
// before its body begins.
ParseTree ParseUpToBody(std::string_view page);

// The page as far as it takes to know its head, read as browsers with
// scripting on read it: a noscript element's content is text. `reading` is
// the text the tree was parsed from: the page with the content of its
// noscript elements blanked out. Throws MergeRefused for a head that cannot
// be read so.
ParseTree ParseHead(std::string_view page, std::string& reading);

// A node's children, in order.
std::vector<const GumboNode*> Children(const GumboNode* node);

// Whether a node is an HTML element with that tag.
bool IsElement(const GumboNode* node, GumboTag tag);

// The first child that is an HTML element with that tag, or nullptr.
const GumboNode* ChildElement(const GumboNode* node, GumboTag tag);

// An attribute's value, character references decoded, or nothing.
const char* Attribute(const GumboNode* element, const char* name);

// Where the tag that starts at `at` ends (after its ">"), attribute values
// in quotes read whole; or the end of the text.
std::size_t TagEnd(std::string_view text, std::size_t at);

// Where `needle` (lower case, starting with "<") first stands in `text`
// from `from` on, in any case, or npos.
std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view needle, std::size_t from);

// An element of a head as it stands in its source.
struct SourceElement {
    std::size_t Start = 0;
    std::size_t End = 0;
    std::size_t StartTagEnd = 0; // the script's text begins here
    std::size_t EndTagStart = 0; // and ends here
    bool Script = false;
};

SourceElement WhereInSource(const GumboNode* node);

// The page read as MergeHead reads it, for other readers of heads: `visit`
// gets the parse tree of as much of the page (UTF-8) as it takes to know its
// head, as ParseHead() reads it, and Source, the text it was parsed from.
// Throws MergeRefused for a head that cannot be read so.
struct ParsedHead {
    const GumboOutput& Tree;
    std::string_view Source;
};
void VisitParsedHead(std::string_view page, const std::function<void(const ParsedHead&)>& visit);
