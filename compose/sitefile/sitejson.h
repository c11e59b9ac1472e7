// Reading page descriptions: the JSON that metatag-compose takes, turned
// into the fields and ticks the generator window would hand the composer.
// Standard C++ only; texts are UTF-8.
#pragma once

#include "compose/messages/quoting.h"
#include "compose/sitefile/socialkeys.h"
#include "composer/metatags.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// One page: a JSON object whose keys stand for the window's controls.
//   title, description, keywords     the three text boxes; absent = empty
//   revisit, robots, classification,
//   rating, author, replyTo,
//   copyright                        an optional tag, ticked with that value;
//                                    absent = not ticked
//   redirect                         the redirect panel switched on:
//                                    {"type": "javascript" | "refresh",
//                                     "url": absent = "http://",
//                                     "seconds": absent = "0"}
// and for the tags that only metatag-compose writes (see socialkeys.h):
//   url, canonical, image, imageAlt,
//   type, siteName, locale, twitter,
//   socialTitle, socialDescription,
//   twitterCard, imageWidth,
//   imageHeight                      absent = not written
// Every value is a string, taken exactly as given, or null, which stands for
// the key's absence. Malformed JSON (the message gives the line and column),
// another key, another type of value or another redirect type throws
// InputError, as do social tags that ResolveSocialTags() refuses.
struct SitePage {
    std::string Name; // a site's page: its "name", or its "file"
    MetaTagInput Input;
    SocialTags Social{};
    // The keys whose kinds of tags the site manages ("manage"); null: every
    // kind.
    std::shared_ptr<const std::set<std::string>> Managed{};
};

// A site's pages, in order. Each page is large: a deque grows without
// moving the pages read before.
using SitePageList = std::deque<SitePage>;

// One page, without a name.
SitePage ReadPage(std::string_view json);

// A whole site: a JSON array of page objects, each with one more key,
// "name", a plain file name that no other page has. Or an object
// {"defaults": {...}, "pages": [...]}: each page then takes from "defaults"
// every key that it does not give itself, wholly (a redirect with its parts);
// a key set to null in a page keeps the default out. "defaults" takes every
// key of a page but "name" and "file", and one of its own, "baseUrl", which
// only a site of files (below) can have: each page that gives no "url" (not
// even null) has the URL of its file below baseUrl, as FileUrl() gives it.
// "indexFiles", an array of file names (at least one; without it
// "index.html" alone): a file of one of those names has its folder's URL.
// And "manage", an array of the names of a page's keys (at least one):
// only the kinds of tags those keys write are managed, every other kind
// stays in each page as the page has it (SitePage::Managed).
// The first problem throws InputError naming the page by its place and, once
// read, its name ("defaults" for the defaults).
SitePageList ReadSite(std::string_view json);

// A site of pages that exist: as ReadSite(), but each page names its page
// file with "file" instead of "name": a path below the site's folder (see
// IsPagePath), which no other page has. SitePage::Name holds it.
SitePageList ReadSiteFiles(std::string_view json);

// How a site of files is served, as its defaults say: the URL of its
// folder ("baseUrl"; nothing when they give none), and the names of the
// files that stand for their folder ("indexFiles"; index.html when they give
// none), in their order.
struct SiteServing {
    std::optional<std::string> BaseUrl;
    std::vector<std::string> IndexFiles;
    // The language versions of each page in a group ("translations"), by
    // its file.
    std::map<std::string, std::vector<LanguageVersion>> VersionsOfFile{};
};

// How a site of files is served (ReadSiteFiles, which reads the site whole
// and throws as it does).
SiteServing ReadSiteServing(std::string_view json);

// Whether a path names a file below a folder, one way only: not empty, not
// absolute, no NUL character, and its "/"-separated parts none of them
// empty, "." or "..".
bool IsPagePath(std::string_view path);

// Whether a name can stand as a file name in a folder: not empty, not "."
// or "..", and no separator ("/" or "\") or NUL character in it.
bool IsPlainFileName(std::string_view name);
