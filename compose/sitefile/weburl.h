// The web addresses that pages' tags give: checking that one is an absolute
// http(s) URL, resolving a relative one, and the URL at which a static host
// serves a page file. Standard C++ only; texts are UTF-8.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// Whether a text is an absolute http or https URL: the scheme (any case),
// "://", a host that is not empty, and no whitespace or control character
// anywhere.
bool IsAbsoluteHttpUrl(std::string_view url);

// Whether a text can be the URL a site's folder is served at: an absolute
// http(s) URL without query or fragment.
bool IsBaseUrl(std::string_view url);

// Whether a text starts with a URL scheme ("https:", "mailto:"): a URL that
// is not relative to another.
bool HasScheme(std::string_view url);

// A reference resolved against an absolute http(s) base URL as a browser
// resolves a link: a reference with a scheme is taken as it is; "//host/..."
// takes the base's scheme; "/path" its scheme and host; any other its folder,
// with "." and ".." segments removed.
std::string ResolveUrl(std::string_view base, std::string_view reference);

// The URL at which a static host serves a file below its root, whose URL is
// `base` (an absolute http(s) URL without query or fragment; a "/" is added
// after it when missing): each "/"-separated part of `path` percent-encoded
// (only letters, digits and -._~!$&'()*+,;=:@ stay as they are), and a
// file of one of the names in `indexFiles` standing for its folder
// ("docs/index.html" is "docs/").
inline constexpr std::string_view IndexHtmlOnly[]{"index.html"};
std::string FileUrl(std::string_view base, std::string_view path,
                    std::span<const std::string_view> indexFiles = IndexHtmlOnly);

// The file below a static host's root, whose URL is `base`, that an
// absolute http(s) URL names: its path below the base's, "/"-separated,
// percent-decoded, without query or fragment; nothing for a URL on another
// scheme or host (compared in any case), outside the base's path, naming a
// folder, or with a part that is no file name ("..", or "/" or NUL
// encoded).
std::optional<std::string> FileBelow(std::string_view base, std::string_view url);
