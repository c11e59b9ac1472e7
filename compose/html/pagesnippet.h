// What a page's head tells a search engine and a social network: its titles
// and descriptions as a browser reads them, and the tags that keep it out of
// results, send readers elsewhere or make its shared card.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A link to a language version of the page: <link rel="alternate"
// hreflang="de" href="...">, both as given.
struct LanguageLink {
    std::string Language;
    std::string Href;
};

struct PageSnippet {
    // Each title element's text and each description meta's content, in
    // the head's order, with runs of whitespace made one space and none at
    // either end, as the page shows them.
    std::vector<std::string> Titles;
    std::vector<std::string> Descriptions;
    bool NoIndex = false;                    // a robots meta with noindex (or none)
    bool Refresh = false;                    // a meta refresh
    bool RedirectScript = false;             // the composer's redirect script
    std::optional<std::string> Canonical;    // the first canonical link's href
    std::vector<std::string> Canonicals;     // every canonical link's href, in order
    std::vector<LanguageLink> LanguageLinks; // in the head's order
    bool OpenGraph = false;                  // any og: property
    std::string OpenGraphTitle, OpenGraphDescription, OpenGraphImage, OpenGraphUrl;
    std::string TwitterCard;                 // the first twitter:card's content, in lower case
    std::string TwitterImage;                // the first twitter:image's content
    std::vector<std::string> StructuredData; // each JSON-LD script's text (application/ld+json), in order
    bool Viewport = false;                   // a viewport meta
    std::optional<std::string> Lang;         // the html element's lang (or xml:lang), as given
};

// The snippet of a page whose bytes are UTF-8, read from as much of the page
// as it takes to know its head.
PageSnippet ReadSnippet(std::string_view page);

// Text with each run of HTML whitespace made one space, none at either end.
std::string CollapsedWhitespace(std::string_view text);
