// What the tests see of a page's head, found with the HTML parser apart from
// the program's own reading of it, so that each checks the other.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An element child of the head, in the head's order.
struct HeadChild {
    bool Managed = false; // an element that metatag-compose puts in or takes out
    std::string Source;   // its bytes in the page, end tag included
    // What a browser takes from it: its name, its attributes with their
    // values and its text, character references decoded, CRs dropped.
    std::string Meaning;
};

// The element children of the page's head, as the whole page parsed shows
// them.
std::vector<HeadChild> HeadElements(std::string_view page);

// The page with each managed element of its head cut out; one that stands
// alone on its line (blanks around it) is cut with its line and line end.
std::string CutManaged(std::string_view page);

// All of the above from one reading of the page, for a reader that wants
// more than one: the parse is most of the cost. HeadImplied: the parser
// implied the page's head (it has no <head> start tag of its own).
// ManagedSpans: where each managed element stands, in the head's order.
struct HeadReading {
    std::vector<HeadChild> Children;
    std::string WithoutManaged;
    bool HeadImplied = false;
    std::vector<std::pair<std::size_t, std::size_t>> ManagedSpans;
};
HeadReading ReadHead(std::string_view page);

// The page read so with its managed elements cut out, as CutManaged() cuts
// them, but neighbours (only blanks between them) cut as one only where both
// stay or both go: `staying` says which do, one for each managed element in
// the head's order, as the merge cuts what goes apart from what stays.
std::string CutManaged(std::string_view page, const HeadReading& reading, const std::vector<bool>& staying);
