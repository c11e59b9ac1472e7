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

// The file below the site's folder that an image's URL names, resolved as a
// browser resolves it against the page at `pagePath` below the folder: a
// relative URL, or an absolute one under `baseUrl` (the site's address;
// none: the folder is its host's root). Nothing for an image elsewhere.
std::optional<std::string> SiteFileOfImage(std::string_view image, std::string_view pagePath, std::string_view baseUrl);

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
