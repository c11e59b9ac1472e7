// The audit of pages: which findings a page's head gives, the duplicates
// across a site, and the canonical URL's comparison.
#include "compose/audit/siteaudit.h"
#include "compose/audit/textwidth.h"
#include "compose/testsupport/casename.h"
#include "compose/testsupport/testfiles.h"
#include "compose/testsupport/workdir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The Open Graph tags a shared card needs (ogp.me): the page's own come
// after them.
const std::string OpenGraph = "<meta property=\"og:type\" content=\"website\">"
                              "<meta property=\"og:image\" content=\"https://example.com/table.jpg\">";

// Puts a head into a page that otherwise gives no findings, so a test sees what its own tags
// cause. The Open Graph tags come first, so where a test adds an og:image of its own, the default
// one is the page's first unless "" is passed for openGraph. Nothing here declares an encoding;
// the wrapper is plain ASCII, so it needs none.
std::string Page(const std::string& head, const std::string& openGraph = OpenGraph)
{
    // The lang and the viewport tag have to stay: without them the cases that compare the whole
    // set of codes would also get "lang-missing" and "viewport-missing".
    return "<!DOCTYPE html>\n<html lang=\"en\"><head>\n<meta name=\"viewport\" content=\"width=device-width, "
           "initial-scale=1\">\n"
        + openGraph + head + "\n</head><body><p>Text</p></body></html>\n";
}

// A head that has nothing to find: a title and a description that fit and
// say something, and a canonical link to the page itself (index.html).
const std::string Title = "<title>Handmade oak tables</title>";
// 55 characters: over the 50 below which a description is "description-short", and well under the
// 200 of the limit. A new text has to stay between the two.
const std::string DescriptionText = "Oak tables made to order by hand in our Devon workshop.";
// Built from DescriptionText, so that a test can compare the measured text with the same constant
// that went into the page.
const std::string Description = "<meta name=\"description\" content=\"" + DescriptionText + "\">";
// The root of the host, which is index.html's folder. On a page of any other path this link points
// elsewhere, so tests that compare all codes of such a page write a canonical link of their own.
const std::string Canonical = "<link rel=\"canonical\" href=\"https://example.com/\">";
// Constants of one source file are initialised from top to bottom, so this has to stay below the
// three strings it is joined from.
const std::string Clean = Title + Description + Canonical;

// Reduces an audit to the codes of its findings. A set drops their order, their details and
// repeats, so a comparison with it says exactly which kinds were found, but not how many times.
std::set<std::string> Codes(const PageAudit& audit)
{
    // The set owns its strings: FindingCode returns a view, which is copied into a std::string for
    // each entry.
    std::set<std::string> codes;
    for (const Finding& finding : audit.Findings)
        codes.insert(std::string(FindingCode(finding.Kind)));
    return codes;
}

// One head and the complete set of codes it has to give. A code that is not listed fails the case
// just as a missing one does.
struct FindingCase {
    // Says what the case is about: printed when the case fails, and the source of the test's name
    // through CaseNameFromWhat.
    const char* What;
    std::string Head;
    std::set<std::string> Expected;
    // The :: is needed, since inside the struct the plain name means this member. The default lets
    // most cases leave the field out; a case about Open Graph itself passes "" and puts its tags
    // in Head.
    std::string OpenGraph = ::OpenGraph; // before the head's own tags
};

// GoogleTest finds this by the type's namespace and uses it to show the parameter; without it a
// failure would print the struct's raw bytes.
void PrintTo(const FindingCase& test, std::ostream* out)
{
    *out << test.What;
}

// Holds no state: it only ties the parameter's type to the tests below.
class PageFindings : public testing::TestWithParam<FindingCase> {};

// Runs once for each case of the Heads suite.
TEST_P(PageFindings, AreWhatTheHeadShows)
{
    // A new audit for each case, with no base URL and no site folder: canonical links are compared
    // by their paths alone, and image files are not looked at.
    SiteAudit site(AuditLimits{});
    // The path index.html matters, as it is the page that the Canonical constant names.
    EXPECT_EQ(Codes(site.audit("index.html", Page(GetParam().Head, GetParam().OpenGraph))), GetParam().Expected);
}

// In pixels a run of W is over four times as wide as one of i: 70 W are cut
// (about 1320 px at 20 px) though under 77 characters, 80 i are not (about
// 355 px) though over. At 14 px, 80 W make about 1060 px of 920, and 210 i
// about 650.
const std::string Ws = std::string(70, 'W');
// 80 characters, three over the limit of 77, but narrow enough to fit: gives "title-long" without
// "title-cut", the reverse of what Ws gives.
const std::string Is = std::string(80, 'i');
// The redirect stands in a string handed to setTimeout, with the address in single quotes inside
// it, and has to be recognised from the script's text. Its counterpart among the cases, "another
// script", sets location.hash, which stays on the page, and expects no finding.
const std::string Script = "<script language=\"javascript\">\r\nsetTimeout(\"location.href=('next.html')\", "
                           "\"5000\");\r\n</script>";

