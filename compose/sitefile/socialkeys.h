// What a page tells search engines and social sites besides the window's
// tags: its canonical URL, its Open Graph properties (ogp.me) and its X card
// (developer.x.com/cards). metatag-compose's own; the window does not write
// them. Standard C++ only; texts are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <vector>

// One step of a page's breadcrumb trail: a page's title and URL.
struct Crumb {
    std::string Name;
    std::string Url;

    bool operator==(const Crumb&) const = default;
};

// One of the language versions of a page: its language (a BCP 47 tag, or
// x-default), its URL, and its locale where it gives one.
struct LanguageVersion {
    std::string Lang;
    std::string Url;
    std::optional<std::string> Locale;

    bool operator==(const LanguageVersion&) const = default;
};

// A page's keys for them, each absent unless given.
struct SocialTags {
    std::optional<std::string> Url{};       // the page's own absolute http(s) URL
    std::optional<std::string> Canonical{}; // absent: the page's URL
    std::optional<std::string> Image{};     // relative to the page's URL, or absolute
    std::optional<std::string> ImageAlt{};
    std::optional<std::string> Type{}; // og:type; absent: "website"
    std::optional<std::string> SiteName{};
    std::optional<std::string> Locale{};  // language_TERRITORY, such as en_US
    std::optional<std::string> Twitter{}; // the site's @handle on X
    // The card's title and description where they differ from the page's.
    std::optional<std::string> SocialTitle{};
    std::optional<std::string> SocialDescription{};
    std::optional<std::string> TwitterCard{}; // "summary" or "summary_large_image"; absent: by the image
    std::optional<std::string> ImageWidth{};  // og:image:width, og:image:height, in pixels
    std::optional<std::string> ImageHeight{};
    // For the page's structured data (JSON-LD, see structureddata.h).
    std::optional<std::string> Published{}; // an ISO 8601 date or date-time
    std::optional<std::string> Modified{};
    std::optional<std::string> Organization{}; // the publisher's name
    std::optional<std::string> Logo{};         // its logo, as "image" is resolved
    bool JsonLd = true;                        // false: no structured data
    std::optional<std::string> Lang{};         // the page's language, a BCP 47 tag (de, pt-BR)
    // Not keys: the URL of the site's folder (its baseUrl), and the trail
    // from the site's home page through the folders to the page, each step
    // a page of the site file with a title (ReadSiteFiles makes both).
    std::optional<std::string> SiteUrl{};
    std::vector<Crumb> Breadcrumbs{};
    // Not a key either: every version of the page's group of languages,
    // itself included, x-default last where the group has one
    // ("translations", see sitejson.h).
    std::vector<LanguageVersion> Versions{};
    // Not a key: the image's file below the site's folder, where its URL
    // lies below the site's baseUrl.
    std::optional<std::string> ImageFile{};

    bool operator==(const SocialTags&) const = default;
};

// The tags made ready to write: the canonical URL and the image resolved
// against the page's URL, and every value checked. Throws InputError, its
// message naming the key, for a URL that is not absolute http(s) after that
// (a relative one on a page without a URL among them), a locale not in the
// language_TERRITORY form (two or three lowercase letters, "_", two capital
// letters), an X handle that is not "@" and 1 to 15 letters, digits or "_",
// an empty type, an X card other than "summary" and "summary_large_image",
// an image width or height that is not a whole number of pixels from 1
// to 99999, and a published or modified date that is not an ISO 8601 date
// (YYYY-MM-DD) or date-time (YYYY-MM-DDThh:mm, seconds and their fraction
// optional, then optionally Z or +hh:mm / -hh:mm) of the calendar. The logo
// is resolved as the image is. A lang that is not a well-formed BCP 47
// language tag (IsLanguageTag) throws too.
void ResolveSocialTags(SocialTags& tags);

// Whether a text is a well-formed BCP 47 language tag (RFC 5646, 2.1): a
// language of 2 or 3 letters (or 4 to 8), then optionally a script of 4
// letters, a region of 2 letters or 3 digits, variants, extensions and a
// private use part, separated by "-", in any case; or a private use tag
// alone (x-...).
bool IsLanguageTag(std::string_view tag);
