/*
 * Turns the time of a run into a calendar day in UTC. RunDate chooses between the given value and
 * the clock time passed in, and checks the value's digits and range; Day then splits the time and
 * pads the parts with zeros. Both throw InputError for a time they cannot take.
 */
#include "compose/sitemap/rundate.h"

#include "compose/messages/quoting.h"

#include <algorithm>
#include <string_view>

namespace {

// 9999-12-31 23:59:59 UTC: a lastmod's year has four digits.
constexpr long long LastSecond = 253402300799;

std::string Day(std::time_t time)
{
    std::tm day{};
    // Outside the years 0 to 9999 the year would not come out as four digits. RunDate leaves this
    // check of `now` to Day.
    if (!::gmtime_r(&time, &day) || day.tm_year + 1900 > 9999 || day.tm_year + 1900 < 0)
        throw InputError("the date is beyond the year 9999");
    const auto digits = [](int value, std::size_t width) {
        std::string text = std::to_string(value);
        return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
    };
    return digits(day.tm_year + 1900, 4) + "-" + digits(day.tm_mon + 1, 2) + "-" + digits(day.tm_mday, 2);
}

} // namespace

std::string RunDate(const char* sourceDateEpoch, std::time_t now)
{
    if (!sourceDateEpoch)
        return Day(now);
    const std::string_view value = sourceDateEpoch;
    const bool digits =
        !value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    long long seconds = 0;
    bool inRange = digits;
    for (const char c : digits ? value : std::string_view()) {
        seconds = seconds * 10 + (c - '0');
        // Tested after each digit, so `seconds` is at most LastSecond when it is multiplied and
        // cannot overflow, however long the value is.
        if (seconds > LastSecond) {
            inRange = false;
            break;
        }
    }
    if (!digits || !inRange)
        throw InputError("SOURCE_DATE_EPOCH is not a number of seconds since 1970 (decimal digits, up to "
                         + std::to_string(LastSecond) + "): " + Quoted(value));
    return Day(static_cast<std::time_t>(seconds));
}
