// A page's head block: the generator window's tags, composed by composer/,
// with the tags that only metatag-compose writes after them.
// Standard C++ only; texts are UTF-8.
#pragma once

#include "compose/sitefile/socialkeys.h"
#include "composer/metatags.h"

#include <string>
#include <vector>

// How the values of the window's keys stand in the block.
enum class WindowValues {
    // As the window writes them: exactly as given, so HTML ("&amp;" shows
    // as "&"). The block on standard output and export's blocks, byte for
    // byte the window's; and the older option forms.
    AsHtml,
    // As text that shows as given: "&", "<", ">" and '"' written as
    // character references. apply and check. (A javascript redirect's URL
    // stays as it is: a script's text holds no references.)
    AsText,
};

// A page's head block with everything it says.
struct ComposedBlock {
    std::string Text;
    std::vector<std::string> Warnings; // one line each
};

// The composer's block for the window's keys, with the resolved social tags
// after its own, before </head>, each on a line of its own ended by CR LF,
// in this order:
//   <link rel="canonical" href="...">           the canonical URL, or the page's URL
//   <link rel="alternate" hreflang="..." href="..."> for each of the page's language
//                                               versions, itself and x-default included
//   <meta property="og:title" content="...">    the social title, or what the title shows
//   <meta property="og:description" ...>        the social description, or what the description shows
//   <meta property="og:type" ...>               the type, or "website"
//   <meta property="og:url" ...>
//   <meta property="og:image" ...>
//   <meta property="og:image:width" ...>
//   <meta property="og:image:height" ...>
//   <meta property="og:image:alt" ...>
//   <meta property="og:site_name" ...>
//   <meta property="og:locale" ...>
//   <meta property="og:locale:alternate" ...>   each other version's locale, once
//   <meta name="twitter:card" ...>              the card given; else "summary_large_image" for an
//                                               image X's large card shows, else "summary"
//   <meta name="twitter:site" ...>              the @handle
//   <meta name="twitter:image:alt" ...>
//   <script type="application/ld+json" class="metatag-compose">...</script>
//                                               the structured data (JsonLdGraph), unless
//                                               jsonLd is false
// each only when it has a value. The Open Graph properties and the X card
// need the page's URL (og:url, one of the four properties every Open Graph
// page has): without one they are left out, with a warning when the page
// gives a key that only they use. With a URL, a page without a title or an
// image (the other required properties besides the type) is written with a
// warning, as are an image text or size without an image, and an image
// smaller than its X card shows. Their values are text,
// escaped for an HTML attribute (&, ", < and >); og:title and
// og:description show what the title and the description show (with the
// window's values as HTML, their references decoded). A page without any of
// them composes exactly as the window does; a page with only social tags has
// a head of its own for them, without the window's warning that nothing was
// entered.
ComposedBlock ComposeBlock(const MetaTagInput& input, const SocialTags& tags,
                           WindowValues values = WindowValues::AsHtml);
