// Site defaults and the social tags through the program as a user runs it:
// the exit status and messages, pages changed all together or not at all,
// and what a browser reads from the tags put into a page.
#include "compose/cli/tests/runcompose.h"
#include "compose/testsupport/headlesschromium.h"
#include "compose/testsupport/testfiles.h"
#include "compose/testsupport/workdir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Missing folders are made first, so a test can name a page in a subfolder at once. Binary mode
// keeps "\n" as it is, which the byte comparisons need, and the temporary stream closes at the end
// of the statement, before any program reads the file.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every file below a folder and its bytes.
std::map<std::string, std::string> Files(const fs::path& dir)
{
    // Keyed by the path relative to dir, so comparing two maps shows files added, removed, renamed
    // or changed. Folders are not entries: an empty one goes unnoticed.
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files.emplace(fs::relative(entry.path(), dir).string(), Contents(entry.path()));
    return files;
}

// Counts line ends, so text after the last "\n" does not count: "a\nb" gives 1.
std::size_t LineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The title is there to be replaced, og:video to be left alone, as no key in these tests sets it.
// The lines end in "\n", hence the --lf in the runs that compare whole pages.
const std::string Skeleton = "<!DOCTYPE html>\n<html>\n<head>\n  <meta charset=\"utf-8\">\n  <title>Old</title>\n"
                             "  <meta property=\"og:video\" content=\"v.mp4\">\n</head>\n<body>\n</body>\n</html>\n";

// Gives each test an empty folder of its own; unlike a SetUp, WriteSite lets the test choose which
// pages exist.
class SocialProgram : public testing::Test {
protected:
    const fs::path dir = FreshWorkDir();

    // The input is what the program reads as standard input, for tests that give no site file; by
    // default it is empty.
    ProcessResult Run(const std::vector<std::string>& arguments, const std::string& input = {}) const
    {
        return RunCompose(dir, arguments, input);
    }

    void WriteSite(const std::vector<std::string>& files) const
    {
        for (const std::string& file : files)
            WriteText(dir / "www" / file, Skeleton);
    }
};

// The order is the point: a check that only reports, the apply, then a check and an apply that
// must find nothing left to do.
TEST_F(SocialProgram, PutsASitesDefaultsIntoItsPagesOnceAndForAll)
{
    // The space in the name must come out as %20 in the URLs, while the file keeps its name.
    WriteSite({"index.html", "blog/first post.html"});
    // The site's images, there to be found; of no format whose size the
    // program reads.
    WriteText(dir / "www" / "img" / "card.png", "an image");
    WriteText(dir / "www" / "blog" / "first.png", "an image");
    // The second page overrides two defaults: its image is given relative to the page, so
    // "first.png" becomes /blog/first.png, and a null "twitter" takes the default away rather than
    // leaving it in force.
    WriteText(dir / "site.json", R"({
      "defaults": {"baseUrl": "https://example.com/", "image": "/img/card.png", "siteName": "Example",
                   "twitter": "@example", "jsonLd": false},
      "pages": [{"file": "index.html", "title": "Home"},
                {"file": "blog/first post.html", "title": "First", "image": "first.png", "twitter": null}]})");

    const ProcessResult check = Run({"check", "--lf", "www", "site.json"});
    // 3 says that pages would change; the diff on standard output shows how.
    EXPECT_EQ(check.ExitStatus, 3) << check.Err;
    EXPECT_NE(check.Out.find("+  <meta property=\"og:url\" content=\"https://example.com/blog/first%20post.html\">\n"),
              std::string::npos)
        << check.Out;
    EXPECT_EQ(Contents(dir / "www" / "index.html"), Skeleton) << "--check wrote a page";

    const ProcessResult put = Run({"apply", "--lf", "--quiet", "www", "site.json"});
    EXPECT_EQ(put.ExitStatus, 0) << put.Err;
    EXPECT_EQ(put.Err, "");
    // The whole page is compared, so that what is absent counts as well: no twitter:site, because
    // of the null, and no image size, because "an image" is not a PNG file. The og:video line is
    // kept and follows the new tags.
    EXPECT_EQ(Contents(dir / "www" / "blog" / "first post.html"),
              "<!DOCTYPE html>\n<html>\n<head>\n  <meta charset=\"utf-8\">\n"
              "  <title>First</title>\n"
              "  <link rel=\"canonical\" href=\"https://example.com/blog/first%20post.html\">\n"
              "  <meta property=\"og:title\" content=\"First\">\n"
              "  <meta property=\"og:type\" content=\"website\">\n"
              "  <meta property=\"og:url\" content=\"https://example.com/blog/first%20post.html\">\n"
              "  <meta property=\"og:image\" content=\"https://example.com/blog/first.png\">\n"
              "  <meta property=\"og:site_name\" content=\"Example\">\n"
              "  <meta name=\"twitter:card\" content=\"summary_large_image\">\n"
              "  <meta property=\"og:video\" content=\"v.mp4\">\n</head>\n<body>\n</body>\n</html>\n");
    const std::string index = Contents(dir / "www" / "index.html");
    // The index page's URL is the base URL itself, without the file name.
    EXPECT_NE(index.find("<link rel=\"canonical\" href=\"https://example.com/\">"), std::string::npos) << index;
    EXPECT_NE(index.find("<meta property=\"og:image\" content=\"https://example.com/img/card.png\">"),
              std::string::npos)
        << index;
    EXPECT_NE(index.find("<meta name=\"twitter:site\" content=\"@example\">"), std::string::npos) << index;

    // The state after the first apply. Were a tag added a second time, or moved, the check below
    // would print a diff and the second apply would change these bytes.
    const std::map<std::string, std::string> once = Files(dir / "www");
    const ProcessResult again = Run({"check", "--lf", "www", "site.json"});
    EXPECT_EQ(again.ExitStatus, 0) << again.Out << again.Err;
    EXPECT_EQ(again.Out, "");
    EXPECT_EQ(Run({"apply", "--lf", "www", "site.json"}).ExitStatus, 0);
    EXPECT_EQ(Files(dir / "www"), once);
}