// Most cases change one part of Clean and so expect one code. The title in more bytes has 70 i and
// seven two-byte characters: 77 characters in 84 bytes, which must not count as long. A noindex
// page without a description gives "noindex" alone, while a redirect without one gives both codes.
// The last case closes the head before its tags, so that a title, description and canonical link
// in the body count as missing; the default Open Graph tags, ahead of them, are still in the head.
INSTANTIATE_TEST_SUITE_P(
    Heads, PageFindings,
    testing::Values(
        FindingCase{"clean", Clean, {}}, FindingCase{"no title", Description + Canonical, {"title-missing"}},
        FindingCase{"an empty title", "<title> \n </title>" + Description + Canonical, {"title-empty"}},
        FindingCase{"two titles", Title + "<title>Other</title>" + Description + Canonical, {"several-titles"}},
        FindingCase{"a title too wide", "<title>" + Ws + "</title>" + Description + Canonical, {"title-cut"}},
        FindingCase{"a title too long", "<title>" + Is + "</title>" + Description + Canonical, {"title-long"}},
        // "Longer than" the limit: one of exactly its length is not, its
        // characters counted, not its bytes.
        FindingCase{"a title of exactly 77 characters",
                    "<title>" + std::string(77, 'i') + "</title>" + Description + Canonical,
                    {}},
        FindingCase{"a title of 77 characters in more bytes",
                    "<meta charset=\"utf-8\"><title>" + std::string(70, 'i')
                        + "\xC3\xAF\xC3\xAF\xC3\xAF\xC3\xAF\xC3\xAF\xC3\xAF\xC3\xAF</title>" + Description + Canonical,
                    {}},
        FindingCase{"a title of 78 characters",
                    "<title>" + std::string(78, 'i') + "</title>" + Description + Canonical,
                    {"title-long"}},
        FindingCase{"no description", Title + Canonical, {"description-missing"}},
        FindingCase{"an empty description",
                    Title + "<meta name=\"description\" content=\"\">" + Canonical,
                    {"description-empty"}},
        FindingCase{"two descriptions",
                    Title + Description + "<meta name=\"Description\" content=\"More\">" + Canonical,
                    {"several-descriptions"}},
        FindingCase{"a description too wide",
                    Title + "<meta name=\"description\" content=\"" + std::string(80, 'W') + "\">" + Canonical,
                    {"description-cut"}},
        FindingCase{"a description too long",
                    Title + "<meta name=\"description\" content=\"" + std::string(210, 'i') + "\">" + Canonical,
                    {"description-long"}},
        FindingCase{"a description of exactly 200 characters",
                    Title + "<meta name=\"description\" content=\"" + std::string(200, 'i') + "\">" + Canonical,
                    {}},
        FindingCase{"a description of 201 characters",
                    Title + "<meta name=\"description\" content=\"" + std::string(201, 'i') + "\">" + Canonical,
                    {"description-long"}},
        FindingCase{"noindex", Clean + "<meta name=\"robots\" content=\"NOINDEX, follow\">", {"noindex"}},
        FindingCase{"robots none", Clean + "<meta name=\"robots\" content=\"none\">", {"noindex"}},
        FindingCase{"robots that index", Clean + "<meta name=\"robots\" content=\"index, nofollow\">", {}},
        FindingCase{"a meta refresh", Clean + "<meta http-equiv=\"Refresh\" content=\"0; url=/new\">", {"redirect"}},
        FindingCase{"the redirect script", Clean + Script, {"redirect"}},
        FindingCase{"another script", Clean + "<script>location.hash = 'x';</script>", {}},
        FindingCase{"no canonical link", Title + Description, {"canonical-missing"}},
        // Read as browsers with scripting on read it: the image in the
        // noscript does not end the head before the description.
        FindingCase{"a tracking pixel before the description",
                    Title + "<noscript><img src=\"/pixel.gif\"></noscript>" + Description + Canonical,
                    {}},
        FindingCase{"a canonical link elsewhere",
                    Title + Description + "<link rel=\"canonical\" href=\"/shop/\">",
                    {"canonical-elsewhere"}},
        FindingCase{"two canonical links, the first to the page",
                    Clean + "<link rel=\"canonical\" href=\"/shop/\">",
                    {"several-canonicals"}},
        FindingCase{"Open Graph without an image",
                    Clean + "<meta property=\"og:title\" content=\"Tables\">",
                    {"og-without-image"},
                    ""},
        FindingCase{"Open Graph with an image",
                    Clean
                        + "<meta property=\"og:title\" content=\"Tables\">"
                          "<meta property=\"og:image\" content=\"https://example.com/table.jpg\">",
                    {},
                    ""},
        FindingCase{"a relative og:image",
                    Clean
                        + "<meta property=\"og:title\" content=\"Tables\">"
                          "<meta property=\"og:image\" content=\"/table.jpg\">",
                    {"og-image-relative"},
                    ""},
        FindingCase{"no Open Graph tags", Clean, {"og-missing"}, ""},
        // Structured data that search engines can read, and some they pass
        // over as no JSON (RFC 8259): a trailing comma, a value cut short.
        FindingCase{
            "JSON-LD that parses", Clean + "<script type=\"application/ld+json\">{\"@type\": \"Thing\"}</script>", {}},
        FindingCase{"JSON-LD of a type in other case and with a parameter",
                    Clean + "<script type=\"Application/LD+JSON; charset=utf-8\">{\"@type\": }</script>",
                    {"json-ld-invalid"}},
        FindingCase{"JSON-LD with a trailing comma",
                    Clean + "<script type=\"application/ld+json\">{\"@type\": \"Thing\",}</script>",
                    {"json-ld-invalid"}},
        FindingCase{"the second JSON-LD cut short",
                    Clean
                        + "<script type=\"application/ld+json\">[]</script>"
                          "<script type=\"application/ld+json\">{\"name\": \"Oak</script>",
                    {"json-ld-invalid"}},
        FindingCase{"a script of JavaScript that is no JSON",
                    Clean + "<script type=\"text/javascript\">var a = {,};</script>",
                    {}},
        // A page kept out of results or sending readers on is not shared.
        FindingCase{"no Open Graph tags on a noindex page",
                    Clean + "<meta name=\"robots\" content=\"noindex\">",
                    {"noindex"},
                    ""},
        // A title or description that cannot say what the page is: "Home".
        FindingCase{"a title of one word", "<title>Home</title>" + Description + Canonical, {"title-short"}},
        FindingCase{"a title of 9 characters", "<title>Our shop.</title>" + Description + Canonical, {"title-short"}},
        FindingCase{"a title of 10 characters", "<title>Oak tables</title>" + Description + Canonical, {}},
        FindingCase{"a description of 49 characters",
                    Title + "<meta name=\"description\" content=\"" + std::string(49, 'i') + "\">" + Canonical,
                    {"description-short"}},
        FindingCase{"a description of 50 characters",
                    Title + "<meta name=\"description\" content=\"" + std::string(50, 'i') + "\">" + Canonical,
                    {}},
        FindingCase{"two canonical links that differ",
                    Clean + "<link rel=\"canonical\" href=\"https://example.com/other.html\">",
                    {"several-canonicals"}},
        FindingCase{"the same canonical link twice", Clean + Canonical, {}},
        // A page kept out of results shows no title or description there.
        FindingCase{"noindex without a description",
                    Title + "<meta name=\"robots\" content=\"noindex\">" + Canonical,
                    {"noindex"}},
        FindingCase{"a redirect without a description",
                    Title + "<meta http-equiv=\"refresh\" content=\"0; url=/new\">" + Canonical,
                    {"description-missing", "redirect"}},
        FindingCase{"tags in the body only",
                    "</head><body>" + Clean,
                    {"title-missing", "description-missing", "canonical-missing"}}),
    CaseNameFromWhat{});

