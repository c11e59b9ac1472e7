// The dates file of `metatag-compose sitemap --dates FILE`: for each page the
// sitemap lists, a digest of what a reader sees of it (PageDigest) and the
// date on which that last changed, its lastmod. The user keeps it beside
// the site's own files, outside the folder that is published; a run reads
// it, and writes it back with the pages of this run.
//
// It is one JSON object, written with one page on a line, in the order of
// the pages' paths:
//
//   {
//     "pages": {
//       "docs/index.html": {"digest": "9f1c0e3a5b7d2468", "lastmod": "2024-05-02"},
//       "index.html": {"digest": "03e6a1b2c4d5f789", "lastmod": "2024-04-30"},
//       "shop/caf%C3%A9.html": {"digest": "5a5a00ff12345678", "lastmod": "2024-05-02"}
//     }
//   }
//
//   - "pages" holds an object for each page listed, by its path below the
//     site's folder written as in its URL (PageKey): a page whose file is
//     renamed is a new page;
//   - "digest" is the FNV-1a 64 of what a reader sees (see PageDigest), as
//     16 lower-case hex digits;
//   - "lastmod" is the date, YYYY-MM-DD, of the first run that saw the page
//     with that digest.
//
// A run gives a page whose digest is the one in the file that page's
// lastmod, and any other page (new, or changed) the run's date; a run in
// which no reader would see a change leaves the file as it is. Pages no
// longer listed (gone, or left out now, say for noindex) leave the file, and
// one listed again later is new. Nothing else may be
// in it: a file that is not one of these (a site's JSON named by mistake,
// say) is refused, never written over.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

struct PageDate {
    std::uint64_t Digest = 0;
    std::string LastModified; // YYYY-MM-DD
    bool operator==(const PageDate&) const = default;
};

// By page key.
using PageDates = std::map<std::string, PageDate>;

// A page's key: its path below the site's folder, each "/"-separated part
// percent-encoded as its URL writes it (FileUrl), an index file's name
// ("index.html") included.
std::string PageKey(std::string_view path);

// The dates file's text read. Throws InputError, saying what is wrong, for
// text that is not such a file.
PageDates ReadPageDates(std::string_view text);

// The dates file's text, as above, written a page at a time in the order
// given, so that a run holds no more of each page than its line.
class PageDatesWriter {
public:
    void add(std::string_view key, const PageDate& date);
    // The whole text, ending in a line end.
    std::string finish() &&;

private:
    std::string m_text = "{\n  \"pages\": {";
    bool m_empty = true;
};

// Whether a text is a date as the file writes it: YYYY-MM-DD, of a month
// 01 to 12 and a day 01 to 31.
bool IsDate(std::string_view text);