// Input whose URLs cannot be used: one line naming the page and the key,
// exit status 2, and no page or block written, even those before it.
struct UrlErrorCase {
    // Becomes the end of the test's name, so it has to be unique and made of letters, digits and
    // underscores only.
    const char* Name;
    std::vector<std::string> Arguments;
    std::string Input;
    std::string Message;
};

const UrlErrorCase UrlErrorCases[]{
    {"OnePage",
     {},
     R"({"title": "T", "url": "www.example.com"})",
     "metatag-compose: standard input: \"url\" is not an absolute http(s) URL: \"www.example.com\"\n"},
    {"IntoAPage",
     {"apply", "--page", "www/index.html"},
     R"({"title": "T", "image": "card.png"})",
     "metatag-compose: standard input: \"image\" is not an absolute http(s) URL, and the page has no \"url\" to "
     "resolve it against: \"card.png\"\n"},
    {"OutDirLastPage",
     {"export", "heads"},
     R"json([{"name": "a", "title": "A", "url": "https://e.example/a"},
         {"name": "b", "title": "B", "url": "https://e.example/b", "canonical": "javascript:void(0)"}])json",
     "metatag-compose: standard input: page 2 (\"b\"): \"canonical\" is not an absolute http(s) URL: "
     "\"javascript:void(0)\"\n"},
    {"IntoDirFromTheDefaults",
     {"apply", "www"},
     R"({"defaults": {"baseUrl": "https://example.com/", "image": "http:///card.png"},
         "pages": [{"file": "index.html", "title": "Home"}]})",
     "metatag-compose: standard input: page 1 (\"index.html\"): \"image\" is not an absolute http(s) URL: "
     "\"http:///card.png\"\n"},
};

// Takes the parameter through WithParamInterface and not TestWithParam, since SocialProgram
// already derives from testing::Test and a second such base would make the class ambiguous.
class UrlErrors : public SocialProgram, public testing::WithParamInterface<UrlErrorCase> {};

TEST_P(UrlErrors, AreOneLineAndNothingWritten)
{
    const UrlErrorCase& c = GetParam();
    // The page has to exist, or the cases that apply to www would have nothing that they could
    // wrongly change.
    WriteSite({"index.html"});
    // Taken of the whole folder and not of www alone, so that files of a "heads" folder would show
    // too.
    const std::map<std::string, std::string> before = Files(dir);
    const ProcessResult result = Run(c.Arguments, c.Input);
    // 2 stands for refused input; a warning, after which the output is still written, gives 1.
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, c.Message);
    EXPECT_EQ(LineCount(result.Err), 1U);
    EXPECT_EQ(Files(dir), before);
}