// Runs of spaces, tabs and line breaks become one space and those at the ends go, before anything
// is counted: "\n  Oak   tables\t" is measured as "Oak tables".
TEST(PageAudit, MeasuresTheTitleAndTheDescriptionAsShown)
{
    // The page has no canonical link, which is a finding, but this test looks only at the measured
    // texts.
    SiteAudit site(AuditLimits{});
    const PageAudit audit = site.audit("index.html", Page("<title>\n  Oak   tables\t</title>" + Description));
    EXPECT_EQ(audit.Title.Text, "Oak tables");
    // Three letters, one space and six letters; the blanks of the source are not counted.
    EXPECT_EQ(audit.Title.Characters, 10u);
    EXPECT_FALSE(audit.Title.Cut);
    // A text that fits is shown unchanged, with no ellipsis added.
    EXPECT_EQ(audit.Title.Shown, "Oak tables");
    EXPECT_EQ(audit.Description.Text, DescriptionText);
}

// A shared card shows the page's first og:image: the Open Graph protocol
// gives the first of a repeated property preference, and og:image:url is
// og:image by another name.
TEST(PageAudit, TakesTheFirstOgImageForTheCard)
{
    // Images are the tags in page order, Card the address that has to win. The third case puts
    // og:image:width between two images: neither it nor the later og:image:url may replace the
    // first.
    const struct {
        std::string Images;
        std::string Card;
    } cases[]{
        {"<meta property=\"og:image\" content=\"/first.png\"><meta property=\"og:image\" content=\"/second.png\">",
         "/first.png"},
        {"<meta property=\"og:image:url\" content=\"/first.png\"><meta property=\"og:image\" content=\"/second.png\">",
         "/first.png"},
        {"<meta property=\"og:image\" content=\"/first.png\"><meta property=\"og:image:width\" content=\"1200\">"
         "<meta property=\"og:image:url\" content=\"/second.png\">",
         "/first.png"},
    };
    // In each case the expected address is the first in the page, whichever of the two property
    // names carries it.
    for (const auto& test : cases) {
        SiteAudit site(AuditLimits{});
        // The "" leaves out the default Open Graph tags: their og:image would come before those of
        // the case and be taken as the card's.
        EXPECT_EQ(site.audit("index.html", Page(Clean + test.Images, "")).Snippet.OpenGraphImage, test.Card)
            << test.Images;
    }
}

