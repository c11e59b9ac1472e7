// A site file made from the keys of pages that exist: the object form, the
// keys most pages share in "defaults", and "baseUrl" where every page's URL
// is its file's URL below one. Standard C++ and nlohmann-json.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>
#include <vector>

// One page: its file below the site's folder, "/"-separated, and its keys
// (headvalues.h).
struct ExtractedPage {
    std::string File;
    nlohmann::ordered_json Keys;
    std::set<std::string> Kinds; // of the managed elements it has (ManagedKind)
};

// The keys the site file manages ("manage"), or nothing for every kind. A
// page with a URL gets a canonical link, og:title (with a title),
// og:description (with a description), og:type and twitter:card whether its
// keys name them or not, and og:image:width and :height with an image whose
// file gives its size: where a page with a URL lacks one of those, the site
// cannot manage its kind without adding it, and leaves that kind to the
// pages. So does a URL of a page's (og:url, the canonical link, og:image)
// that is not an absolute http(s) URL: the site file takes none, and apply
// would write a relative one resolved. And a page that has the tool's
// JSON-LD script keeps it: its keys (published, modified, organization,
// logo, jsonLd) are not managed, for the script says more than they do
// (other pages' titles in its breadcrumbs) and extract does not read it.
std::optional<std::set<std::string>> KeysToManage(const std::vector<ExtractedPage>& pages);

// Where a static host serves the site: the URL of its folder, and the
// names of the files that stand for their folder (FileUrl).
struct SiteAddress {
    std::string BaseUrl;
    std::vector<std::string> IndexFiles{"index.html"};
};

// The address below which every page that has a "url" has its file's URL as
// a static host serves it, when there is one such page and one such URL:
// with index.html standing for its folder, else with index.htm and
// index.xhtml too; nothing otherwise.
std::optional<SiteAddress> SharedAddress(const std::vector<ExtractedPage>& pages);

// The address of a site served at `baseUrl`: index.htm and index.xhtml stand
// for their folders too where a page of those names has its folder's URL.
SiteAddress AddressAt(const std::vector<ExtractedPage>& pages, const std::string& baseUrl);

// The site file's text (JSON, indented by two, ending with a line end) that
// gives each page exactly its keys (of those `manage` names, when given):
//   - "defaults" has the address's "baseUrl" when given (and its
//     "indexFiles" but for index.html alone); each page whose "url" is its
//     file's URL below it leaves its "url" out, each page without one has
//     "url": null;
//   - a key with one value on more than half of the pages (two at least) is
//     in "defaults" with that value (an image only when absolute: a relative
//     one in the defaults is the site's root's), and a page that has it
//     leaves it out, a page without it has it null;
//   - pages in the order given, each with "file" first, keys in the order
//     of KeyRank().
//   - "defaults" has "manage" when given, its keys in that order;
std::string SiteFileText(const std::vector<ExtractedPage>& pages, const std::optional<SiteAddress>& address,
                         const std::optional<std::set<std::string>>& manage);
