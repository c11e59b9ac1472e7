// One spelling for each part of a URL that can be written in several ways,
// so that two URLs, or a URL and a robots.txt rule, compare as the web
// compares them (RFC 3986, section 6.2.2): percent-encoding normalised.
#pragma once

#include <string>
#include <string_view>

// The text (a URL's path and query, or a robots.txt rule) with
//   - each "%XX" of an unreserved character (letters, digits, "-._~")
//     decoded, since it means the same as the character itself;
//   - every other "%XX" kept, its hex digits upper case (a "%2F" is not a
//     "/");
//   - each byte that a URL cannot hold as it is percent-encoded: bytes of
//     characters outside ASCII (as UTF-8 is written in URLs), controls,
//     space, and " < > \ ^ ` { | }, and a "%" that starts no "%XX".
// Reserved characters written as they are (/ ? # [ ] @ ! $ & ' ( ) * + , ; =
// and :) stay as they are.
std::string NormalPercentEncoding(std::string_view text);