// The names read like Input/UrlErrors.AreOneLineAndNothingWritten/OnePage, so a single case can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(Input, UrlErrors, testing::ValuesIn(UrlErrorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SocialProgram, APageWithAUrlButNoImageIsComposedWithAWarning)
{
    // Page "a" has an image and must raise no warning; only page "b" may be named. Its "name"
    // gives the file heads/b.head.html.
    const ProcessResult result = Run({"export", "heads"}, R"({"defaults": {"url": "https://e.example/"},
        "pages": [{"name": "a", "title": "A", "image": "a.png"}, {"name": "b", "title": "B"}]})");
    // Done, but with a warning: the file checked below is there all the same.
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(result.Err,
              "page 2 (\"b\"): no \"image\": the page's Open Graph image (og:image) is left out, and X "
              "shows a summary card\n");
    // Without --lf the lines end in "\r\n".
    EXPECT_NE(Contents(dir / "heads" / "b.head.html").find("<meta name=\"twitter:card\" content=\"summary\">\r\n"),
              std::string::npos);
}

// A PNG file's first bytes as ISO/IEC 15948 lays them out: the signature,
// then the IHDR chunk with the width and height; all that is read of it.
std::string PngHeader(unsigned width, unsigned height)
{
    // The length must be given, because a plain C string would stop at the first zero byte. The 16
    // bytes are 8 of signature, 4 for the chunk's length of 13 and 4 for the letters IHDR.
    std::string png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    // Each number takes four bytes, the highest first: 1200 is 0x4B0 and becomes 00 00 04 B0. The
    // shift binds tighter than the &, so the mask is applied to the shifted value.
    for (const unsigned value : {width, height})
        for (const int shift : {24, 16, 8, 0})
            png += static_cast<char>(value >> shift & 0xFF);
    // The remaining five of the chunk's 13 bytes: 8 bits a sample, true colour, and zeros for
    // compression, filter and interlace. Again the length keeps the zeros.
    return png + std::string("\x08\x02\0\0\0", 5);
}

