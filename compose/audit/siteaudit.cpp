/*
 * Audits a site one page at a time, then answers for the site as a whole. audit() decodes a page,
 * reads its snippet, measures its title and description and appends the findings; on the way it
 * records what later comparison needs: pages by title and by description, page addresses and
 * hreflang links. duplicates() and unreturnedLanguageLinks() read these records, so they are
 * complete only after the last audit(), while the sitemap's pages must be set before the first.
 * URLs and files are compared by normalised path, with percent-encoding made one way.
 */
#include "compose/audit/siteaudit.h"

#include "compose/html/headmerge.h"
#include "compose/html/htmltext.h"
#include "compose/html/pageencoding.h"
#include "compose/sitefile/socialkeys.h"
#include "compose/sitefile/weburl.h"
#include "compose/sitemap/percentencoding.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace {

// One row of Texts. A FindingKind's number is the row's index, so the rows must stand in the order
// of the enumerators.
struct FindingText {
    std::string_view Code;
    Severity Level;
    std::string_view Advice;
};

// The severities follow what the pages' readers lose: no title is an error
// (Google Search Central's title links take it, Lighthouse's SEO audit
// "Document has a <title> element"); a title or description cut in results,
// missing, several or shared is a warning (Google Search Central: "Control
// your title links" and "Control your snippets"; Lighthouse's "Document has
// a meta description"), as is an Open Graph object without its required
// og:image (ogp.me) and a canonical link that sends search engines to
// another page; lengths past the writing tips, noindex and redirects (often
// meant), and a missing canonical link (Google picks one) are notices.
constexpr FindingText Texts[] = {
    {"title-missing", Severity::Error, "add a title element to the page's head"},
    {"title-empty", Severity::Error, "write the page's title"},
    {"title-cut", Severity::Warning, "shorten the title: a result shows only what fits its line"},
    {"title-long", Severity::Notice, "shorten the title to the writing tips' length"},
    {"several-titles", Severity::Warning, "keep one title element"},
    {"duplicate-title", Severity::Warning, "give each page a title of its own"},
    {"description-missing", Severity::Warning, "add a description meta tag"},
    {"description-empty", Severity::Warning, "write the page's description"},
    {"description-cut", Severity::Warning, "shorten the description: a result shows only what fits its two lines"},
    {"description-long", Severity::Notice, "shorten the description to the writing tips' length"},
    {"several-descriptions", Severity::Warning, "keep one description meta tag"},
    {"duplicate-description", Severity::Warning, "give each page a description of its own"},
    {"noindex", Severity::Notice, "take noindex out of the robots tag if the page should be found"},
    {"redirect", Severity::Notice, "link to the page it sends readers to instead, or redirect on the server"},
    {"canonical-missing", Severity::Notice, "add a link rel=\"canonical\" with the page's own address"},
    {"canonical-elsewhere", Severity::Warning, "point the canonical link at the page itself, unless it is a copy"},
    {"several-canonicals", Severity::Warning, "keep one canonical link: search engines take none of several"},
    {"og-without-image", Severity::Warning, "add an og:image, which a shared link shows as its picture"},
    {"og-image-relative", Severity::Warning, "give og:image as an absolute URL, which the Open Graph protocol asks"},
    {"encoding-undeclared", Severity::Warning,
     "declare the page's encoding (<meta charset=\"utf-8\"> first in the head): browsers guess it otherwise"},
    {"sitemap-lists-excluded", Severity::Warning,
     "leave the page out of the sitemap, or let it be indexed: a sitemap lists the pages to index"},
    {"og-url-not-canonical", Severity::Warning,
     "give og:url the page's canonical URL: a shared link counts and shows the object at that URL"},
    {"viewport-missing", Severity::Warning,
     "add <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">: phones show the page shrunk"},
    {"lang-missing", Severity::Notice, "give the html element a lang attribute (<html lang=\"en\">)"},
    {"title-short", Severity::Notice, "say in the title what the page is about: a word such as \"Home\" says little"},
    {"description-short", Severity::Notice, "sum up the page in the description, in a sentence or two"},
    {"og-missing", Severity::Notice,
     "add Open Graph tags (og:title, og:type, og:image, og:url): a shared link shows only what the site it is "
     "shared on guesses"},
    {"og-image-not-found", Severity::Warning, "put the image where og:image names it, or name the one that is there"},
    {"og-image-small", Severity::Warning,
     "give og:image a picture of at least 200 x 200 px (300 x 157 for a summary_large_image card)"},
    {"lang-invalid", Severity::Notice, "give lang a language tag such as \"en\" or \"pt-BR\" (BCP 47)"},
    {"json-ld-invalid", Severity::Warning, "mend the JSON-LD script: search engines pass over one that is no JSON"},
    {"twitter-image-relative", Severity::Warning, "give twitter:image as an absolute URL, which X's cards take it as"},
    {"twitter-image-not-found", Severity::Warning,
     "put the image where twitter:image names it, or name the one that is there"},
    {"hreflang-no-return", Severity::Warning,
     "link the language version back to this page with an hreflang link: search engines ignore links not "
     "returned"},
};
// Catches a kind added without its row, as long as HreflangNoReturn stays the last enumerator; a
// new last one must be named here. Two rows in the wrong order still compile, and would give each
// kind the other's code, severity and advice.
static_assert(std::size(Texts) == static_cast<std::size_t>(FindingKind::HreflangNoReturn) + 1,
              "a text for each finding");

// Titles and descriptions too short to say what the page is: Google Search
// Central asks for titles that describe the page, not vague ones such as
// "Home" or "Profile"; the writing tips ask for a description of a few
// sentences.
constexpr std::size_t ShortTitleCharacters = 10;
// Compared with "less than", in characters and not bytes: a description of exactly 50 passes.
constexpr std::size_t ShortDescriptionCharacters = 50;

// The least size of a card's image: 200 x 200 px for Facebook's link
// previews (its sharing documentation), and 300 x 157 for X's
// summary_large_image card (its card documentation), whose summary card
// takes 144 x 144.
struct CardSize {
    unsigned Width, Height;
};
// Which of the two applies depends on the page's twitter:card. A picture of 400 x 160 px is large
// enough for a summary_large_image card, but under the 200 px of height asked otherwise.
constexpr CardSize LeastCardImage{200, 200};
constexpr CardSize LeastLargeCardImage{300, 157};

// The findings of a title, or of a description.
struct TextKinds {
    // Lets one routine, textFindings in audit(), serve titles and descriptions alike. The
    // constants below fill the fields by position, and since the six kinds share a type, a swapped
    // pair would compile and report the wrong finding.
    FindingKind Missing, Empty, Cut, Long, Several, Short;
    std::size_t LeastCharacters;
};

constexpr TextKinds TitleKinds{FindingKind::TitleMissing, FindingKind::TitleEmpty,    FindingKind::TitleCut,
                               FindingKind::TitleLong,    FindingKind::SeveralTitles, FindingKind::TitleShort,
                               ShortTitleCharacters};
constexpr TextKinds DescriptionKinds{FindingKind::DescriptionMissing,  FindingKind::DescriptionEmpty,
                                     FindingKind::DescriptionCut,      FindingKind::DescriptionLong,
                                     FindingKind::SeveralDescriptions, FindingKind::DescriptionShort,
                                     ShortDescriptionCharacters};

// For messages only: quotes inside the text are not escaped.
std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

std::string Pixels(double pixels)
{
    // Rounds to the nearest pixel by adding a half and truncating, which holds for widths of zero
    // and up: 600.4 gives "600 px", 600.5 gives "601 px". Whether a text is cut is not decided
    // from this rounded figure.
    return std::to_string(static_cast<long>(pixels + 0.5)) + " px";
}

// A URL taken apart as far as comparing pages needs.
struct UrlParts {
    std::string Origin; // "scheme://host", lowered; empty when not given
    std::string Path;   // from its first "/", without query and fragment
};

UrlParts SplitAbsolute(std::string_view url)
{
    url = url.substr(0, url.find_first_of("?#"));
    UrlParts parts;
    const std::size_t authority = url.find("//");
    // Without "//" the origin ends after the first colon; where there is no colon either, npos + 1
    // wraps to 0 and the whole text becomes the path.
    const std::size_t pathStart =
        authority == std::string_view::npos ? url.find(':') + 1 : url.find('/', authority + 2);
    parts.Origin = std::string(url.substr(0, pathStart));
    parts.Origin = AsciiLowered(parts.Origin);
    // A host with nothing after it names the root, so it compares equal to the same host with "/".
    parts.Path = pathStart == std::string_view::npos ? "/" : std::string(url.substr(pathStart));
    return parts;
}

// A path with its "." and ".." segments resolved, and one of `indexFiles`
// at its end standing for its folder.
std::string NormalPath(std::string_view path, const std::vector<std::string>& indexFiles)
{
    std::vector<std::string_view> segments;
    // Starts after the leading "/", which the path is expected to have. With index.html as an
    // index file, "/a/../b/index.html" goes: push "a", pop it, push "b", push "index.html", blank
    // that last one, and join to "/b/".
    std::size_t at = 1;
    // The "<=" lets a path that ends in "/" yield one last empty segment, which is what puts the
    // slash back when the segments are joined: "/b/" stays "/b/" and does not become "/b".
    while (at <= path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view segment = path.substr(at, end - at);
        if (segment == "..") {
            // A ".." above the root is dropped, as URL resolution does.
            if (!segments.empty())
                segments.pop_back();
        } else if (segment != ".") {
            segments.push_back(segment);
        }
        // A dot segment at the end names a folder, so an empty segment is added for its slash:
        // "/a/b/.." becomes "/a/", not "/a".
        if (end == path.size() && (segment == "." || segment == ".."))
            segments.emplace_back();
        at = end + 1;
    }
    // Blanked rather than removed, to keep the folder's slash: "/b/index.html" equals "/b/" but
    // not "/b".
    if (!segments.empty() && std::find(indexFiles.begin(), indexFiles.end(), segments.back()) != indexFiles.end())
        segments.back() = {};
    std::string normal;
    for (std::string_view segment : segments)
        normal += "/" + std::string(segment);
    return normal.empty() ? "/" : normal;
}

// An absolute URL as the page it names: its scheme and host lowered, its
// path's "." and ".." resolved, an index file standing for its folder and
// its percent-encoding made one way, without query and fragment.
std::string PageAddress(std::string_view url, const std::vector<std::string>& indexFiles)
{
    // A page's own address and the targets of hreflang links both go through here, so that equal
    // strings mean the same page.
    const UrlParts parts = SplitAbsolute(url);
    return parts.Origin + NormalPercentEncoding(NormalPath(parts.Path, indexFiles));
}

// How an absolute URL that names the page's path differs from the page's
// own address below `baseUrl`, where only its scheme ("http", not
// "https") or only its host does: a site served at two addresses, or moved
// from one. Empty otherwise.
std::string OnlyOriginDiffers(std::string_view url, const std::string& path, std::string_view baseUrl,
                              const std::vector<std::string>& indexFiles)
{
    if (baseUrl.empty() || !HasScheme(url))
        return {};
    const UrlParts site = SplitAbsolute(baseUrl);
    const UrlParts given = SplitAbsolute(url);
    // The page's path on the site, joined with exactly one slash whether or not the base URL ends
    // in one.
    const std::string sitePath = (site.Path.ends_with('/') ? site.Path : site.Path + "/") + path;
    // With the same origin there is nothing to explain, and with another path the URL names
    // another page, so the origin is not the only difference.
    if (given.Origin == site.Origin
        || NormalPercentEncoding(NormalPath(given.Path, indexFiles))
            != NormalPercentEncoding(NormalPath(sitePath, indexFiles)))
        return {};
    const auto scheme = [](std::string_view origin) { return origin.substr(0, origin.find(':')); };
    const auto host = [](std::string_view origin) {
        // The host runs to the end of the origin, a port included. Where there is no "//", npos +
        // 2 wraps to 1, and the bound keeps substr from throwing on an empty origin.
        return origin.substr(std::min(origin.find("//") + 2, origin.size()));
    };
    if (host(given.Origin) == host(site.Origin))
        return ", only its scheme differs from the site's (" + std::string(scheme(given.Origin)) + ", not "
            + std::string(scheme(site.Origin)) + ")";
    if (scheme(given.Origin) == scheme(site.Origin))
        return ", only its host differs from the site's (" + std::string(host(given.Origin)) + ", not "
            + std::string(host(site.Origin)) + ")";
    // Scheme and host both differ, so no single cause can be named.
    return {};
}

} // namespace

