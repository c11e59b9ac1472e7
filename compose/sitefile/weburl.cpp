#include "compose/sitefile/weburl.h"

#include <algorithm>

namespace {

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where a URL's scheme ends (its ":"), or npos for a text without one.
std::size_t SchemeEnd(std::string_view url)
{
    if (url.empty() || !IsAsciiLetter(url.front()))
        return std::string_view::npos;
    for (std::size_t at = 1; at < url.size(); ++at) {
        const char c = url[at];
        if (c == ':')
            return at;
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.')
            return std::string_view::npos;
    }
    return std::string_view::npos;
}

// An absolute URL cut into its scheme and host ("https://example.com"), its
// path, and the rest (query and fragment).
struct UrlParts {
    std::string_view Origin;
    std::string_view Path;
    std::string_view Rest;
};

UrlParts Split(std::string_view url)
{
    const std::size_t authority = url.find("//") + 2;
    const std::size_t pathStart = std::min(url.find_first_of("/?#", authority), url.size());
    const std::size_t restStart = std::min(url.find_first_of("?#", pathStart), url.size());
    return {url.substr(0, pathStart), url.substr(pathStart, restStart - pathStart), url.substr(restStart)};
}

// A path without its "." and ".." segments, as URLs resolve them.
std::string WithoutDotSegments(std::string_view path)
{
    std::string output;
    while (!path.empty()) {
        if (path.starts_with("../")) {
            path.remove_prefix(3);
        } else if (path.starts_with("./")) {
            path.remove_prefix(2);
        } else if (path.starts_with("/./")) {
            path.remove_prefix(2);
        } else if (path == "/.") {
            path = "/";
        } else if (path.starts_with("/../") || path == "/..") {
            path = path.size() == 3 ? "/" : path.substr(3);
            const std::size_t slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (path == "." || path == "..") {
            path = {};
        } else {
            const std::size_t end = std::min(path.find('/', 1), path.size());
            output.append(path.substr(0, end));
            path.remove_prefix(end);
        }
    }
    return output;
}

bool StaysAsIs(char c)
{
    constexpr std::string_view others = "-._~!$&'()*+,;=:@";
    return IsAsciiLetter(c) || IsAsciiDigit(c) || others.find(c) != std::string_view::npos;
}

std::string PercentEncoded(std::string_view part)
{
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : part) {
        if (StaysAsIs(c)) {
            encoded += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0xF];
        }
    }
    return encoded;
}

} // namespace

bool HasScheme(std::string_view url)
{
    return SchemeEnd(url) != std::string_view::npos;
}

bool IsAbsoluteHttpUrl(std::string_view url)
{
    const bool controlOrSpace = std::any_of(
        url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == '\x7F'; });
    if (controlOrSpace)
        return false;
    const std::size_t schemeEnd = SchemeEnd(url);
    if (schemeEnd == std::string_view::npos)
        return false;
    std::string scheme(url.substr(0, schemeEnd));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), AsciiLower);
    if ((scheme != "http" && scheme != "https") || url.substr(schemeEnd + 1, 2) != "//")
        return false;
    std::string_view authority = Split(url).Origin.substr(schemeEnd + 3);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    const std::size_t port = authority.rfind(':');
    const std::string_view host = port != std::string_view::npos && authority.find(']', port) == std::string_view::npos
        ? authority.substr(0, port)
        : authority;
    return !host.empty();
}

std::string ResolveUrl(std::string_view base, std::string_view reference)
{
    if (HasScheme(reference))
        return std::string(reference);
    const UrlParts parts = Split(base);
    if (reference.starts_with("//"))
        return std::string(base.substr(0, SchemeEnd(base) + 1)) + std::string(reference);
    if (reference.empty() || reference.front() == '#') {
        const std::size_t fragment = base.find('#');
        return std::string(base.substr(0, fragment)) + std::string(reference);
    }
    if (reference.front() == '?')
        return std::string(parts.Origin) + std::string(parts.Path) + std::string(reference);
    const std::size_t restStart = std::min(reference.find_first_of("?#"), reference.size());
    const std::string_view path = reference.substr(0, restStart);
    std::string merged;
    if (path.empty() || path.front() != '/') {
        // An empty base path stands for "/".
        const std::string_view folder = parts.Path.empty() ? "/" : parts.Path.substr(0, parts.Path.rfind('/') + 1);
        merged = std::string(folder) + std::string(path);
    } else {
        merged = path;
    }
    return std::string(parts.Origin) + WithoutDotSegments(merged) + std::string(reference.substr(restStart));
}

bool IsBaseUrl(std::string_view url)
{
    return IsAbsoluteHttpUrl(url) && url.find_first_of("?#") == std::string_view::npos;
}

std::string FileUrl(std::string_view base, std::string_view path, std::span<const std::string_view> indexFiles)
{
    std::string url(base);
    if (url.back() != '/')
        url += '/';
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        const bool last = end == path.size();
        if (!(last && std::find(indexFiles.begin(), indexFiles.end(), part) != indexFiles.end()))
            url += PercentEncoded(part);
        if (!last)
            url += '/';
        start = end + 1;
    }
    return url;
}

std::optional<std::string> FileBelow(std::string_view base, std::string_view url)
{
    if (!IsAbsoluteHttpUrl(base) || !IsAbsoluteHttpUrl(url))
        return std::nullopt;
    const UrlParts root = Split(base);
    const UrlParts file = Split(url);
    const auto lowered = [](std::string_view text) {
        std::string lower(text);
        for (char& c : lower)
            c = AsciiLower(c);
        return lower;
    };
    if (lowered(root.Origin) != lowered(file.Origin))
        return std::nullopt;
    std::string rootPath(root.Path.empty() ? "/" : root.Path);
    if (rootPath.back() != '/')
        rootPath += '/';
    const std::string path = WithoutDotSegments(file.Path);
    if (!path.starts_with(rootPath) || path.size() == rootPath.size() || path.back() == '/')
        return std::nullopt;
    std::string decoded;
    const std::string_view below = std::string_view(path).substr(rootPath.size());
    for (std::size_t at = 0; at < below.size(); ++at) {
        const auto hexValue = [](char c) {
            return IsAsciiDigit(c)                             ? c - '0'
                : AsciiLower(c) >= 'a' && AsciiLower(c) <= 'f' ? AsciiLower(c) - 'a' + 10
                                                               : -1;
        };
        if (below[at] == '%' && at + 2 < below.size() && hexValue(below[at + 1]) >= 0 && hexValue(below[at + 2]) >= 0) {
            const char c = static_cast<char>(hexValue(below[at + 1]) * 16 + hexValue(below[at + 2]));
            if (c == '/' || c == '\0')
                return std::nullopt;
            decoded += c;
            at += 2;
        } else {
            decoded += below[at];
        }
    }
    for (std::size_t start = 0; start <= decoded.size();) {
        const std::size_t end = std::min(decoded.find('/', start), decoded.size());
        const std::string_view part = std::string_view(decoded).substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return std::nullopt;
        start = end + 1;
    }
    return decoded;
}
