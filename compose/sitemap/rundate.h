// The date of a sitemap run, the day a changed page's lastmod takes.
#pragma once

#include <ctime>
#include <string>

// The day, in UTC, as YYYY-MM-DD: of SOURCE_DATE_EPOCH's value where it is
// set (`sourceDateEpoch`, as getenv gives it; null when unset), the
// reproducible-builds convention for a build's time, else of `now`. The value
// is decimal seconds since 1970-01-01 00:00:00 UTC, digits alone, as
// `date +%s` writes it, up to the last second of 9999; anything else, an
// empty value included, throws InputError saying so.
std::string RunDate(const char* sourceDateEpoch, std::time_t now);
