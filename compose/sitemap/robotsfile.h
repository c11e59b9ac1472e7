// The Sitemap line of a site's robots.txt, put in with every other byte of
// the user's file kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The robots.txt to write, from the one there is (none when the site has
// none) and the sitemap's absolute URL:
//   - without a robots.txt, one that lets every crawler fetch everything
//     and names the sitemap: "User-agent: *", "Allow: /", "Sitemap: URL",
//     each ended by LF;
//   - else the file with exactly one line for this sitemap. The Sitemap
//     lines (key "sitemap" in any case, before a ":") whose URL is this
//     sitemap's (its scheme and host compared in any case) are this site's:
//     the first stays where it is, as it is when it gives the URL exactly so,
//     else made "Sitemap: URL" with its own line end; the others go, each
//     with its line end. Sitemap lines naming any other URL (another host's
//     sitemap, a news sitemap of the site's own, an old address) are the
//     user's and stay, as do all other lines, byte for byte. A file with no
//     line of this site's gets "Sitemap: URL" at its end, after a line end
//     when its last line has none; the line end is the file's first (LF, CR
//     LF or CR), else LF.
std::string WithSitemapLine(const std::optional<std::string>& robotsTxt, std::string_view sitemapUrl);
