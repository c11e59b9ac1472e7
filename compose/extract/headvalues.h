// What a page's head says in the keys of a site file: each managed element
// (managedtags.h) read as a browser reads it, as the key that writes it.
// Standard C++ and nlohmann-json; texts are UTF-8.
#pragma once

#include "compose/html/headmerge.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// A page's keys, in the order the site file's reference gives them:
//   title, description, keywords, revisit, robots, classification, rating,
//   author, replyTo, copyright      each from its meta (the title's text)
//   redirect                        {"type": "refresh" | "javascript", "url",
//                                    "seconds"} from a meta refresh written
//                                    "SECONDS; URL=URL", or the redirect script
//   url, canonical, image, imageAlt, imageWidth, imageHeight, type, siteName,
//   locale, twitter, twitterCard    from og:url, the canonical link, og:image,
//                                    og:image:alt (or twitter:image:alt),
//                                    og:image:width and :height, og:type (but
//                                    "website", which is what none means),
//                                    og:site_name, og:locale, twitter:site,
//                                    twitter:card
//   socialTitle, socialDescription   og:title and og:description where they
//                                    differ from the title and description
//   jsonLd                           false for a page with og:url and without
//                                    the tool's JSON-LD script; the script's
//                                    own keys are not read back (the site
//                                    file leaves the script to the page)
// The page's language versions (alternate links with an hreflang,
// og:locale:alternate) are not read back either: Kinds holds them, so that
// the site file leaves them to the page.
// Every value a string, exactly as a browser reads it (character references
// decoded): a site file's values are text.
struct HeadValues {
    nlohmann::ordered_json Keys = nlohmann::ordered_json::object();
    // The kinds of managed elements it has (ManagedKind).
    std::set<std::string> Kinds;
    // Why the head cannot be told in keys, for a message: two elements of
    // one kind, a refresh or an image text the block would write otherwise.
    std::optional<std::string> Refused;
};

// Where a key stands in that order (KeyKinds(); a key not in it after all
// of them).
std::size_t KeyRank(std::string_view key);

// The keys of a page whose head holds these managed elements, as the merge
// reads them (ReadManagedElements).
HeadValues HeadValuesOf(const std::vector<ManagedElement>& managed);
