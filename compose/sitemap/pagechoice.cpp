#include "compose/sitemap/pagechoice.h"

#include "compose/sitefile/weburl.h"
#include "compose/sitemap/percentencoding.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr std::array<std::string_view, LeftOutReasons> Codes{
    "not-found-page", "long-url", "robots-txt", "noindex", "redirect", "canonical-elsewhere",
};

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A URL as the web compares it; see CanonicalNamesUrl.
std::string ComparedUrl(std::string_view url, std::span<const std::string_view> indexFiles)
{
    url = url.substr(0, url.find('#'));
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos)
        return std::string(url);
    const std::size_t pathStart = std::min(url.find_first_of("/?", schemeEnd + 3), url.size());
    std::string origin(url.substr(0, pathStart));
    std::transform(origin.begin(), origin.end(), origin.begin(), AsciiLower);
    const std::string_view scheme = std::string_view(origin).substr(0, schemeEnd);
    for (const std::string_view ownPort : {scheme == "http" ? ":80" : ":443", ":"})
        if (std::string_view(origin).ends_with(ownPort))
            origin.resize(origin.size() - ownPort.size());
    std::string rest = NormalPercentEncoding(url.substr(pathStart));
    if (rest.empty() || rest.front() != '/')
        rest = "/" + rest;
    // Resolving the path against the host's root removes its dot segments
    // (but a path that starts "//" would be taken for a host).
    std::string compared = rest.starts_with("//") ? origin + rest : ResolveUrl(origin + "/", rest);
    const std::size_t queryStart = std::min(compared.find('?', origin.size()), compared.size());
    const std::string_view path = std::string_view(compared).substr(0, queryStart);
    const std::string_view last = path.substr(path.rfind('/') + 1);
    if (std::find(indexFiles.begin(), indexFiles.end(), last) != indexFiles.end())
        compared.erase(queryStart - last.size(), last.size());
    return compared;
}

bool IsUrlSpace(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

} // namespace

std::string_view LeftOutCode(LeftOut reason)
{
    return Codes[static_cast<std::size_t>(reason)];
}

bool IsNotFoundPage(std::string_view path)
{
    const std::string_view name = path.substr(path.rfind('/') + 1);
    constexpr std::string_view notFound = "404.html";
    return name.size() == notFound.size()
        && std::equal(name.begin(), name.end(), notFound.begin(), [](char a, char b) { return AsciiLower(a) == b; });
}

bool CanonicalNamesUrl(std::string_view href, std::string_view pageUrl, std::span<const std::string_view> indexFiles)
{
    // As a browser's URL parser reads an attribute's URL: C0 controls and
    // spaces around it go, and tabs and line ends anywhere in it.
    while (!href.empty() && IsUrlSpace(href.front()))
        href.remove_prefix(1);
    while (!href.empty() && IsUrlSpace(href.back()))
        href.remove_suffix(1);
    std::string cleaned;
    std::copy_if(href.begin(), href.end(), std::back_inserter(cleaned),
                 [](char c) { return c != '\t' && c != '\n' && c != '\r'; });
    return ComparedUrl(ResolveUrl(pageUrl, cleaned), indexFiles) == ComparedUrl(pageUrl, indexFiles);
}

std::optional<LeftOut> LeftOutByHead(const PageSnippet& snippet, std::string_view pageUrl,
                                     std::span<const std::string_view> indexFiles)
{
    if (snippet.NoIndex)
        return LeftOut::NoIndex;
    if (snippet.Refresh || snippet.RedirectScript)
        return LeftOut::Redirect;
    if (snippet.Canonical && !CanonicalNamesUrl(*snippet.Canonical, pageUrl, indexFiles))
        return LeftOut::CanonicalElsewhere;
    return std::nullopt;
}
