// Which of a site's pages a sitemap lists: those a search engine should
// index, and for each other page the reason it is left out.
#pragma once

#include "compose/html/pagesnippet.h"
#include "compose/sitefile/weburl.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

// Why a page is not listed. A page with several reasons counts under the
// first of them in this order, in which they are looked at: the first three
// need only the page's name and URL, so that such a page is not even read.
enum class LeftOut {
    NotFoundPage,       // named 404.html (any case, in any folder), which hosts send for a missing page
    LongUrl,            // a URL of 2,048 characters or more, longer than a sitemap may give
    RobotsTxt,          // disallowed by the site's robots.txt for every crawler ("User-agent: *")
    NoIndex,            // a robots meta tag with noindex or none (any case)
    Redirect,           // a meta refresh, or the composer's redirect script
    CanonicalElsewhere, // a canonical link naming another URL
};
constexpr std::size_t LeftOutReasons = static_cast<std::size_t>(LeftOut::CanonicalElsewhere) + 1;

// Its name in the run's summary, e.g. "canonical-elsewhere".
std::string_view LeftOutCode(LeftOut reason);

// The longest URL a sitemap may give is one character shorter.
constexpr std::size_t MaxUrlLength = 2048;

// Whether the page at a path below the site's folder is its host's page for
// missing pages: its file named 404.html, any case.
bool IsNotFoundPage(std::string_view path);

// Whether a canonical link's href names the page whose URL is `pageUrl`: the
// href resolved against that URL as a browser resolves it (blanks around it
// and tabs and line ends in it dropped), and the two compared as the web
// compares URLs: scheme and host in any case, a port that is the scheme's
// own left out, "." and ".." segments resolved, percent-encoding normalised
// (NormalPercentEncoding), a fragment ignored, and a path that ends in one
// of `indexFiles` ("/index.html") the same as its folder's (as FileUrl gives
// an index page's URL). A query counts: "page.html?print=1" is another URL.
bool CanonicalNamesUrl(std::string_view href, std::string_view pageUrl,
                       std::span<const std::string_view> indexFiles = IndexHtmlOnly);

// Why a page whose head reads as `snippet` is left out, or nothing when it
// is listed. A robots meta tag for one crawler alone (name="googlebot") does
// not leave the page out: other search engines may index it.
std::optional<LeftOut> LeftOutByHead(const PageSnippet& snippet, std::string_view pageUrl,
                                     std::span<const std::string_view> indexFiles = IndexHtmlOnly);
