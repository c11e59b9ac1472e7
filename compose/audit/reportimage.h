// The report's card picture: the file of the site that a page's og:image
// names, embedded in the report as a data: URL, so that the report fetches
// nothing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The file below the site that an og:image URL of the page at `path` names,
// "/"-separated, resolved as a browser resolves it against the page's URL
// under `baseUrl` (RFC 3986): relative, from the host's root, or absolute
// under the base URL. Without a base URL the site is taken as served at a
// host's root, and an absolute URL names no file of it. Nothing for a URL
// of another site or out of the base's path.
std::optional<std::string> SiteFileOf(std::string_view url, const std::string& path, std::string_view baseUrl);

// A file of the site as a data: URL, e.g. "data:image/png;base64,iVBO...";
// nothing when it is no image a browser shows by its name (PNG, JPEG, GIF,
// WebP, SVG), cannot be read below ROOT, or is larger than `largest`.
std::optional<std::string> ImageDataUrl(const std::filesystem::path& root, const std::string& file,
                                        std::size_t largest);

// RFC 4648's Base64, padded.
std::string Base64(std::string_view bytes);
