// Writing the composed elements into a page so that a browser shows every
// value exactly as given, whatever the page is read as.
// Standard C++ only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ElementWriting {
    // The page's encoding as browsers read it, for messages.
    std::string_view Encoding = "UTF-8";
    // Browsers do not read the page as UTF-8: only ASCII bytes go in, other
    // characters as numeric character references where HTML decodes them.
    bool AsciiOnly = false;
    // The page is XHTML, opened as XML: void elements are closed with
    // " />", and "&", "<" and ">" in texts and values are escaped, so that
    // the page stays well-formed and an XML parser reads them as given.
    bool Xml = false;
};

// One composed element (UTF-8): its bytes as the block holds them, and what
// a browser reads in them.
struct ComposedElement {
    struct Attribute {
        std::string Name;  // as written
        std::string Value; // as a browser reads it, references decoded
    };
    std::string Source; // the element's bytes
    std::string Name;   // its tag's name, lower case
    std::vector<Attribute> Attributes;
    bool Void = false; // a meta or link: no content, no end tag
    std::string Text;  // a title's text as a browser reads it, a script's as it stands
};

// The element as it goes into the page: its own bytes where browsers read
// the page as UTF-8 and as HTML; otherwise written again from what a browser
// reads in it, so that each value is escaped once for the page (no
// reference of the block's escaped a second time). Throws MergeRefused where
// it cannot go in as given: a script's text outside ASCII in a page not read
// as UTF-8 (HTML decodes no character references there), or a character
// that XML forbids.
std::string WriteElement(const ComposedElement& element, const ElementWriting& writing);