// A default image is the site's, below its folder; its size comes from its
// file where the page gives none; X's large image card only for an image
// that it shows, the summary card for a small one; a missing file and a card
// too small for its image are warnings naming the page.
TEST_F(SocialProgram, ImagesOfTheSiteGiveTheirSizeAndTheCard)
{
    WriteSite({"index.html", "blog/2024/post.html", "logo.html", "given.html", "missing.html", "chosen.html"});
    // The card is large enough for either of X's cards. The logo, 160 wide and 58 high, is too
    // small for both: for the small one only in its height.
    WriteText(dir / "www" / "img" / "card.png", PngHeader(1200, 630));
    WriteText(dir / "www" / "img" / "logo.png", PngHeader(160, 58));
    // Each page tries one rule: the default as it is, the default from a deeper folder, a small
    // image, a size given by hand, an image without a file, and a card chosen against the image's
    // size.
    const ProcessResult put = Run({"apply", "--lf", "--quiet", "www"}, R"({
      "defaults": {"baseUrl": "https://example.com/shop/", "image": "img/card.png"},
      "pages": [{"file": "index.html", "title": "Home"},
                {"file": "blog/2024/post.html", "title": "Post"},
                {"file": "logo.html", "title": "Logo", "image": "img/logo.png"},
                {"file": "given.html", "title": "Given", "imageWidth": "600", "imageHeight": "315"},
                {"file": "missing.html", "title": "Missing", "image": "img/none.png"},
                {"file": "chosen.html", "title": "Chosen", "image": "img/logo.png",
                 "twitterCard": "summary_large_image", "socialTitle": "Our logo & more"}]})");
    // Warnings alone give 1, and --quiet does not silence them. The pages are written
    // nevertheless, as the tags read below show.
    EXPECT_EQ(put.ExitStatus, 1) << put.Err;
    // Pages are numbered from 1 in the order of "pages". The three pages not named here must give
    // no warning, since the text is compared as a whole.
    EXPECT_EQ(put.Err,
              "page 3 (\"logo.html\"): the image is 160\u00D758 pixels, smaller than the 144\u00D7144 that X's "
              "summary card shows at the least\n"
              "page 5 (\"missing.html\"): \"image\" names \"www/img/none.png\", which is not there to read\n"
              "page 6 (\"chosen.html\"): the image is 160\u00D758 pixels, smaller than the 300\u00D7157 that X's "
              "summary_large_image card shows at the least\n");
    // Puts five tags of a page on one line, so that one comparison covers them all; "-" marks a
    // tag that is not there. The values are the page's raw text, with its character references.
    const auto tags = [this](const std::string& page) {
        const std::string text = Contents(dir / "www" / page);
        std::string found;
        for (const char* property : {"og:title", "og:image", "og:image:width", "og:image:height", "twitter:card"}) {
            // Twitter's tags carry their key in "name", Open Graph's in "property".
            const std::string name = std::string(property).starts_with("twitter") ? "name" : "property";
            // The quote after the property keeps og:image from matching og:image:width.
            const std::string start = "<meta " + name + "=\"" + property + "\" content=\"";
            const std::size_t at = text.find(start);
            // The value runs from the end of the start text to the next quote, which is sound
            // because a quote inside a value would be written as a reference.
            found += std::string(property) + "="
                + (at == std::string::npos
                       ? "-"
                       : text.substr(at + start.size(), text.find('"', at + start.size()) - at - start.size()))
                + " ";
        }
        return found;
    };
    EXPECT_EQ(tags("index.html"),
              "og:title=Home og:image=https://example.com/shop/img/card.png og:image:width=1200 "
              "og:image:height=630 twitter:card=summary_large_image ");
    // The same image URL as on index.html: a default image is resolved against the base URL and
    // not against the page's folder, which would give /shop/blog/2024/img/card.png.
    EXPECT_EQ(tags("blog/2024/post.html"),
              "og:title=Post og:image=https://example.com/shop/img/card.png "
              "og:image:width=1200 og:image:height=630 twitter:card=summary_large_image ");
    // The size is read from the file, and 160 by 58 is below the large card's 300 by 157, so the
    // summary card is chosen.
    EXPECT_EQ(tags("logo.html"),
              "og:title=Logo og:image=https://example.com/shop/img/logo.png og:image:width=160 "
              "og:image:height=58 twitter:card=summary ");
    // The size given by the page wins over the 1200 by 630 in the file.
    EXPECT_EQ(tags("given.html"),
              "og:title=Given og:image=https://example.com/shop/img/card.png og:image:width=600 "
              "og:image:height=315 twitter:card=summary_large_image ");
    // With no file to read the size stays out, but the tag for the image is still written and the
    // large card is kept.
    EXPECT_EQ(tags("missing.html"),
              "og:title=Missing og:image=https://example.com/shop/img/none.png og:image:width=- "
              "og:image:height=- twitter:card=summary_large_image ");
    // The card named by the page stands even though the image is too small for it; that gives the
    // warning on page 6. "socialTitle" goes into og:title in place of "title", with its "&"
    // escaped.
    EXPECT_EQ(tags("chosen.html"),
              "og:title=Our logo &amp; more og:image=https://example.com/shop/img/logo.png "
              "og:image:width=160 og:image:height=58 twitter:card=summary_large_image ");
}

// --- What a browser reads ---------------------------------------------------

// The values a script of the page read from the DOM, which it wrote into the
// body as "VALUES v1 v2 ... END", each percent-encoded.
std::vector<std::string> ValuesIn(const std::string& dom)
{
    // The first match is the script's result and not its source: setting the body's textContent
    // has removed the script element, which also contains the word.
    const std::size_t start = dom.find("VALUES ");
    const std::size_t end = dom.find(" END", start);
    std::vector<std::string> values;
    // Both marks are needed. If the script failed before writing them the list is empty, which the
    // caller reports with the whole DOM.
    if (start == std::string::npos || end == std::string::npos)
        return values;
    // 7 is the length of "VALUES ". For "VALUES a b END" the end is found at 10, so 3 characters
    // are taken: "a b".
    std::string_view list = std::string_view(dom).substr(start + 7, end - start - 7);
    while (!list.empty()) {
        // The last value has no space after it, so the list's size stands in for npos. A space at
        // the very front gives an empty value, as for a head without an id.
        const std::size_t space = std::min(list.find(' '), list.size());
        values.push_back(PercentDecoded(list.substr(0, space)));
        // Steps over the value and its space; the limit matters for the last value, since
        // remove_prefix must not go beyond the view's end.
        list.remove_prefix(std::min(space + 1, list.size()));
    }
    return values;
}

