// Putting a composed head block into a page that exists: the page's own
// title, meta tags and redirect script of the kinds the composer writes are
// replaced by the block's, and every other byte of the page stays.
// Standard C++ only; blocks are UTF-8, pages in any encoding that writes
// ASCII as ASCII.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A page that the tags cannot go into, or a block that cannot go into any
// page. The message says why, on one line.
class MergeRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How browsers read a page: as HTML, or as XML (a page named .xhtml).
enum class PageSyntax {
    Html,
    Xhtml, // opened as XML
};

// Whether browsers guess the page's encoding from its text, each its own
// way (Chromium's detector, Firefox's by the locale): an HTML page that
// declares none (no byte order mark, no charset in its first 1024 bytes)
// and has bytes outside ASCII. (XML that declares none is UTF-8.)
bool EncodingIsGuessed(std::string_view page, PageSyntax syntax);

// How browsers read a page file of that name: a page named .xhtml or .xht
// (in any case) as XML.
PageSyntax SyntaxOfPageFile(std::string_view name);

// The elements that the block manages in a page's head, as a browser with
// scripting on sees the head (the content of a noscript element is text):
//   - the title element;
//   - meta elements whose name is revisit-after, robots, description,
//     keywords, classification, rating, author, reply-to or copyright
//     (ASCII case-insensitive), and meta elements whose http-equiv is
//     refresh;
//   - a script element of JavaScript whose text is exactly the composer's
//     redirect script, with any URL (no quote in it), any number of
//     milliseconds and any line end (CR LF, LF or CR);
//   - a script element of type application/ld+json (blanks around it, any
//     case) with the class metatag-compose among its classes: the block's
//     structured data. A page's other JSON-LD (a Product, say) is the
//     page's, and stays byte for byte;
//   - a link element whose rel is canonical (blanks around it, any case);
//   - link elements whose rel is alternate (blanks around it, any case) and
//     that have an hreflang: the page's language versions (each says its
//     hreflang, in any case, and its href). Other alternates (a feed) are
//     the page's;
//   - meta elements whose property or name is og:title, og:description,
//     og:type, og:url, og:image, og:image:width, og:image:height,
//     og:image:alt, og:site_name, og:locale, og:locale:alternate,
//     twitter:card, twitter:site or twitter:image:alt (any case): the Open
//     Graph and X card properties that metatag-compose writes. Others, such
//     as og:video or article:author, are the page's.
//
// MergeHead returns the page holding exactly the block's managed elements,
// with only what changes written:
//   - each of the block's elements stands for the page's first managed
//     element of its kind (ManagedKind: the title, the meta of one name or
//     property, the refresh, the canonical link, the redirect script); one
//     that says what the block's says, as a browser reads them both, stays
//     byte for byte as the page has it (its quoting, case, attribute order,
//     "/>"); one that says otherwise takes the block's bytes where it stands;
//   - every other managed element of the page's head goes; one that stands
//     alone on its line (with blanks around and between them) goes with it;
//   - the block's elements that the page lacks go in, in the block's order,
//     each on its own line: after the last of the page's that stays (on the
//     lines after its own where it stands alone on one, indented like it);
//     where none stays, as one run where the first of the page's stood, or
//     else right before the head's end, indented like the element they
//     replace, or like the line before the head's end; with the page's own
//     line end (that of the line before, or else the first in the page, or
//     else the block's; a lone CR ends a line too); and after the page's
//     charset declaration where before it they would push the declaration
//     out of the first 1024 bytes;
//   - a page whose managed elements are the block's, saying the same, is
//     returned as it is;
//   - each element written has the block's bytes, values exactly as given; only the
//     redirect script's two line ends become the page's;
//   - but where browsers do not read the page as UTF-8 (its encoding settled
//     as they settle it: byte order mark, the charset declared in its first
//     1024 bytes, else windows-1252; and no meta element of its head naming
//     another), only ASCII goes in: other characters of titles and attribute
//     values as numeric character references;
//   - and into XHTML, opened as XML (its encoding: byte order mark, XML
//     declaration, else UTF-8), void elements closed with " />", attribute
//     names in lower case, and each text and value written again from what
//     a browser reads in the block, "&", "<" and ">" escaped once (a
//     reference of the block's is not escaped a second time), so that the
//     page stays well-formed and shows them as given.
// A page without a <head> start tag is first given one where browsers imply
// its head (<head> before the first element that goes into it, or before
// what begins the body, </head> after the last), and an <html> start tag
// before the page's DOCTYPE is passed over as browsers pass it over.
// Merging the result again gives the same bytes.
//
// Throws MergeRefused for a block without a head element (nothing entered:
// a page's tags are never taken away for that), a block whose values break
// its own markup (its head then holds more than the managed elements, or a
// start tag holds other attributes than name="value" ones: a value with a
// quote), a page in an encoding that does not write ASCII as ASCII (UTF-16,
// ISO-2022-JP), a page read as UTF-8 that is not UTF-8, a redirect script
// with other characters than ASCII in a page not read as UTF-8, tags that
// would change the encoding browsers read the page in (a title that grows
// where it stands, pushing the charset declaration beyond the first 1024
// bytes, say), a page whose <head> start
// tag comes after its head or body began (the message names both lines),
// a page whose encoding browsers guess (EncodingIsGuessed) and that would
// change, a head that nests elements more
// than 512 deep (the page is parsed only as far as its head, and never
// deeper than that), a head element without an end tag (a title, script,
// style, noscript or template that would run to the end of the page), and a
// page in which the elements put in would not stand as put (an unclosed
// comment). Throws std::bad_alloc when the parser runs out of memory.
//
// `checkpoint`, when given, is called now and then while the page is parsed
// (every thousand or so of the parser's allocations), so that a run can stop
// within a large page: what it throws ends the merge and comes out of it.
//
// `kinds`, when not empty, are the kinds of managed elements (ManagedKind)
// that the merge manages: elements of the page of any other kind stay as they
// are, and the block's of any other kind do not go in.
using ManagedKinds = std::vector<std::string_view>;
std::string MergeHead(std::string_view page, std::string_view block, PageSyntax syntax = PageSyntax::Html,
                      const std::function<void()>& checkpoint = {}, const ManagedKinds& kinds = {});

// One of a page's managed elements as MergeHead reads the page: what it
// stands for (ManagedKind) and what it says, as a browser reads it
// (ManagedValue; in a page not read as UTF-8, its bytes decoded first).
struct ManagedElement {
    std::string_view Kind; // one of ManagedKind's names, which live as long as the program
    std::optional<std::string> Value;
};

// What MergeHead reads of a page before it looks at a block: the managed
// elements of its head, in the page's order; nothing for a page without a
// <head> start tag, to which MergeHead gives one. Throws MergeRefused for a
// page that MergeHead refuses whatever the block (its encoding, bytes that
// are not UTF-8, a <head> start tag that comes too late, a head element
// without an end tag, nesting too deep), and what `checkpoint` throws.
std::optional<std::vector<ManagedElement>> ReadManagedElements(std::string_view page,
                                                               PageSyntax syntax = PageSyntax::Html,
                                                               const std::function<void()>& checkpoint = {});

// Whether MergeHead(page, block, syntax, checkpoint, kinds) returns the page
// as it is, for a page of these managed elements (ReadManagedElements), so
// that a reader who has them need not parse the page again. Throws
// MergeRefused for a block that MergeHead refuses.
bool MergeLeavesAsIs(const std::vector<ManagedElement>& page, std::string_view block, const ManagedKinds& kinds = {});
