#include "compose/sitefile/socialkeys.h"

#include "compose/messages/quoting.h"
#include "compose/sitefile/weburl.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

void CheckAbsolute(std::string_view key, const std::string& url)
{
    if (!IsAbsoluteHttpUrl(url))
        throw InputError(Quoted(key) + " is not an absolute http(s) URL: " + Quoted(url));
}

// A URL that may be relative to the page's own.
void Resolve(std::string_view key, std::optional<std::string>& url, const std::optional<std::string>& pageUrl)
{
    if (!url)
        return;
    if (pageUrl)
        *url = ResolveUrl(*pageUrl, *url);
    else if (!HasScheme(*url))
        throw InputError(Quoted(key)
                         + " is not an absolute http(s) URL, and the page has no \"url\" to resolve it "
                           "against: "
                         + Quoted(*url));
    CheckAbsolute(key, *url);
}

bool IsLower(char c)
{
    return c >= 'a' && c <= 'z';
}

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsLocale(std::string_view locale)
{
    const std::size_t underscore = locale.find('_');
    if (underscore < 2 || underscore > 3 || locale.size() != underscore + 3)
        return false;
    const std::string_view language = locale.substr(0, underscore);
    const std::string_view territory = locale.substr(underscore + 1);
    return std::all_of(language.begin(), language.end(), IsLower)
        && std::all_of(territory.begin(), territory.end(), IsUpper);
}

// A width or height in pixels, as og:image:width and og:image:height take
// it: a whole number, without a sign or leading zeros.
bool IsPixels(std::string_view pixels)
{
    return !pixels.empty() && pixels.size() <= 5 && pixels.front() != '0'
        && std::all_of(pixels.begin(), pixels.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsHandle(std::string_view handle)
{
    if (handle.size() < 2 || handle.size() > 16 || handle.front() != '@')
        return false;
    return std::all_of(handle.begin() + 1, handle.end(),
                       [](char c) { return IsLower(c) || IsUpper(c) || (c >= '0' && c <= '9') || c == '_'; });
}

} // namespace

void ResolveSocialTags(SocialTags& tags)
{
    if (tags.Url)
        CheckAbsolute("url", *tags.Url);
    Resolve("canonical", tags.Canonical, tags.Url);
    Resolve("image", tags.Image, tags.Url);
    if (tags.Locale && !IsLocale(*tags.Locale))
        throw InputError("\"locale\" is not a language_TERRITORY locale such as en_US: " + Quoted(*tags.Locale));
    if (tags.Twitter && !IsHandle(*tags.Twitter))
        throw InputError("\"twitter\" is not an X handle such as @example (\"@\" and 1 to 15 letters, digits or "
                         "\"_\"): "
                         + Quoted(*tags.Twitter));
    if (tags.Type && tags.Type->empty())
        throw InputError("\"type\" is empty: an Open Graph type such as \"website\" or \"article\"");
    if (tags.TwitterCard && *tags.TwitterCard != "summary" && *tags.TwitterCard != "summary_large_image")
        throw InputError("\"twitterCard\" is not \"summary\" or \"summary_large_image\": " + Quoted(*tags.TwitterCard));
    for (const auto& [key, pixels] :
         {std::pair{"imageWidth", &tags.ImageWidth}, std::pair{"imageHeight", &tags.ImageHeight}})
        if (*pixels && !IsPixels(**pixels))
            throw InputError(Quoted(key) + " is not a whole number of pixels from 1 to 99999: " + Quoted(**pixels));
}