// The values that a script of the page at `page` below `dir` read, as
// headless Chromium ran it.
std::vector<std::string> ValuesInChromium(const fs::path& dir, const std::string& page)
{
    // The profile lies in the test's own folder, so no run shares settings or a lock with another
    // or with the user's browser. --dump-dom prints the document as it stands after the scripts
    // have run, not the file's text.
    std::vector<std::string> browser{"chromium",
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--user-data-dir=" + (dir / "profile").string(),
                                     "--dump-dom",
                                     "file://" + (dir / page).string()};
    if (::geteuid() == 0)
        browser.insert(browser.begin() + 2, "--no-sandbox"); // the sandbox refuses to run as root
    ChildProcess chromium(browser);
    // A browser that hangs must not hang the whole test run with it.
    const std::optional<ProcessResult> dom = chromium.waitFor(std::chrono::seconds(90));
    if (!dom) {
        ADD_FAILURE() << "chromium did not finish within 90 seconds";
        return {};
    }
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(dom->ExitStatus, 0) << dom->Err;
    const std::vector<std::string> values = ValuesIn(dom->Out);
    EXPECT_FALSE(values.empty()) << dom->Out;
    return values;
}

TEST_F(SocialProgram, ABrowserReadsTheValuesAsGiven)
{
    // The values mix what HTML has to escape, &, quotes and angle brackets, with letters outside
    // ASCII. A fault in escaping or encoding shows as a difference in what the browser reads back.
    const std::string title = "Tom & \"Jerry\" <3> – ünïcödé";
    const std::string description = "a < b & c > d, 'quoted' €";
    const std::string url = "https://example.com/ö/page?a=1&b=\"2\"<3>";
    const std::string image = "https://img.example/ø.png?x=1&y=<\">";
    // The script stands in the body, so the tags put into the head are parsed before it runs. It
    // reads the link by getAttribute because the href property would give the URL as the browser
    // normalizes it, with "ö" percent-encoded.
    WriteText(dir / "page.html",
              "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n<script>\n"
              "const read = [document.querySelector('meta[property=\"og:title\"]').content,\n"
              "  document.querySelector('meta[property=\"og:description\"]').content,\n"
              "  document.querySelector('meta[property=\"og:image\"]').content,\n"
              "  document.querySelector('meta[name=\"twitter:card\"]').content,\n"
              "  document.querySelector('link[rel=\"canonical\"]').getAttribute('href')];\n"
              "document.body.textContent = 'VALUES ' + read.map(encodeURIComponent).join(' ') + ' END';\n"
              "</script>\n</body>\n</html>\n");
    // Escaping the quote is enough here: none of these four texts contains a backslash or a
    // control character.
    const auto quoted = [](const std::string& text) {
        std::string json = "\"";
        for (const char c : text)
            json += c == '"' ? std::string("\\\"") : std::string(1, c);
        return json + "\"";
    };
    const ProcessResult put = Run({"apply", "--page", "page.html"},
                                  "{\"title\": " + quoted(title) + ", \"description\": " + quoted(description)
                                      + ", \"url\": " + quoted(url) + ", \"image\": " + quoted(image) + "}");
    ASSERT_EQ(put.ExitStatus, 0) << put.Err;

    // In the order in which the page's script reads them. The size of this remote image is not
    // known, and the large card is used.
    EXPECT_EQ(ValuesInChromium(dir, "page.html"),
              (std::vector<std::string>{title, description, image, "summary_large_image", url}));
}

// A JSON string of a text.
std::string JsonString(const std::string& text)
{
    // Escapes the quote and the backslash but no control characters, so a text with a line break
    // would not give valid JSON. Other bytes pass as they are, which suits UTF-8.
    std::string json = "\"";
    for (const char c : text)
        json += c == '"' ? std::string("\\\"") : c == '\\' ? std::string("\\\\") : std::string(1, c);
    return json + "\"";
}

