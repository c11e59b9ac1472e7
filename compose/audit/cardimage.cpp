#include "compose/audit/cardimage.h"

#include "compose/files/pagefolder.h"
#include "compose/sitefile/weburl.h"

#include <system_error>
#include <utility>

namespace {

// The address a site without a base URL is taken to be served at: only its
// paths are compared.
constexpr std::string_view HostRoot = "http://site.invalid/";

} // namespace

std::optional<std::string> SiteFileOfImage(std::string_view image, std::string_view pagePath, std::string_view baseUrl)
{
    const std::string_view base = baseUrl.empty() ? HostRoot : baseUrl;
    if (HasScheme(image) && baseUrl.empty())
        return std::nullopt;
    return FileBelow(base, ResolveUrl(FileUrl(base, pagePath, {}), image));
}

SiteImages::SiteImages(std::filesystem::path root)
    : m_root(std::move(root))
{
}

const SiteImage& SiteImages::lookUp(const std::string& file)
{
    const auto [at, isNew] = m_images.try_emplace(file);
    if (!isNew)
        return at->second;
    try {
        const std::string bytes = ReadFileBelow(m_root, file);
        at->second = {true, ImageSizeOf(bytes)};
    } catch (const std::system_error&) {
        // Not there, or not to be read from below the folder: a card
        // cannot show it either way.
    }
    return at->second;
}
