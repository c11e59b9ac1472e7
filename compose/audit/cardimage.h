// The picture a page's shared card shows, where it is a file of the site's:
// which file below ROOT its URL names, whether it is there, and its size.
// Standard C++ only.
#pragma once

#include "compose/images/imagesize.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The file below the site that an image URL of the page at `path` names,
// "/"-separated, resolved as a browser resolves it against the page's URL
// under `baseUrl` (RFC 3986): relative, from the host's root, or absolute
// under the base URL. Without a base URL the site is taken as served at a
// host's root, and an absolute URL names no file of it. Nothing for a URL
// of another site or out of the base's path, or of another scheme than
// http(s) (data:, say).
std::optional<std::string> SiteFileOf(std::string_view url, std::string_view path, std::string_view baseUrl);

// A file of the site's looked up: there or not, and its size where its
// format (PNG, GIF, JPEG, WebP) tells it.
struct SiteImage {
    bool Found = false;
    std::optional<ImageSize> Size;
};

// The site's images, each read once however many pages name it. Nothing
// outside the folder is read: no link is followed out of it.
class SiteImages {
public:
    explicit SiteImages(std::filesystem::path root);
    const SiteImage& lookUp(const std::string& file);

private:
    std::filesystem::path m_root;
    std::map<std::string, SiteImage> m_images;
};