// The page's values that a browser shows, read by a script of the page: the
// title, then every tag the program writes.
const std::string ReadingScript =
    // Attribute values match in any case, as in HTML, in XHTML too.
    "const meta = (key, name) => document.querySelector('meta[' + key + '=\"' + name + '\" i]').content;\n"
    "const read = [document.title, meta('name', 'description'), meta('name', 'keywords'), meta('name', "
    "'robots'),\n"
    "  meta('name', 'revisit-after'), meta('name', 'classification'), meta('name', 'rating'), meta('name', "
    "'author'),\n"
    "  meta('name', 'reply-to'), meta('name', 'copyright'), meta('http-equiv', 'refresh'),\n"
    "  meta('property', 'og:title'), meta('property', 'og:description'), meta('property', 'og:type'),\n"
    "  meta('property', 'og:site_name'), meta('property', 'og:image:alt'), meta('name', 'twitter:image:alt'),\n"
    "  document.querySelector('link[rel=\"canonical\"]').getAttribute('href')];\n"
    "document.body.textContent = 'VALUES ' + read.map(encodeURIComponent).join(' ') + ' END';\n";

// Every value shows as given, in every place, in HTML and in XHTML: the
// window's keys as text with apply, og:title and og:description as the
// title and description show, nothing escaped twice.
TEST_F(SocialProgram, EveryValueShowsAsGivenInHtmlAndXhtml)
{
    const std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Old</title>\n</head>\n"
                             "<body>\n<script>\n"
        + ReadingScript + "</script>\n</body>\n</html>\n";
    // In XHTML the script is parsed like any other text, so CDATA keeps its characters from being
    // read as markup. The "//" hides the CDATA marks from JavaScript. The page has no charset tag,
    // as the XML declaration names the encoding.
    const std::string xhtml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
        "<title>Old</title>\n</head>\n<body>\n<script>//<![CDATA[\n"
        + ReadingScript + "//]]></script>\n</body>\n</html>\n";
    // Several values contain "&amp;" or "&lt;" themselves. They must show just so, letter by
    // letter, which fails both if a value is taken for HTML and if it is escaped twice.
    const std::vector<std::pair<std::string, std::string>> keys{
        {"title", "Tom & \"Jerry\" &amp; <3> – ünïcödé"},
        {"description", "a < b & c > d, \"quoted\" &lt; €"},
        {"keywords", "&, <, >, \", &amp;"},
        {"robots", "INDEX & \"FOLLOW\""},
        {"revisit", "15 <days> &amp;"},
        {"classification", "toys & \"games\""},
        {"rating", "<General>"},
        {"author", "Tom & \"Jerry\" ünïcödé"},
        {"replyTo", "a&b@example.com"},
        {"copyright", "© 2005 \"Toys\" & <Co>"},
        {"type", "article & \"more\" <x>"},
        {"siteName", "Toys & \"Games\" &amp; <Co>"},
        {"imageAlt", "a \"train\" & <track>"},
    };
    const std::string refreshUrl = "next.html?a=1&b=\"2\"&amp;<3>";
    const std::string url = "https://example.com/ö/page?a=1&b=\"2\"<3>";
    std::string json = "{";
    // Each pair can end in a comma because "url" always follows.
    for (const auto& [key, value] : keys)
        json += JsonString(key) + ": " + JsonString(value) + ", ";
    // The redirect waits 3600 seconds, far beyond the 90 that the browser gets, so the page is
    // still there when its values are read.
    json += "\"url\": " + JsonString(url)
        + ", \"image\": \"https://img.example/a.png\", "
          "\"redirect\": {\"type\": \"refresh\", \"seconds\": \"3600\", \"url\": "
        + JsonString(refreshUrl) + "}}";
    // The key has to be one of those above: there is no check for a missing one, and the iterator
    // is dereferenced as it is.
    const auto value = [&keys](const std::string& key) {
        return std::find_if(keys.begin(), keys.end(), [&key](const auto& pair) { return pair.first == key; })->second;
    };
    // Matches the order of the array in ReadingScript entry for entry; a tag added there needs its
    // value at the same place here. Title and description come twice, for the plain tags and for
    // Open Graph, and the image's text twice, for Open Graph and for X.
    const std::vector<std::string> shown{value("title"),
                                         value("description"),
                                         value("keywords"),
                                         value("robots"),
                                         value("revisit"),
                                         value("classification"),
                                         value("rating"),
                                         value("author"),
                                         value("replyTo"),
                                         value("copyright"),
                                         "3600; URL=" + refreshUrl,
                                         value("title"),
                                         value("description"),
                                         value("type"),
                                         value("siteName"),
                                         value("imageAlt"),
                                         value("imageAlt"),
                                         url};
    // Chromium goes by the extension of a local file, so the second page is really read by its XML
    // parser, where a tag left open or a bare "&" would be an error.
    for (const char* page : {"page.html", "page.xhtml"}) {
        WriteText(dir / page, std::string(page) == "page.html" ? html : xhtml);
        const ProcessResult put = Run({"apply", "--quiet", "--page", page}, json);
        ASSERT_EQ(put.ExitStatus, 0) << put.Err;
        EXPECT_EQ(ValuesInChromium(dir, page), shown) << page << ":\n" << Contents(dir / page);
    }
}

