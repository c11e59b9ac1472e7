// metatag-compose sitemap ROOT --base-url URL [--dates FILE] [--check]:
// ROOT/sitemap.xml listing the pages of a finished site that a search engine
// should index, and the Sitemap line of ROOT/robots.txt.
//
// The pages are the HTML and XHTML files below ROOT (.html, .htm, .xhtml,
// .xht, any case; SitePages), read as the tool reads pages: beneath ROOT
// with no symbolic link followed, in the encoding a browser settles for them
// (pageencoding.h), the head as browsers with scripting on read it
// (ReadSnippet). Each is listed under its URL as a static host serves it
// (FileUrl: "docs/index.html" is "BASE/docs/"), unless it is left out for
// one of the reasons of pagechoice.h: a 404.html, a URL too long for a
// sitemap, a path that ROOT/robots.txt disallows for every crawler
// (robotsrules.h), a robots meta tag with noindex or none, a redirect, or a
// canonical link to another URL. ROOT/robots.txt is taken as the one that
// crawlers read, its rules matched against each URL's path from the host's
// root; where the base URL has a path of its own (ROOT served below
// "/blog/"), crawlers read only the host's robots.txt, and putting these
// lines there is the user's part.
//
// The files (SitemapBuilder): sitemap.xml, and past 50,000 URLs or 50 MB
// sitemap.xml as an index of sitemap-1.xml, sitemap-2.xml, ...; robots.txt
// with exactly one Sitemap line for sitemap.xml (WithSitemapLine); and with
// --dates, the dates file (sitemapdates.h), each page's lastmod the day its
// content last changed. Without --dates the sitemap gives no lastmod.
//
// Writing. Every file is written through a SiteWriter, once every page is
// read: all of a folder's files or none, synced, each replaced file's mode
// and owner kept. A file that would not change is not written at all (same
// inode, same times), and a folder with nothing to write is not touched. A
// file of the run's that another program changes after the run read it, or
// makes where there was none, is not written over: the run stops, and that
// folder stays as it was. A numbered sitemap that an earlier, larger run
// wrote and this run does not (sitemap-3.xml when two now do) is left as it
// is, and named on standard error: only the files of this run are touched.
//
// The dates file lives outside ROOT (one inside is refused: it would be
// published), in another folder and so another transaction: it is committed
// first, then ROOT's files. Should ROOT's commit then fail, the next run finds
// the same digests in the dates file, keeps their dates and writes the same
// sitemap as this run meant to: nothing is lost. (The other way round, a
// sitemap with the new dates and a dates file without them, the next run
// would give the changed pages its own date.)
//
// A page that cannot be read is told on standard error and counted, and the
// run writes nothing: a sitemap that lacks a page without a word would be a
// failure reported as success.
#pragma once

#include "compose/sitefile/socialkeys.h"
#include "compose/sitemap/pagechoice.h"
#include "compose/sitemap/rundate.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct SitemapRequest {
    std::filesystem::path Root;
    std::string BaseUrl;                               // the URL at which ROOT is served
    std::vector<std::string> IndexFiles{"index.html"}; // the file names that stand for their folder
    std::filesystem::path Dates;                       // the dates file; none when empty
    bool Check = false;                                // write nothing; show what would change
    std::string Today; // YYYY-MM-DD (RunDate), for the pages that changed; needed with Dates
    // Each page's language versions, by its file (SiteServing): listed with
    // its URL as xhtml:link elements.
    std::map<std::string, std::vector<LanguageVersion>> LanguageVersions{};
};

struct SitemapOutcome {
    // A file differed from what the run makes of it: written, or with Check
    // shown as a diff on standard output.
    bool WouldChange = false;
    std::size_t Listed = 0;
    std::array<std::size_t, LeftOutReasons> LeftOut{}; // by LeftOut
    std::size_t Unreadable = 0; // pages that could not be read, each told on standard error; nothing written then
};

// Runs the sitemap, and says on standard error, in one line, how many pages
// were listed and how many left out for each reason. The caller makes stop
// signals ask for a stop first (InstallStopSignals), as for the audit.
// Throws InputError for a base URL that is not an absolute http(s) URL
// without query or fragment, a dates file that is not one or is inside ROOT,
// or a malformed Today; std::runtime_error when ROOT or a folder below it
// cannot be read, or a file changed while it was read; std::system_error when
// a file cannot be read or written; Interrupted on a stop signal. Nothing is
// written when it throws, but for a failure of ROOT's commit after the dates
// file's (see above). The command line's exit status: 2 when it throws or a
// page could not be read, else with Check 3 when a file would change, else 0.
SitemapOutcome RunSitemap(const SitemapRequest& request);

// The run's line on standard error, without "metatag-compose: " and the
// line end: "12 pages listed; left out: 1 not-found-page, 0 long-url, ...".
std::string SitemapSummary(const SitemapOutcome& outcome);
