// Writing the composed elements into a page so that a browser shows every
// value exactly as given, whatever the page is read as.
// Standard C++ only.
#pragma once

#include <string>
#include <string_view>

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

// One composed element (UTF-8) as it goes into the page. The element must
// be as the composer writes it (std::logic_error otherwise): a start tag
// whose attribute values are in double quotes and hold none, then for a
// title or script its text and end tag. Throws MergeRefused where it cannot
// go in as given: a script's text outside ASCII in a page not read as UTF-8
// (HTML decodes no character references there), or a character that XML
// forbids.
std::string WriteElement(std::string_view element, const ElementWriting& writing);