// Heads that browsers read as heads: after an <html> tag left before the
// DOCTYPE, and where the page has no <head> start tag at all. The tags go
// into the head that Chromium sees, and the body reads as before.
TEST_F(SocialProgram, HeadsAsBrowsersReadThemGetTheTags)
{
    // The id tells which head the browser took, and the paragraph shows that the body still begins
    // where it did. Both are read before the script replaces the body's content.
    const std::string reading =
        "<script>\n"
        "const read = [document.head.id, document.title, document.head.querySelector("
        "'meta[name=\"description\"]').content, document.body.querySelector('p').textContent];\n"
        "document.body.textContent = 'VALUES ' + read.map(encodeURIComponent).join(' ') + ' END';\n"
        "</script>\n";
    // From the most markup to the least: an <html> tag twice with a head of its own, a title
    // without a <head> tag, and nothing but body content.
    const std::vector<std::pair<std::string, std::string>> pages{
        {"stray.html",
         "<html>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html>\n<head id=\"top\">\n"
         "<title>Old</title>\n</head>\n<body>\n<p>Shop</p>\n"
             + reading + "</body>\n</html>\n"},
        {"headless.html", "<html>\n<title>Old</title>\n<body>\n<p>Shop</p>\n" + reading + "</body>\n</html>\n"},
        {"bare.html", "<p>Shop</p>\n" + reading},
    };
    for (const auto& [page, html] : pages) {
        WriteText(dir / page, html);
        // With neither "url" nor "image" there is no warning about a missing image, so the status
        // can be 0.
        const ProcessResult put =
            Run({"apply", "--quiet", "--page", page}, R"({"title": "Toys", "description": "Made by hand."})");
        ASSERT_EQ(put.ExitStatus, 0) << page << ": " << put.Err;
        // Only the first page's head has an id. Where the browser makes the head itself the id is
        // empty, and the list of values then begins with a space.
        const std::string id = page == "stray.html" ? "top" : "";
        EXPECT_EQ(ValuesInChromium(dir, page), (std::vector<std::string>{id, "Toys", "Made by hand.", "Shop"}))
            << page << ":\n"
            << Contents(dir / page);
    }
}

// With the older forms the window's values are HTML, as they always were:
// "&amp;" shows as "&", in the title and on the card, in XHTML too.
TEST_F(SocialProgram, TheOlderFormsWindowValuesAreHtmlAndTheCardShowsWhatTheTitleShows)
{
    // Title and description are each read twice, from the plain tag and from the card, since the
    // two must agree after the references are resolved.
    const std::string xhtml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
        "<title>Old</title>\n</head>\n<body>\n<script>//<![CDATA[\n"
        "const og = (name) => document.querySelector('meta[property=\"' + name + '\"]').content;\n"
        "const read = [document.title, og('og:title'), document.querySelector('meta[name=\"description\"]').content,\n"
        "  og('og:description')];\n"
        "document.body.textContent = 'VALUES ' + read.map(encodeURIComponent).join(' ') + ' END';\n"
        "//]]></script>\n</body>\n</html>\n";
    WriteText(dir / "page.xhtml", xhtml);
    // The form without a subcommand. Here "A &gt; B &amp; C" is taken as HTML and shows as "A > B
    // & C", whereas apply would show the references themselves.
    const ProcessResult put = Run({"--into", "page.xhtml"},
                                  R"({"title": "A &gt; B &amp; C", "description": )"
                                  R"("Tom &amp; Jerry", "url": "https://example.com/"})");
    ASSERT_EQ(put.ExitStatus, 1) << put.Err; // no image: a warning
    // The second and fourth values fail if the card's tags escape the references again: og:title
    // would then show "A &gt; B &amp; C".
    EXPECT_EQ(ValuesInChromium(dir, "page.xhtml"),
              (std::vector<std::string>{"A > B & C", "A > B & C", "Tom & Jerry", "Tom & Jerry"}))
        << Contents(dir / "page.xhtml");
}

} // namespace