std::string_view FindingCode(FindingKind kind)
{
    return Texts[static_cast<std::size_t>(kind)].Code;
}

Severity FindingSeverity(FindingKind kind)
{
    return Texts[static_cast<std::size_t>(kind)].Level;
}

std::string_view SeverityName(Severity severity)
{
    // There is no default label, so that a compiler can warn of a severity added without its name.
    // Error leaves the switch for the return below, which gives every path a value.
    switch (severity) {
    case Severity::Notice:
        return "notice";
    case Severity::Warning:
        return "warning";
    case Severity::Error:
        break;
    }
    return "error";
}

std::string_view FindingAdvice(FindingKind kind)
{
    return Texts[static_cast<std::size_t>(kind)].Advice;
}

bool CanonicalIsPage(std::string_view href, const std::string& path, std::string_view baseUrl,
                     const std::vector<std::string>& indexFiles)
{
    // With no base URL the page has an empty origin and a path from "/": "a/b.html" becomes
    // "/a/b.html". With a base path of "/docs" it becomes "/docs/a/b.html".
    UrlParts page = baseUrl.empty() ? UrlParts{} : SplitAbsolute(baseUrl);
    if (page.Path.empty() || page.Path.back() != '/')
        page.Path += '/';
    page.Path += path;

    // Whitespace around an attribute's URL is no part of it.
    while (!href.empty() && (href.front() == ' ' || href.front() == '\t' || href.front() == '\n'))
        href.remove_prefix(1);
    while (!href.empty() && (href.back() == ' ' || href.back() == '\t' || href.back() == '\n'))
        href.remove_suffix(1);
    UrlParts canonical;
    if (HasScheme(href)) {
        canonical = SplitAbsolute(href);
    } else if (href.substr(0, 2) == "//") {
        // An address that starts with "//" takes the page's scheme, colon included. With no base
        // URL there is none to add and it stays as it is.
        canonical = SplitAbsolute(std::string(page.Origin.substr(0, page.Origin.find(':') + 1)) + std::string(href));
    } else {
        canonical.Origin = page.Origin;
        href = href.substr(0, href.find_first_of("?#"));
        // A path from the root is taken as it is; any other is put after the page's folder:
        // "c.html" on "/docs/a/b.html" gives "/docs/a/c.html". Its dot segments are left for
        // NormalPath below.
        canonical.Path = href.substr(0, 1) == "/" ? std::string(href)
                                                  : page.Path.substr(0, page.Path.rfind('/') + 1) + std::string(href);
    }
    // Without a base URL the site's origin is unknown, so only the paths are compared and a
    // canonical on any host can match.
    const bool sameOrigin = baseUrl.empty() || canonical.Origin == page.Origin;
    // The page's path is its file's name; the canonical's, a URL's, which
    // may percent-encode the same bytes either way.
    return sameOrigin
        && NormalPercentEncoding(NormalPath(canonical.Path, indexFiles))
        == NormalPercentEncoding(NormalPath(page.Path, indexFiles));
}

