/*
 * Turns an image file of the site into a data: URL. The type comes from the file's name alone and
 * is settled first, so a file of another kind is not even read; then the bytes are read, held
 * against the limit and encoded. Each of these failures gives nothing rather than an exception.
 */
#include "compose/audit/reportimage.h"

#include "compose/files/pagefolder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>
#include <utility>

namespace {

std::string_view ImageType(const std::string& path)
{
    constexpr std::array<std::pair<std::string_view, std::string_view>, 6> types{{{".png", "image/png"},
                                                                                  {".jpg", "image/jpeg"},
                                                                                  {".jpeg", "image/jpeg"},
                                                                                  {".gif", "image/gif"},
                                                                                  {".webp", "image/webp"},
                                                                                  {".svg", "image/svg+xml"}}};
    std::string extension = std::filesystem::path(path).extension().string();
    // Lowered so that "photo.JPG" finds ".jpg". The lambda takes an unsigned char because
    // std::tolower is undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [known, type] : types)
        if (extension == known)
            return type;
    return {};
}

} // namespace

std::optional<std::string> ImageDataUrl(const std::filesystem::path& root, const std::string& file, std::size_t largest)
{
    const std::string_view type = ImageType(file);
    if (type.empty())
        return std::nullopt;
    try {
        const std::string bytes = ReadFileBelow(root, file);
        // The limit is on the file's bytes; the URL is about a third longer.
        if (bytes.size() > largest)
            return std::nullopt;
        return "data:" + std::string(type) + ";base64," + Base64(bytes);
    } catch (const std::system_error&) {
        return std::nullopt; // shown by its address, as one of another site is
    }
}

std::string Base64(std::string_view bytes)
{
    constexpr std::string_view Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    encoded.reserve((bytes.size() + 2) / 3 * 4);
    // Three bytes make four digits, and a short last group is padded: "M" gives "TQ==", "Ma" gives
    // "TWE=".
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const auto byte = [&](std::size_t index) {
            return index < bytes.size() ? static_cast<unsigned char>(bytes[index]) : 0u;
        };
        // The cast in `byte` matters here: a char above 127 may be negative, and its sign bits
        // would spill over the other bytes of the group.
        const unsigned int group = byte(at) << 16 | byte(at + 1) << 8 | byte(at + 2);
        encoded += Digits[group >> 18 & 63];
        encoded += Digits[group >> 12 & 63];
        encoded += at + 1 < bytes.size() ? Digits[group >> 6 & 63] : '=';
        encoded += at + 2 < bytes.size() ? Digits[group & 63] : '=';
    }
    return encoded;
}
