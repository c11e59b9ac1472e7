// A page's structured data: one JSON-LD script of schema.org nodes
// (schema.org/docs/jsonld), as search engines read it
// (developers.google.com/search/docs/appearance/structured-data).
// Standard C++ and nlohmann-json; texts are UTF-8.
#pragma once

#include "compose/sitefile/socialkeys.h"

#include <optional>
#include <string>
#include <string_view>

// The attribute that tells the block's JSON-LD script from a page's own:
// apply manages the script with it and leaves every other one as it is.
inline constexpr std::string_view JsonLdStartTag = "<script type=\"application/ld+json\" class=\"metatag-compose\">";

// What the page's JSON-LD says, besides its social tags: what its title and
// description show, and its author.
struct PageTexts {
    std::string_view Title;
    std::string_view Description;
    std::optional<std::string_view> Author;
};

// The JSON of the page's "@graph" (tags.Url given), in this order:
//   WebSite       @id SITE#website: url SITE, name the siteName, publisher;
//                 SITE the site's folder (tags.SiteUrl), written only with it
//   Organization  @id SITE#organization (or URL#organization without a
//                 site): name the organization, url SITE, logo; written only
//                 with an organization
//   WebPage       @id URL#webpage, or Article for the type "article": url,
//                 name (an Article's headline), description, image,
//                 datePublished, dateModified, inLanguage (lang), author (a Person of that
//                 name), isPartOf the WebSite, publisher the Organization,
//                 breadcrumb the BreadcrumbList
//   BreadcrumbList @id URL#breadcrumb: a ListItem for each crumb, position
//                 from 1, name and item (its URL); written for two crumbs or
//                 more
// each property only where it has a value, the nodes linked by their @id.
// The text has no character outside ASCII, none of "<", ">" and "&" (each
// written as \uXXXX, U+2028 and U+2029 too), so that no value can end the
// script or read otherwise in any page's encoding, as HTML or as XML.
std::string JsonLdGraph(const PageTexts& texts, const SocialTags& tags);