SiteAudit::SiteAudit(AuditLimits limits, const std::filesystem::path& root)
    : m_limits(std::move(limits))
{
    // Without a root there is no folder to look in, and audit() then gives no finding about a
    // picture being absent or too small.
    if (!root.empty())
        m_images.emplace(root);
}

MeasuredText SiteAudit::measure(const std::vector<std::string>& texts, double pixelSize, double maxPixels)
{
    MeasuredText measured;
    // Present stays false only when there is no element at all; one that is there but empty is
    // Present with an empty Text, and the two get different findings.
    if (texts.empty())
        return measured;
    measured.Present = true;
    // Only the first of several is measured; how many there were is reported apart from this.
    measured.Text = texts.front();
    measured.Characters = CharacterCount(measured.Text);
    CutText cut = CutToWidth(m_measurer, measured.Text, pixelSize, maxPixels);
    measured.Pixels = cut.Width;
    measured.Shown = std::move(cut.Shown);
    measured.Cut = cut.Cut;
    return measured;
}

// Call it once for each page: every call appends the path to the records behind duplicates(), so a
// page audited twice would appear as a duplicate of itself.
PageAudit SiteAudit::audit(const std::string& path, std::string_view page)
{
    PageAudit audit;
    audit.Path = path;
    const PageSyntax syntax = SyntaxOfPageFile(path);
    // The encoding is worked out from the raw bytes, by the rules of the file's syntax. The byte
    // order mark is then skipped, so that it does not become part of the decoded text.
    const PageEncoding encoding = syntax == PageSyntax::Xhtml ? SniffXhtmlEncoding(page) : SniffHtmlEncoding(page);
    audit.Snippet = ReadSnippet(DecodeToUtf8(page.substr(encoding.ByteOrderMarkLength), encoding.Name));
    const PageSnippet& snippet = audit.Snippet;
    audit.Title = measure(snippet.Titles, TitlePixelSize, m_limits.TitlePixels);
    audit.Description = measure(snippet.Descriptions, DescriptionPixelSize, m_limits.DescriptionPixels);

    std::vector<Finding>& findings = audit.Findings;
    const auto find = [&findings](FindingKind kind, std::string detail) {
        findings.push_back({kind, std::move(detail)});
    };
    // One text can have several findings, such as cut and long together. Only a missing one ends
    // the checks.
    const auto textFindings = [&](const MeasuredText& text, std::size_t count, double maxPixels,
                                  std::size_t maxCharacters, const TextKinds& kinds, std::string_view name) {
        if (!text.Present) {
            find(kinds.Missing, "no " + std::string(name));
            return;
        }
        if (text.Text.empty())
            find(kinds.Empty, "the " + std::string(name) + " is empty");
        if (text.Cut)
            find(kinds.Cut, Pixels(text.Pixels) + " over " + Pixels(maxPixels) + ", shown as " + Quoted(text.Shown));
        if (text.Characters > maxCharacters)
            find(kinds.Long, std::to_string(text.Characters) + " characters over " + std::to_string(maxCharacters));
        // An empty text has zero characters and its own finding, so it is kept out of this one.
        // The title "Home" gives: 4 characters: "Home".
        if (!text.Text.empty() && text.Characters < kinds.LeastCharacters)
            find(kinds.Short, std::to_string(text.Characters) + " characters: " + Quoted(text.Text));
        if (count > 1)
            find(kinds.Several, std::to_string(count) + " " + std::string(name) + "s");
    };
    // A page kept out of results, or one that sends readers on, shows no
    // title or description of its own there, and shares none.
    const bool shown = !snippet.NoIndex && !snippet.Refresh && !snippet.RedirectScript;
    // Only noindex silences the title and description findings; a page that redirects still gets
    // them, though `shown` is false for it.
    if (!snippet.NoIndex) {
        textFindings(audit.Title, snippet.Titles.size(), m_limits.TitlePixels, m_limits.TitleCharacters, TitleKinds,
                     "title");
        textFindings(audit.Description, snippet.Descriptions.size(), m_limits.DescriptionPixels,
                     m_limits.DescriptionCharacters, DescriptionKinds, "description");
    }
    if (snippet.NoIndex)
        find(FindingKind::NoIndex, "a robots meta tag with noindex");
    if (snippet.Refresh || snippet.RedirectScript)
        find(FindingKind::Redirect, snippet.Refresh ? "a meta refresh" : "a redirect script");
    // False when there is no canonical link, so a page without one is not taken for a copy in the
    // sitemap check further down.
    const bool elsewhere =
        snippet.Canonical && !CanonicalIsPage(*snippet.Canonical, path, m_limits.BaseUrl, m_limits.IndexFiles);
    if (!snippet.Canonical)
        find(FindingKind::CanonicalMissing, "no canonical link");
    else if (elsewhere)
        find(FindingKind::CanonicalElsewhere,
             "canonical " + Quoted(*snippet.Canonical)
                 + OnlyOriginDiffers(*snippet.Canonical, path, m_limits.BaseUrl, m_limits.IndexFiles));
    // The same address repeated is no finding; one that differs from the first is. The count then
    // takes in the repeats: two equal links and another give "3 canonical links". With no links
    // the lambda does not run, so front() is not called on an empty list.
    if (std::any_of(snippet.Canonicals.begin(), snippet.Canonicals.end(),
                    [&snippet](const std::string& href) { return href != snippet.Canonicals.front(); }))
        find(FindingKind::SeveralCanonicals, std::to_string(snippet.Canonicals.size()) + " canonical links");
    if (shown && !snippet.OpenGraph)
        find(FindingKind::OpenGraphMissing, "no Open Graph tags");
    if (snippet.OpenGraph && snippet.OpenGraphImage.empty())
        find(FindingKind::OpenGraphWithoutImage, "Open Graph tags without og:image");
    // A card's picture, og:image or X's twitter:image: an absolute URL, and
    // where it is a file of the site, one that is there, of a size the card
    // shows.
    const auto cardImage = [&](std::string_view property, const std::string& url, FindingKind relative,
                               FindingKind notFound, std::optional<FindingKind> small) {
        // An absent og:image has its finding above, and twitter:image is optional.
        if (url.empty())
            return;
        // Does not return: a relative address can still name a file of the site, so one picture
        // may be reported both as relative and as not there.
        if (!HasScheme(url))
            find(relative, std::string(property) + " " + Quoted(url));
        // No file when pictures are not looked up, or when the address is not one of the site's;
        // nothing more can be said of it then.
        const std::optional<std::string> file = m_images ? SiteFileOf(url, path, m_limits.BaseUrl) : std::nullopt;
        if (!file)
            return;
        const SiteImage& image = m_images->lookUp(*file);
        const bool large = snippet.TwitterCard == "summary_large_image";
        // twitter:card sets the least size for og:image too, which is the only property that
        // passes a `small` kind.
        const CardSize least = large ? LeastLargeCardImage : LeastCardImage;
        // A picture whose size is not known gets no finding. Either side under the least is
        // enough: 250 x 180 px fails 200 x 200 by its height alone.
        if (!image.Found)
            find(notFound,
                 std::string(property) + " " + Quoted(url) + " names " + Quoted(*file) + ", which is not there");
        else if (small && image.Size && (image.Size->Width < least.Width || image.Size->Height < least.Height))
            find(*small,
                 std::string(property) + " " + Quoted(*file) + " is " + std::to_string(image.Size->Width) + " x "
                     + std::to_string(image.Size->Height) + " px, under " + std::to_string(least.Width) + " x "
                     + std::to_string(least.Height) + (large ? " for a summary_large_image card" : ""));
    };
    cardImage("og:image", snippet.OpenGraphImage, FindingKind::OpenGraphImageRelative,
              FindingKind::OpenGraphImageNotFound, FindingKind::OpenGraphImageSmall);
    cardImage("twitter:image", snippet.TwitterImage, FindingKind::TwitterImageRelative,
              FindingKind::TwitterImageNotFound, std::nullopt);
    // The canonical link is resolved against og:url first, so that a relative one is compared as a
    // full URL. The comparison is of the exact text, stricter than CanonicalIsPage: a different
    // query is a difference here.
    if (!snippet.OpenGraphUrl.empty() && snippet.Canonical && HasScheme(snippet.OpenGraphUrl)
        && ResolveUrl(snippet.OpenGraphUrl, *snippet.Canonical) != snippet.OpenGraphUrl)
        find(FindingKind::OpenGraphUrlNotCanonical,
             "og:url " + Quoted(snippet.OpenGraphUrl)
                 + OnlyOriginDiffers(snippet.OpenGraphUrl, path, m_limits.BaseUrl, m_limits.IndexFiles) + ", canonical "
                 + Quoted(*snippet.Canonical));
    if (!snippet.Viewport)
        find(FindingKind::ViewportMissing, "no viewport meta tag");
    // An empty or blank lang counts as missing. Testing this first keeps the invalid finding for
    // values that say something.
    if (!snippet.Lang || TrimHtmlSpace(*snippet.Lang).empty())
        find(FindingKind::LangMissing, "no lang on the html element");
    else if (!IsLanguageTag(TrimHtmlSpace(*snippet.Lang)))
        find(FindingKind::LangInvalid, "lang " + Quoted(*snippet.Lang) + " is no language tag");
    // The try is inside the loop so that one broken script does not hide the next. The parsed
    // value is not used: only whether it parses matters. Scripts are numbered from 1 in the
    // message.
    for (std::size_t index = 0; index < snippet.StructuredData.size(); ++index)
        try {
            [[maybe_unused]] const nlohmann::json parsed = nlohmann::json::parse(snippet.StructuredData[index]);
        } catch (const nlohmann::json::parse_error& error) {
            find(FindingKind::StructuredDataInvalid,
                 "JSON-LD script " + std::to_string(index + 1) + " is no JSON (byte " + std::to_string(error.byte)
                     + " of its text)");
        }
    if (EncodingIsGuessed(page, syntax))
        find(FindingKind::EncodingUndeclared,
             "no encoding declared for its bytes outside ASCII: browsers guess one (read here as "
                 + std::string(encoding.Name) + ")");

    // Only one reason is named, noindex before a canonical elsewhere before a redirect, though a
    // page may have more than one.
    if (m_sitemapPages.contains(path) && (!shown || elsewhere))
        find(FindingKind::SitemapListsExcluded,
             std::string("listed in the sitemap, but ")
                 + (snippet.NoIndex ? "noindex"
                        : elsewhere ? "with its canonical link elsewhere"
                                    : "a redirect"));

    // Language versions are matched by full address, which needs the site's URL; without it
    // nothing is recorded and unreturnedLanguageLinks() finds nothing.
    if (!m_limits.BaseUrl.empty()) {
        const std::vector<std::string_view> indexFiles(m_limits.IndexFiles.begin(), m_limits.IndexFiles.end());
        const std::string url = FileUrl(m_limits.BaseUrl, path, indexFiles);
        LanguageVersions versions{path, PageAddress(url, m_limits.IndexFiles), {}};
        // Each link is kept beside the address it resolves to: the address is for matching, the
        // link as written for the message.
        for (const LanguageLink& link : snippet.LanguageLinks)
            versions.Links.emplace_back(link,
                                        PageAddress(ResolveUrl(url, TrimHtmlSpace(link.Href)), m_limits.IndexFiles));
        // Recorded for pages without language links too: this is how an audited page that links
        // back to nobody is told from a page that was not audited. It must come before the move
        // below, which empties `versions`.
        m_addresses.insert(versions.Address);
        if (!versions.Links.empty())
            m_languageVersions.push_back(std::move(versions));
    }

    // Keyed by the whole text, not the part a result shows, and matched exactly. Empty titles are
    // left out, or all the pages with one would count as sharing it.
    if (shown && audit.Title.Present && !audit.Title.Text.empty())
        m_pagesByTitle[audit.Title.Text].push_back(path);
    if (shown && audit.Description.Present && !audit.Description.Text.empty())
        m_pagesByDescription[audit.Description.Text].push_back(path);
    return audit;
}

