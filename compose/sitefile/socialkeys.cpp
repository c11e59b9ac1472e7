/*
 * Turns a page's social tags into values fit to write, in place, or throws InputError at the first
 * one that cannot stand. ResolveSocialTags() drives it: the page's own URL is checked first
 * because the canonical, image and logo URLs are then resolved against it, and the other values
 * follow. The small predicates just answer yes or no, so the messages are made in
 * ResolveSocialTags() and the two URL helpers. After a throw, the URLs handled before it stay
 * resolved in the caller's tags. Characters are compared as plain ASCII ranges, so the process
 * locale has no influence.
 */
#include "compose/sitefile/socialkeys.h"

#include "compose/messages/quoting.h"
#include "compose/sitefile/weburl.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace {

void CheckAbsolute(std::string_view key, const std::string& url)
{
    if (!IsAbsoluteHttpUrl(url))
        throw InputError(Quoted(key) + " is not an absolute http(s) URL: " + Quoted(url));
}

// A URL that may be relative to the page's own.
void Resolve(std::string_view key, std::optional<std::string>& url, const std::optional<std::string>& pageUrl)
{
    // An absent key stays absent: no default is filled in here, not even the page's URL for a
    // missing canonical.
    if (!url)
        return;
    if (pageUrl)
        *url = ResolveUrl(*pageUrl, *url);
    else if (!HasScheme(*url))
        throw InputError(Quoted(key)
                         + " is not an absolute http(s) URL, and the page has no \"url\" to resolve it "
                           "against: "
                         + Quoted(*url));
    // Runs on both paths, since having a scheme is not yet being http(s). The text was overwritten
    // above, so after resolving, the message quotes the resolved URL and not the one the page
    // gave.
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
    // Without an underscore, find() gives npos, which is above 3, so that case ends here before
    // any substr(). For "en_US" the underscore is at 2 and the size must be 5, which leaves
    // exactly two characters of territory.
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
    // Five digits without a leading zero cap the value at 99999 and rule out "0" and "0800". The
    // test for emptiness has to precede front(), which is undefined on an empty view.
    return !pixels.empty() && pixels.size() <= 5 && pixels.front() != '0'
        && std::all_of(pixels.begin(), pixels.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsHandle(std::string_view handle)
{
    // The sizes count the "@", so 2 to 16 here means 1 to 15 characters after it.
    if (handle.size() < 2 || handle.size() > 16 || handle.front() != '@')
        return false;
    return std::all_of(handle.begin() + 1, handle.end(),
                       [](char c) { return IsLower(c) || IsUpper(c) || (c >= '0' && c <= '9') || c == '_'; });
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number that `count` digits at `at` write, or -1.
int DigitsAt(std::string_view text, std::size_t at, std::size_t count)
{
    // Text that ends too early gives -1 like a wrong character does, so callers may ask for
    // positions past the end without checking the length first.
    if (text.size() < at + count)
        return -1;
    int number = 0;
    for (std::size_t index = at; index < at + count; ++index) {
        if (!IsDigit(text[index]))
            return -1;
        number = number * 10 + (text[index] - '0');
    }
    return number;
}

// An ISO 8601 calendar date, YYYY-MM-DD, or a date-time, the date, "T",
// hh:mm, optionally :ss and a fraction, then optionally Z or an offset
// +hh:mm or -hh:mm: the forms schema.org's Date and DateTime take.
bool IsIsoDateOrDateTime(std::string_view text)
{
    const int year = DigitsAt(text, 0, 4);
    const int month = DigitsAt(text, 5, 2);
    const int day = DigitsAt(text, 8, 2);
    // The order matters: a day of 1 or more proves that at least 10 characters exist, and only
    // then are text[4] and text[7] read. The -1 of a failed read falls out through the same range
    // tests.
    if (year < 0 || month < 1 || month > 12 || day < 1 || text[4] != '-' || text[7] != '-')
        return false;
    constexpr int days[]{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // February has 29 in the table and is cut back here for common years: 2000 is a leap year
    // through the 400 rule, 1900 is not.
    if (day > days[month - 1] || (month == 2 && day == 29 && !leap))
        return false;
    if (text.size() == 10)
        return true;
    const int hour = DigitsAt(text, 11, 2);
    const int minute = DigitsAt(text, 14, 2);
    // text[10] exists because the text is longer than a bare date, and text[13] is reached only
    // once the minute's digits, at 14 and 15, were found.
    if (text[10] != 'T' || hour < 0 || hour > 23 || minute < 0 || minute > 59 || text[13] != ':')
        return false;
    std::size_t at = 16;
    if (at < text.size() && text[at] == ':') {
        const int second = DigitsAt(text, at + 1, 2);
        if (second < 0 || second > 59)
            return false;
        // Steps over ":ss", from 16 to 19, where a fraction or the zone may begin.
        at += 3;
        if (at < text.size() && text[at] == '.') {
            const std::size_t digits = at + 1;
            at = digits;
            while (at < text.size() && IsDigit(text[at]))
                ++at;
            if (at == digits)
                return false;
        }
    }
    if (at == text.size())
        return true;
    if (text.substr(at) == "Z")
        return true;
    const int offsetHour = DigitsAt(text, at + 1, 2);
    const int offsetMinute = DigitsAt(text, at + 4, 2);
    // For "+01:00" the hour is at 1, the colon at 3 and the minute at 4, six characters in all.
    // The size is compared before text[at + 3] is read.
    return (text[at] == '+' || text[at] == '-') && text.size() == at + 6 && text[at + 3] == ':' && offsetHour >= 0
        && offsetHour <= 23 && offsetMinute >= 0 && offsetMinute <= 59;
}

bool IsAlpha(char c)
{
    return IsLower(c) || IsUpper(c);
}

bool IsAlnum(char c)
{
    return IsAlpha(c) || IsDigit(c);
}

bool AllOf(std::string_view part, bool (*is)(char))
{
    return std::all_of(part.begin(), part.end(), is);
}

} // namespace

bool IsLanguageTag(std::string_view tag)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        // At the last part find() gives npos, which min() turns into the end. An empty tag thus
        // yields one empty part, so parts[0] exists and the loop below refuses it.
        const std::size_t end = std::min(tag.find('-', start), tag.size());
        parts.push_back(tag.substr(start, end - start));
        if (end == tag.size())
            break;
        start = end + 1;
    }
    for (std::string_view part : parts)
        if (part.empty() || part.size() > 8 || !AllOf(part, IsAlnum))
            return false;
    std::size_t at = 0;
    // Captures the position by reference, so the answer is about wherever the walk stands when it
    // is called: first at the start, later after the extensions.
    const auto privateUse = [&] {
        // "x" and one or more parts of 1 to 8 characters, to the end.
        return at + 1 < parts.size() && (parts[at] == "x" || parts[at] == "X");
    };
    if (privateUse())
        return true;
    if (parts[at].size() < 2 || !AllOf(parts[at], IsAlpha))
        return false;
    const bool shortLanguage = parts[at].size() <= 3;
    ++at;
    // Up to three extended language subtags, of 3 letters, after a short
    // language.
    for (int extlang = 0;
         shortLanguage && extlang < 3 && at < parts.size() && parts[at].size() == 3 && AllOf(parts[at], IsAlpha);
         ++extlang)
        ++at;
    if (at < parts.size() && parts[at].size() == 4 && AllOf(parts[at], IsAlpha))
        ++at;
    if (at < parts.size()
        && ((parts[at].size() == 2 && AllOf(parts[at], IsAlpha))
            || (parts[at].size() == 3 && AllOf(parts[at], IsDigit))))
        ++at;
    // A variant has 5 to 8 characters, or 4 beginning with a digit, as 1901 in "de-CH-1901".
    while (at < parts.size() && ((parts[at].size() >= 5) || (parts[at].size() == 4 && IsDigit(parts[at].front()))))
        ++at;
    // Extensions: a singleton other than x, then parts of 2 to 8.
    while (at + 1 < parts.size() && parts[at].size() == 1 && parts[at] != "x" && parts[at] != "X"
           && parts[at + 1].size() >= 2) {
        ++at;
        while (at < parts.size() && parts[at].size() >= 2)
            ++at;
    }
    if (at < parts.size() && privateUse())
        return true;
    // Each step above takes what fits and moves on, so a misplaced part is simply left over: in
    // "en-Latn-abc" nothing takes "abc", and the tag is refused.
    return at == parts.size();
}

void ResolveSocialTags(SocialTags& tags)
{
    if (tags.Url)
        CheckAbsolute("url", *tags.Url);
    Resolve("canonical", tags.Canonical, tags.Url);
    Resolve("image", tags.Image, tags.Url);
    Resolve("logo", tags.Logo, tags.Url);
    if (tags.Lang && !IsLanguageTag(*tags.Lang))
        throw InputError("\"lang\" is not a BCP 47 language tag such as en, de or pt-BR: " + Quoted(*tags.Lang));
    // The pairs hold pointers to the optionals, so one star reaches the optional and two its text.
    for (const auto& [key, date] : {std::pair{"published", &tags.Published}, std::pair{"modified", &tags.Modified}})
        if (*date && !IsIsoDateOrDateTime(**date))
            throw InputError(Quoted(key)
                             + " is not an ISO 8601 date or date-time such as 2026-03-01 or 2026-03-01T09:30:00Z: "
                             + Quoted(**date));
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