// The first bytes of a PNG file of that size: the signature, then the IHDR
// chunk's length and type, and its width and height as four bytes each,
// most significant first (PNG, sections 5.2 and 11.2.2).
std::string PngHeader(unsigned width, unsigned height)
{
    // The second part is given its length, 8, because it begins with zero bytes: made from the
    // literal alone, the string would end at the first of them. The chunk length 0x0d is 13: two
    // sizes of four bytes and the five bytes added at the end.
    std::string png = "\x89PNG\r\n\x1a\n" + std::string("\0\0\0\x0dIHDR", 8);
    // Shifts by 24, 16, 8 and 0 give the most significant byte first: 1200, which is 0x4B0,
    // becomes 00 00 04 B0.
    for (unsigned value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            png += static_cast<char>((value >> shift) & 0xFF);
    // Completes the 13 bytes of the chunk, again with an explicit length for the zeros. No
    // checksum or pixels follow, so the cases below hold only if the size is read from these 29
    // bytes alone.
    return png + std::string("\x08\x06\0\0\0", 5);
}

// A card's image that names a file of the site is looked at: one that is
// not there, or smaller than the card the page asks for (200 x 200 px;
// 300 x 157 for summary_large_image), is a finding. The site is served at
// https://example.com/, the page is shop/oak.html.
TEST(PageAudit, LooksAtTheCardImageOfTheSite)
{
    const std::filesystem::path root = FreshWorkDir();
    // Large enough for either kind of card, so it stands for the image with nothing to find.
    WriteFile(root / "images" / "big.png", PngHeader(1200, 630));
    // One pixel short of the 200 that a plain card needs in width; the height is ample, so the
    // width alone decides.
    WriteFile(root / "images" / "small.png", PngHeader(199, 630));
    // Between the two minimums: 250 x 200 passes 200 x 200 but is narrower than the 300 of
    // summary_large_image, so the finding depends on the card's type.
    WriteFile(root / "images" / "wide.png", PngHeader(250, 200));
    // One pixel short of 157 in height. It lies in the page's own folder, so "images/low.png"
    // finds it only when resolved against shop/oak.html and not against the site's root.
    WriteFile(root / "shop" / "images" / "low.png", PngHeader(1200, 156));
    // Exists, but is no image: it must give neither "og-image-not-found" nor "og-image-small".
    WriteFile(root / "images" / "notes.txt", "not an image");
    // Addresses that are relative give "og-image-relative" and are still resolved and looked at,
    // so one image can have two findings. An address on another host gives none, even though no
    // such file is in the folder. Scheme and host match in either case of letters.
    const struct {
        std::string Image;
        // Empty leaves the tag out, and the smaller minimum of 200 x 200 applies.
        std::string Card; // twitter:card
        std::set<std::string> Expected;
    } cases[]{
        {"https://example.com/images/big.png", "", {}},
        {"https://example.com/images/small.png", "", {"og-image-small"}},
        {"https://example.com/images/wide.png", "", {}},
        {"https://example.com/images/wide.png", "summary_large_image", {"og-image-small"}},
        {"https://example.com/images/big.png", "summary_large_image", {}},
        {"images/low.png", "summary_large_image", {"og-image-relative", "og-image-small"}},
        {"../images/big.png", "", {"og-image-relative"}},
        {"images/big.png", "", {"og-image-relative", "og-image-not-found"}}, // shop/images/big.png
        {"https://example.com/images/gone.png", "", {"og-image-not-found"}},
        {"https://example.com/images/notes.txt", "", {}}, // of a size no one can tell
        {"https://cdn.example.net/images/gone.png", "", {}},
        {"HTTPS://EXAMPLE.COM/images/small.png", "", {"og-image-small"}},
    };
    // The base URL tells which absolute image addresses belong to the site's folder.
    AuditLimits limits;
    limits.BaseUrl = "https://example.com/";
    // One audit serves all the cases. Auditing the same path again does no harm here, as findings
    // across pages are not part of what audit() returns.
    SiteAudit site(limits, root);
    for (const auto& test : cases) {
        // An empty twitter:card tag would be another case than none, so the tag is left out
        // altogether.
        const std::string card = test.Card.empty() ? "" : "<meta name=\"twitter:card\" content=\"" + test.Card + "\">";
        // The canonical link is relative to shop/oak.html and so names the page itself; the one in
        // Clean names the site's root and would add "canonical-elsewhere" to every case.
        const std::string page = Page(Title + Description + "<link rel=\"canonical\" href=\"oak.html\">" + card,
                                      "<meta property=\"og:image\" content=\"" + test.Image + "\">");
        EXPECT_EQ(Codes(site.audit("shop/oak.html", page)), test.Expected) << test.Image << " " << test.Card;
    }

    // X's own picture, twitter:image, is looked at the same way.
    const std::string big = "<meta property=\"og:image\" content=\"https://example.com/images/big.png\">";
    // Varies twitter:image alone. The og:image is the large one, which has no findings, so
    // whatever is found comes from the picture passed in.
    const auto twitter = [&](const std::string& image) {
        return Codes(site.audit("shop/oak.html",
                                Page(Title + Description
                                         + "<link rel=\"canonical\" href=\"oak.html\">"
                                           "<meta name=\"twitter:image\" content=\""
                                         + image + "\">",
                                     big)));
    };
    EXPECT_EQ(twitter("https://example.com/images/big.png"), (std::set<std::string>{}));
    // From shop/ this leads to images/big.png, which exists, so the only complaint is that the
    // address is relative.
    EXPECT_EQ(twitter("../images/big.png"), (std::set<std::string>{"twitter-image-relative"}));
    EXPECT_EQ(twitter("https://example.com/images/gone.png"), (std::set<std::string>{"twitter-image-not-found"}));
    // Resolves to shop/gone.png, which was not written: the two findings do not exclude each
    // other.
    EXPECT_EQ(twitter("gone.png"), (std::set<std::string>{"twitter-image-relative", "twitter-image-not-found"}));

    // Without a base URL the site's folder is its host's root; without the
    // folder, no file is looked at.
    const std::string small = Page(Clean, "<meta property=\"og:image\" content=\"/images/small.png\">");
    // "/images/small.png" is looked up as images/small.png below the folder, and its 199 pixels
    // are found too small even though no base URL is set.
    EXPECT_EQ(Codes(SiteAudit(AuditLimits{}, root).audit("index.html", small)),
              (std::set<std::string>{"og-image-relative", "og-image-small"}));
    // The same page without a folder: the address can still be judged, but not the file's size.
    EXPECT_EQ(Codes(SiteAudit(AuditLimits{}).audit("index.html", small)), (std::set<std::string>{"og-image-relative"}));
}

// A canonical link or og:url that names the page on another scheme or
// host than the site's says so: the site is served at two addresses, or
// was moved.
TEST(PageAudit, SaysWhenOnlyTheSchemeOrHostDiffers)
{
    AuditLimits limits;
    limits.BaseUrl = "https://example.com/docs/";
    SiteAudit site(limits);
    // A difference is named only where it is the single one. With scheme and host both different,
    // or host and path, the detail holds the URL and nothing more. An index.html at the end is no
    // difference, as it stands for its folder.
    const struct {
        std::string Url;
        std::string Said; // in the finding's detail; empty: only the URL
    } cases[]{
        {"http://example.com/docs/shop/", ", only its scheme differs from the site's (http, not https)"},
        {"https://www.example.com/docs/shop/index.html",
         ", only its host differs from the site's (www.example.com, not "
         "example.com)"},
        {"https://example/docs/shop/", ", only its host differs from the site's (example, not example.com)"},
        {"http://www.example.com/docs/shop/", ""},
        {"https://www.example.com/docs/other.html", ""},
    };
    // Each URL is tried in two roles: as the canonical link, and as og:url beside a canonical link
    // that is right.
    for (const auto& test : cases) {
        // Audits a page with this head and gives the detail of its first finding of that kind.
        // "none" stands for no such finding, so that a missing one fails with a readable message.
        // The return type is spelled out because the two returns differ in type.
        const auto detail = [&](const std::string& head, FindingKind kind) -> std::string {
            for (const Finding& finding : site.audit("shop/index.html", Page(Title + Description + head)).Findings)
                if (finding.Kind == kind)
                    return finding.Detail;
            return "none";
        };
        // The URL has to appear as the page writes it, with its index.html, although it is
        // compared without.
        EXPECT_EQ(detail("<link rel=\"canonical\" href=\"" + test.Url + "\">", FindingKind::CanonicalElsewhere),
                  "canonical \"" + test.Url + "\"" + test.Said);
        // The canonical link names the page itself here, so the difference comes from og:url
        // alone. What is said of it follows its own URL, before the canonical one is quoted.
        EXPECT_EQ(detail("<link rel=\"canonical\" href=\"https://example.com/docs/shop/\"><meta property=\"og:url\" "
                         "content=\""
                             + test.Url + "\">",
                         FindingKind::OpenGraphUrlNotCanonical),
                  "og:url \"" + test.Url + "\"" + test.Said + ", canonical \"https://example.com/docs/shop/\"");
    }
}

// A page's raw bytes, in whatever encoding, and the title expected from them, in UTF-8.
struct EncodedCase {
    const char* What;
    std::string Page;
    std::string Title;
};

// Shows the case by its name; the pages hold bytes that would be unreadable in a test's output.
void PrintTo(const EncodedCase& test, std::ostream* out)
{
    *out << test.What;
}

// Takes the cases of the Encodings suite; holds no state.
class EncodedPage : public testing::TestWithParam<EncodedCase> {};

// Bytes go in undecoded, and both the text and its count are checked after decoding.
TEST_P(EncodedPage, IsReadInTheEncodingABrowserSettles)
{
    SiteAudit site(AuditLimits{});
    const PageAudit audit = site.audit("index.html", GetParam().Page);
    EXPECT_EQ(audit.Title.Text, GetParam().Title);
    // Counted in characters and not in bytes: "No\xC3\xABl" has four characters in five bytes.
    EXPECT_EQ(audit.Title.Characters, CharacterCount(GetParam().Title));
}

// The names become test names as they stand, so they may hold only letters, digits and
// underscores. Without a declaration the byte 80 is read as windows-1252 and becomes the euro
// sign. In the last case the byte order mark outweighs the declared windows-1252. When adding a
// title, mind that a \x escape takes in every hex digit after it: the l after \xEB ends it, an e
// would not.
INSTANTIATE_TEST_SUITE_P(
    Encodings, EncodedPage,
    testing::Values(
        EncodedCase{"utf8", Page("<meta charset=\"utf-8\"><title>No\xC3\xABl</title>"), "No\xC3\xABl"},
        EncodedCase{"undeclared_windows1252", Page("<title>No\xEBl \x80 5</title>"), "No\xC3\xABl \xE2\x82\xAC 5"},
        EncodedCase{"declared_latin1",
                    Page("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"
                         "<title>Caf\xE9</title>"),
                    "Caf\xC3\xA9"},
        EncodedCase{"shift_jis", Page("<meta charset=\"Shift_JIS\"><title>\x93\xFA\x96\x7B</title>"),
                    "\xE6\x97\xA5\xE6\x9C\xAC"},
        EncodedCase{"utf8_byte_order_mark",
                    "\xEF\xBB\xBF" + Page("<meta charset=\"windows-1252\"><title>\xC3\xA9t\xC3\xA9</title>"),
                    "\xC3\xA9t\xC3\xA9"}),
    [](const testing::TestParamInfo<EncodedCase>& info) { return std::string(info.param.What); });

// The limits come from the AuditLimits passed in: Clean, which has no findings under the defaults,
// has four here.
TEST(PageAudit, LimitsCanBeSet)
{
    // Each limit lies below what Clean has: a title of 19 characters against 5, a description of
    // 55 against 10, and widths beyond 50 and 100 pixels.
    AuditLimits limits;
    limits.TitlePixels = 50;
    limits.TitleCharacters = 5;
    limits.DescriptionPixels = 100;
    limits.DescriptionCharacters = 10;
    SiteAudit site(limits);
    const PageAudit audit = site.audit("index.html", Page(Clean));
    // Width and length are judged separately, so one text can be both cut and long.
    EXPECT_EQ(Codes(audit), (std::set<std::string>{"title-cut", "title-long", "description-cut", "description-long"}));
    // The cut text itself carries the ellipsis, so it can be shown as it is.
    EXPECT_TRUE(audit.Title.Shown.ends_with("…"));
}

// og:url, the object's URL on ogp.me, is the canonical one; a page that
// phones would show at desktop width; a page without a language.
TEST(PageAudit, FindsOgUrlOtherThanTheCanonicalAndAMissingViewportAndLang)
{
    // Shared by all the checks below, each of which audits a whole page as index.html.
    SiteAudit site(AuditLimits{});
    const auto codes = [&site](const std::string& page) { return Codes(site.audit("index.html", page)); };
    const std::string image = "<meta property=\"og:image\" content=\"https://example.com/card.png\">";
    // The og:url comes with an image, so that the Open Graph tags stay complete whatever page they
    // are put into.
    const auto ogUrl = [&image](const std::string& url) {
        return "<meta property=\"og:url\" content=\"" + url + "\">" + image;
    };
    // og:url and the canonical link are the same string, which is the case without a finding.
    EXPECT_EQ(codes(Page(Clean + ogUrl("https://example.com/"))), (std::set<std::string>{}));
    // The same page, but another URL for it.
    EXPECT_EQ(codes(Page(Clean + ogUrl("https://example.com/index.html"))),
              (std::set<std::string>{"og-url-not-canonical"}));
    // Only one code is counted, since this page has another finding: its canonical link names
    // other.html, not index.html.
    EXPECT_EQ(codes(Page(Title + Description + "<link rel=\"canonical\" href=\"other.html\">"
                         + ogUrl("https://example.com/other.html")))
                  .count("og-url-not-canonical"),
              0u)
        << "a relative canonical link resolves against og:url";
    // Written out by hand, because Page() would supply the viewport and the lang whose absence is
    // wanted here.
    EXPECT_EQ(codes("<!DOCTYPE html>\n<html><head>\n" + OpenGraph + Clean + "</head><body></body></html>\n"),
              (std::set<std::string>{"viewport-missing", "lang-missing"}));
    // A lang of nothing but blanks counts as missing, not as invalid. The viewport's name matches
    // in any case of letters, so "Viewport" gives no finding.
    EXPECT_EQ(codes("<!DOCTYPE html>\n<html lang=\" \"><head>\n<meta name=\"Viewport\" content=\"width=device-width\">"
                    + OpenGraph + Clean + "</head><body></body></html>\n"),
              (std::set<std::string>{"lang-missing"}));
    // A lang that is no BCP 47 tag (RFC 5646): an underscore, a subtag of
    // more than eight letters.
    for (const char* lang : {"en_US", "en-toolongvariant", "en-"})
        EXPECT_EQ(codes("<!DOCTYPE html>\n<html lang=\"" + std::string(lang)
                        + "\"><head>\n<meta name=\"viewport\" content=\"width=device-width\">" + OpenGraph + Clean
                        + "</head><body></body></html>\n"),
                  (std::set<std::string>{"lang-invalid"}))
            << lang;
    // Tags that are well formed: a language alone, with a region, with a script and a region, and
    // with a variant that starts with a digit. The blanks around pt-BR are ignored.
    for (const char* lang : {"en", " pt-BR ", "zh-Hant-TW", "de-CH-1996"})
        EXPECT_EQ(codes("<!DOCTYPE html>\n<html lang=\"" + std::string(lang)
                        + "\"><head>\n<meta name=\"viewport\" content=\"width=device-width\">" + OpenGraph + Clean
                        + "</head><body></body></html>\n"),
                  (std::set<std::string>{}))
            << lang;
    // An xml:lang alone is enough to give the page its language.
    EXPECT_EQ(codes("<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"de\"><head>\n<meta name=\"viewport\" "
                    "content=\"width=device-width\">"
                    + OpenGraph + Clean + "</head><body></body></html>\n"),
              (std::set<std::string>{}));
}

// A page that declares no encoding is read as windows-1252; where it holds
// bytes outside ASCII, a browser only guesses them.
TEST(PageAudit, FindsAnUndeclaredEncodingOfBytesOutsideAscii)
{
    // Serves the pages of this test, whose findings are each read from the audit's own result.
    SiteAudit site(AuditLimits{});
    // Like Page(), but with a body of the caller's, as the bytes that matter here may stand
    // anywhere in the page and not just in its head. The caller's head comes first, ahead of the
    // other tags.
    const auto codes = [&site](const std::string& head, const std::string& body) {
        return Codes(site.audit("index.html",
                                "<!DOCTYPE html>\n<html lang=\"en\"><head>\n<meta name=\"viewport\" "
                                "content=\"width=device-width, initial-scale=1\">\n"
                                    + head + OpenGraph + Clean + "\n</head><body><p>" + body + "</p></body></html>\n"));
    };
    // The bytes E9 and A9 lie outside ASCII and nothing says how to read them.
    EXPECT_EQ(codes("", "Caf\xE9 \xA9 2005"), (std::set<std::string>{"encoding-undeclared"}));
    // The same text in ASCII reads alike either way, so the missing declaration is no finding.
    EXPECT_EQ(codes("", "Cafe (c) 2005"), (std::set<std::string>{}));
    // The same kind of byte with a declaration: what counts is that an encoding is named, not that
    // it is UTF-8.
    EXPECT_EQ(codes("<meta charset=\"windows-1252\">", "Caf\xE9"), (std::set<std::string>{}));
    EXPECT_EQ(codes("<meta charset=\"utf-8\">", "Caf\xC3\xA9"), (std::set<std::string>{}));
    // The byte order mark settles the encoding without a tag. Only this code is counted, because a
    // page this bare has other findings, such as the missing viewport.
    EXPECT_EQ(Codes(site.audit("bom.html", "\xEF\xBB\xBF<title>Caf\xC3\xA9</title>" + Description + Canonical))
                  .count("encoding-undeclared"),
              0u);
    // XML that declares no encoding is UTF-8, and read so.
    const PageAudit xhtml =
        site.audit("book/ch1.xhtml",
                   "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Caf\xC3\xA9 menu, page one of the "
                   "book</title>"
                       + Description + Canonical + "</head><body><p>\xC3\xA9</p></body></html>\n");
    // Shows that the bytes were really decoded as UTF-8: read as windows-1252, C3 A9 would have
    // become two characters.
    EXPECT_EQ(xhtml.Title.Text, "Caf\xC3\xA9 menu, page one of the book");
    // Counted alone again: the page has no viewport and no lang either.
    EXPECT_EQ(Codes(xhtml).count("encoding-undeclared"), 0u);
}

// Pages kept out of results, or that send readers on, share no title or
// description with the others.
TEST(SiteAudit, LeavesNoindexPagesAndRedirectsOutOfTheDuplicates)
{
    // Four pages with the same title and description, of which only a.html may count.
    SiteAudit site(AuditLimits{});
    site.audit("a.html", Page(Clean));
    site.audit("hidden.html", Page(Clean + "<meta name=\"robots\" content=\"noindex\">"));
    site.audit("moved.html", Page(Clean + "<meta http-equiv=\"refresh\" content=\"0; url=a.html\">"));
    // A redirect by script is left out just as one by meta refresh is.
    site.audit("sent.html", Page(Clean + Script));
    // One page that counts is no duplicate yet. Were any of the other three remembered, this would
    // already fail.
    EXPECT_TRUE(site.duplicates().empty());
    site.audit("b.html", Page(Clean));
    // b.html makes the pair: one duplicate for the title and one for the description. The ASSERT
    // stops the test here if there are none, before the index below would reach past the end.
    ASSERT_EQ(site.duplicates().size(), 2u);
    // Names just the two pages that count, in the order they were audited.
    EXPECT_EQ(site.duplicates()[0].Pages, (std::vector<std::string>{"a.html", "b.html"}));
}

// A page can share its title with one page and its description with another, and each text is
// reported separately.
TEST(SiteAudit, NamesEveryPageOfADuplicate)
{
    // "Tables" is on a and d, "One" on a and b/c, "Two" on d and f. "Chairs" occurs once and is
    // left out. The empty titles of e and f are the same too, but a missing text is no duplicate.
    SiteAudit site(AuditLimits{});
    site.audit("a.html", Page("<title>Tables</title><meta name=\"description\" content=\"One\">"));
    site.audit("b/c.html", Page("<title>Chairs</title><meta name=\"description\" content=\"One\">"));
    site.audit("d.html", Page("<title>Tables</title><meta name=\"description\" content=\"Two\">"));
    site.audit("e.html", Page("<title></title>"));
    // The blanks around Two are removed before texts are compared, which makes it the same as the
    // description of d.html.
    site.audit("f.html", Page("<title></title><meta name=\"description\" content=\"  Two \">"));
    // Taken once all five pages are audited: titles come first, then descriptions, here with "One"
    // before "Two".
    const std::vector<SiteAudit::Duplicate> duplicates = site.duplicates();
    ASSERT_EQ(duplicates.size(), 3u);
    EXPECT_EQ(duplicates[0].Kind, FindingKind::DuplicateTitle);
    EXPECT_EQ(duplicates[0].Text, "Tables");
    EXPECT_EQ(duplicates[0].Pages, (std::vector<std::string>{"a.html", "d.html"}));
    EXPECT_EQ(duplicates[1].Kind, FindingKind::DuplicateDescription);
    EXPECT_EQ(duplicates[1].Text, "One");
    EXPECT_EQ(duplicates[1].Pages, (std::vector<std::string>{"a.html", "b/c.html"}));
    EXPECT_EQ(duplicates[2].Text, "Two");
    EXPECT_EQ(duplicates[2].Pages, (std::vector<std::string>{"d.html", "f.html"}));
}

// A site of language versions: each page's hreflang links, as
// (language, href).
struct LanguageSiteCase {
    const char* What;
    std::string BaseUrl;
    // Each entry is a path with its links. A vector and not a map, because the pages are audited
    // in this order and the findings are expected in it.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> Pages;
    // The links that come back to no page, as (page, href).
    std::vector<std::pair<std::string, std::string>> Unreturned;
};

void PrintTo(const LanguageSiteCase& test, std::ostream* out)
{
    *out << test.What;
}

// Carries a whole small site as its parameter, where the suites above carry one page.
class LanguageLinks : public testing::TestWithParam<LanguageSiteCase> {};

// Builds the site of the case, audits all of it and compares the links reported as not returned.
TEST_P(LanguageLinks, AreFoundWhereALanguageVersionDoesNotLinkBack)
{
    const LanguageSiteCase& test = GetParam();
    AuditLimits limits;
    limits.BaseUrl = test.BaseUrl;
    SiteAudit site(limits);
    // All pages go in before the links are asked for: whether a link is returned depends on a page
    // that may be audited later.
    for (const auto& [path, links] : test.Pages) {
        std::string head = Clean;
        for (const auto& [language, href] : links)
            head += "<link rel=\"alternate\" hreflang=\"" + language + "\" href=\"" + href + "\">";
        // What audit() returns is not used: Clean's canonical link names the root, so pages at
        // other paths have a finding that is of no concern here.
        site.audit(path, Page(head));
    }
    std::vector<std::pair<std::string, std::string>> unreturned;
    // Each finding is checked by itself first, then reduced to its page and URL for the comparison
    // at the end.
    for (const SiteFinding& finding : site.unreturnedLanguageLinks()) {
        EXPECT_EQ(finding.Found.Kind, FindingKind::HreflangNoReturn);
        // The detail has to quote the link as the page writes it, and not the address it resolves
        // to.
        EXPECT_NE(finding.Found.Detail.find("\"" + finding.Value + "\""), std::string::npos) << finding.Found.Detail;
        unreturned.emplace_back(finding.Page, finding.Value);
    }
    // Compares vectors, so the order and the number of findings count as well.
    EXPECT_EQ(unreturned, test.Unreturned);
}

// Ends in a slash, so that the cases can append a path to it directly.
const std::string Shop = "https://shop.example/";

INSTANTIATE_TEST_SUITE_P(
    Sites, LanguageLinks,
    testing::Values(
        LanguageSiteCase{"EachLinksTheOther",
                         Shop,
                         {{"index.html", {{"en", Shop}, {"de", Shop + "de/"}}},
                          {"de/index.html", {{"en", Shop}, {"de", Shop + "de/"}}}},
                         {}},
        // The same address however it is written: relative, an index file
        // for its folder, the host's case, percent-encoding's case.
        LanguageSiteCase{"EachLinksTheOtherWrittenOtherwise",
                         Shop,
                         {{"caf\u00E9.html", {{"de", "de/caf%c3%a9.html"}}},
                          {"de/caf\u00E9.html", {{"fr", "https://SHOP.example/caf%C3%A9.html"}}},
                          {"docs/index.html", {{"de", "/de/docs/"}}},
                          {"de/docs/index.html", {{"en", "../../docs/index.html"}}}},
                         {}},
        LanguageSiteCase{"OneWay",
                         Shop,
                         {{"a.html", {{"de", Shop + "de/a.html"}, {"x-default", Shop + "a.html"}}}, {"de/a.html", {}}},
                         {{"a.html", Shop + "de/a.html"}}},
        LanguageSiteCase{"BackToAnotherPage",
                         Shop,
                         {{"a.html", {{"de", "/de/a.html"}}}, {"de/a.html", {{"en", "/b.html"}}}, {"b.html", {}}},
                         {{"a.html", "/de/a.html"}, {"de/a.html", "/b.html"}}},
        // Of three versions, the German names only the English: the French
        // link to it comes back to nothing.
        LanguageSiteCase{"OneOfThree",
                         Shop,
                         {{"en.html", {{"de", "de.html"}, {"fr", "fr.html"}}},
                          {"de.html", {{"en", "en.html"}}},
                          {"fr.html", {{"en", "en.html"}, {"de", "de.html"}, {"x-default", "en.html"}}}},
                         {{"fr.html", "de.html"}}},
        LanguageSiteCase{"TheDefaultToo",
                         Shop,
                         {{"de.html", {{"x-default", "choose.html"}}}, {"choose.html", {}}},
                         {{"de.html", "choose.html"}}},
        // A page of another site, or none audited, cannot be read.
        LanguageSiteCase{"ToPagesNotAudited",
                         Shop,
                         {{"a.html", {{"de", "https://shop.example.de/a.html"}, {"fr", "/fr/a.html"}}}},
                         {}},
        LanguageSiteCase{"WithoutTheSitesAddress", "", {{"a.html", {{"de", "de.html"}}}, {"de.html", {}}}, {}}),
    CaseNameFromWhat());

// A canonical href, the page it stands on and the site's address, with the answer expected.
struct CanonicalCase {
    const char* Href;
    const char* Path;
    // Empty means that the address is not known, and then scheme and host play no part in the
    // comparison.
    const char* BaseUrl;
    bool Same;
};

// The cases have no PrintTo, so the assertion's own message has to say which URL failed.
class CanonicalUrl : public testing::TestWithParam<CanonicalCase> {};

// Calls the comparison directly, without a page or an audit around it.
TEST_P(CanonicalUrl, NamesThePageOrNot)
{
    const CanonicalCase& test = GetParam();
    // Uses the default index files, index.html and index.htm, which the cases on /about/ rely on.
    EXPECT_EQ(CanonicalIsPage(test.Href, test.Path, test.BaseUrl, AuditLimits().IndexFiles), test.Same)
        << test.Href << " for " << test.Path << " at " << test.BaseUrl;
}

INSTANTIATE_TEST_SUITE_P(
    Urls, CanonicalUrl,
    testing::Values(CanonicalCase{"https://example.com/", "index.html", "", true},
                    // A file's name as its URL writes it: percent-encoded,
                    // in either case of hex digits (RFC 3986, 6.2.2).
                    CanonicalCase{"https://example.com/caf%C3%A9.html", "caf\u00E9.html", "https://example.com/", true},
                    CanonicalCase{"/caf%c3%a9.html", "caf\u00E9.html", "", true},
                    CanonicalCase{"/a%20b.html", "a b.html", "", true},
                    CanonicalCase{"/caf%C3%A8.html", "caf\u00E9.html", "", false},
                    CanonicalCase{"https://example.com/index.html", "index.html", "", true},
                    CanonicalCase{"/about/team.html", "about/team.html", "", true},
                    CanonicalCase{"team.html", "about/team.html", "", true},
                    CanonicalCase{"./team.html#top", "about/team.html", "", true},
                    CanonicalCase{"../about/team.html?ref=1", "about/team.html", "", true},
                    CanonicalCase{"/about/", "about/index.html", "", true},
                    CanonicalCase{"/about/", "about/index.htm", "", true},
                    CanonicalCase{"/about/index.htm", "about/index.html", "", true},
                    CanonicalCase{" /about/team.html ", "about/team.html", "", true},
                    CanonicalCase{"/about/", "about/team.html", "", false},
                    CanonicalCase{"/team.html", "about/team.html", "", false},
                    CanonicalCase{"https://example.com/shop/", "index.html", "", false},
                    CanonicalCase{"https://example.com/a.html", "a.html", "https://example.com", true},
                    CanonicalCase{"https://EXAMPLE.com/a.html", "a.html", "https://example.com/", true},
                    CanonicalCase{"https://other.org/a.html", "a.html", "https://example.com/", false},
                    CanonicalCase{"http://example.com/a.html", "a.html", "https://example.com/", false},
                    CanonicalCase{"//example.com/a.html", "a.html", "https://example.com/", true},
                    CanonicalCase{"/site/a.html", "a.html", "https://example.com/site/", true},
                    CanonicalCase{"/a.html", "a.html", "https://example.com/site/", false},
                    CanonicalCase{"a.html", "a.html", "https://example.com/site/", true}));

} // namespace