std::vector<SiteAudit::Duplicate> SiteAudit::duplicates() const
{
    std::vector<Duplicate> found;
    // The same walk for both indexes, titles first. A text on a single page is no duplicate.
    for (const auto& [kind, index] : {std::pair{FindingKind::DuplicateTitle, &m_pagesByTitle},
                                      std::pair{FindingKind::DuplicateDescription, &m_pagesByDescription}})
        for (const auto& [text, pages] : *index)
            if (pages.size() > 1)
                found.push_back({kind, text, pages});
    return found;
}

std::vector<SiteFinding> SiteAudit::unreturnedLanguageLinks() const
{
    // Keys and pointers refer into m_languageVersions, which this const method does not change, so
    // they hold until it returns. emplace keeps the first entry where two files have one address,
    // as two index files of a folder can.
    std::map<std::string_view, const LanguageVersions*> byAddress;
    for (const LanguageVersions& versions : m_languageVersions)
        byAddress.emplace(versions.Address, &versions);
    // A null pointer stands for a page that was audited but has no language links, so it cannot
    // link back.
    const auto linksTo = [](const LanguageVersions* versions, const std::string& address) {
        return versions && std::any_of(versions->Links.begin(), versions->Links.end(), [&address](const auto& link) {
                   return link.second == address;
               });
    };
    std::vector<SiteFinding> found;
    for (const LanguageVersions& versions : m_languageVersions)
        for (const auto& [link, address] : versions.Links) {
            // The links of a page that was not audited, on another site for example, are not
            // known, so nothing is said about it.
            if (!m_addresses.contains(address))
                continue;
            const auto other = byAddress.find(address);
            // The finding goes to the page that has the link, not to the one that lacks it: if
            // en.html links to de.html and de.html has no link back, en.html is reported. The
            // link's address is passed as the value, which keeps several such findings on one page
            // apart.
            if (!linksTo(other == byAddress.end() ? nullptr : other->second, versions.Address))
                found.push_back({versions.Path,
                                 {FindingKind::HreflangNoReturn,
                                  "hreflang " + Quoted(link.Language) + " " + Quoted(link.Href)
                                      + ": that page has no hreflang link back to this one"},
                                 link.Href});
        }
    return found;
}
