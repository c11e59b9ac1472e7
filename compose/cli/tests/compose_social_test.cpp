// Site defaults and the social tags through the program as a user runs it:
// the exit status and messages, pages changed all together or not at all,
// and what a browser reads from the tags put into a page.
#include "compose/testsupport/workdir.h"
#include "support/childprocess.h"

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

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every file below a folder and its bytes.
std::map<std::string, std::string> Files(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files.emplace(fs::relative(entry.path(), dir).string(), Contents(entry.path()));
    return files;
}

std::size_t LineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

const std::string Skeleton = "<!DOCTYPE html>\n<html>\n<head>\n  <meta charset=\"utf-8\">\n  <title>Old</title>\n"
                             "  <meta property=\"og:video\" content=\"v.mp4\">\n</head>\n<body>\n</body>\n</html>\n";

class SocialProgram : public testing::Test {
protected:
    const fs::path dir = FreshWorkDir();

    ProcessResult Run(const std::vector<std::string>& arguments, const std::string& input = {}) const
    {
        std::vector<std::string> argv{COMPOSE_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ProcessOptions options;
        options.Input = input;
        options.WorkingDirectory = dir.string();
        return RunProcess(argv, options);
    }

    void WriteSite(const std::vector<std::string>& files) const
    {
        for (const std::string& file : files)
            WriteText(dir / "www" / file, Skeleton);
    }
};

TEST_F(SocialProgram, PutsASitesDefaultsIntoItsPagesOnceAndForAll)
{
    WriteSite({"index.html", "blog/first post.html"});
    WriteText(dir / "site.json", R"({
      "defaults": {"baseUrl": "https://example.com/", "image": "/img/card.png", "siteName": "Example",
                   "twitter": "@example"},
      "pages": [{"file": "index.html", "title": "Home"},
                {"file": "blog/first post.html", "title": "First", "image": "first.png", "twitter": null}]})");

    const ProcessResult check = Run({"check", "--lf", "www", "site.json"});
    EXPECT_EQ(check.ExitStatus, 3) << check.Err;
    EXPECT_NE(check.Out.find("+  <meta property=\"og:url\" content=\"https://example.com/blog/first%20post.html\">\n"),
              std::string::npos)
        << check.Out;
    EXPECT_EQ(Contents(dir / "www" / "index.html"), Skeleton) << "--check wrote a page";

    const ProcessResult put = Run({"apply", "--lf", "--quiet", "www", "site.json"});
    EXPECT_EQ(put.ExitStatus, 0) << put.Err;
    EXPECT_EQ(put.Err, "");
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
    EXPECT_NE(index.find("<link rel=\"canonical\" href=\"https://example.com/\">"), std::string::npos) << index;
    EXPECT_NE(index.find("<meta property=\"og:image\" content=\"https://example.com/img/card.png\">"),
              std::string::npos)
        << index;
    EXPECT_NE(index.find("<meta name=\"twitter:site\" content=\"@example\">"), std::string::npos) << index;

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

class UrlErrors : public SocialProgram, public testing::WithParamInterface<UrlErrorCase> {};

TEST_P(UrlErrors, AreOneLineAndNothingWritten)
{
    const UrlErrorCase& c = GetParam();
    WriteSite({"index.html"});
    const std::map<std::string, std::string> before = Files(dir);
    const ProcessResult result = Run(c.Arguments, c.Input);
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, c.Message);
    EXPECT_EQ(LineCount(result.Err), 1U);
    EXPECT_EQ(Files(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Input, UrlErrors, testing::ValuesIn(UrlErrorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SocialProgram, APageWithAUrlButNoImageIsComposedWithAWarning)
{
    const ProcessResult result = Run({"export", "heads"}, R"({"defaults": {"url": "https://e.example/"},
        "pages": [{"name": "a", "title": "A", "image": "a.png"}, {"name": "b", "title": "B"}]})");
    EXPECT_EQ(result.ExitStatus, 1);
    EXPECT_EQ(result.Err,
              "page 2 (\"b\"): no \"image\": the page's Open Graph image (og:image) is left out, and X "
              "shows a summary card\n");
    EXPECT_NE(Contents(dir / "heads" / "b.head.html").find("<meta name=\"twitter:card\" content=\"summary\">\r\n"),
              std::string::npos);
}

// --- What a browser reads ---------------------------------------------------

// Percent-decoding of what encodeURIComponent gives.
std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 2 < text.size()) {
            decoded += static_cast<char>(std::stoi(std::string(text.substr(at + 1, 2)), nullptr, 16));
            at += 2;
        } else {
            decoded += text[at];
        }
    }
    return decoded;
}

// The values a script of the page read from the DOM, which it wrote into the
// body as "VALUES v1 v2 ... END", each percent-encoded.
std::vector<std::string> ValuesIn(const std::string& dom)
{
    const std::size_t start = dom.find("VALUES ");
    const std::size_t end = dom.find(" END", start);
    std::vector<std::string> values;
    if (start == std::string::npos || end == std::string::npos)
        return values;
    std::string_view list = std::string_view(dom).substr(start + 7, end - start - 7);
    while (!list.empty()) {
        const std::size_t space = std::min(list.find(' '), list.size());
        values.push_back(PercentDecoded(list.substr(0, space)));
        list.remove_prefix(std::min(space + 1, list.size()));
    }
    return values;
}

TEST_F(SocialProgram, ABrowserReadsTheValuesAsGiven)
{
    const std::string title = "Tom & \"Jerry\" <3> – ünïcödé";
    // No quote in the description: the page's own description tag takes it
    // as typed, where a quote would end the value (refused). og:title carries
    // one, escaped.
    const std::string description = "a < b & c > d, 'quoted' €";
    const std::string url = "https://example.com/ö/page?a=1&b=\"2\"<3>";
    const std::string image = "https://img.example/ø.png?x=1&y=<\">";
    WriteText(dir / "page.html",
              "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n<script>\n"
              "const read = [document.querySelector('meta[property=\"og:title\"]').content,\n"
              "  document.querySelector('meta[property=\"og:description\"]').content,\n"
              "  document.querySelector('meta[property=\"og:image\"]').content,\n"
              "  document.querySelector('meta[name=\"twitter:card\"]').content,\n"
              "  document.querySelector('link[rel=\"canonical\"]').getAttribute('href')];\n"
              "document.body.textContent = 'VALUES ' + read.map(encodeURIComponent).join(' ') + ' END';\n"
              "</script>\n</body>\n</html>\n");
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

    std::vector<std::string> browser{"chromium",
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--user-data-dir=" + (dir / "profile").string(),
                                     "--dump-dom",
                                     "file://" + (dir / "page.html").string()};
    if (::geteuid() == 0)
        browser.insert(browser.begin() + 2, "--no-sandbox"); // the sandbox refuses to run as root
    ChildProcess chromium(browser);
    const std::optional<ProcessResult> dom = chromium.waitFor(std::chrono::seconds(90));
    ASSERT_TRUE(dom) << "chromium did not finish within 90 seconds";
    ASSERT_EQ(dom->ExitStatus, 0) << dom->Err;
    EXPECT_EQ(ValuesIn(dom->Out), (std::vector<std::string>{title, description, image, "summary_large_image", url}))
        << dom->Out;
}

} // namespace
