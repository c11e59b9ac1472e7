#include "compose/audit/cardimage.h"

#include "compose/files/pagefolder.h"
#include "compose/sitefile/weburl.h"

#include <system_error>
#include <utility>

namespace {

// Where a site given no base URL is taken to be served: a reserved name
// (RFC 2606), which no page's absolute URL means as its own site.
constexpr std::string_view HostRoot = "http://site.invalid/";

} // namespace

std::optional<std::string> SiteFileOf(std::string_view url, std::string_view path, std::string_view baseUrl)
{
    if (url.empty() || (HasScheme(url) && !IsAbsoluteHttpUrl(url)))
        return std::nullopt; // data:, mailto: and the like name no file
    const std::string_view base = baseUrl.empty() ? HostRoot : baseUrl;
    return FileBelow(base, ResolveUrl(FileUrl(base, path, {}), url));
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
