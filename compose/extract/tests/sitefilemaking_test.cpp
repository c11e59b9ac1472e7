// The site file made from pages' keys: read back as apply reads it, it gives
// each page exactly its own keys, whatever went into the defaults.
#include "compose/extract/sitefilemaking.h"
#include "compose/sitefile/sitejson.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using nlohmann::ordered_json;

ExtractedPage Page(std::string file, ordered_json keys)
{
    return {std::move(file), std::move(keys), {}};
}

// Each page of the site file as apply reads it, beside the page alone with
// its keys and its URL: the same.
void ExpectEachPageReadsAsItsOwnKeys(const std::vector<ExtractedPage>& pages, const std::string& text)
{
    const SitePageList site = ReadSiteFiles(text);
    ASSERT_EQ(site.size(), pages.size()) << text;
    for (std::size_t index = 0; index < pages.size(); ++index) {
        ordered_json alone = pages[index].Keys;
        alone["file"] = pages[index].File;
        const SitePage own = ReadSiteFiles(ordered_json::array({alone}).dump()).front();
        EXPECT_EQ(site[index].Name, pages[index].File);
        EXPECT_TRUE(site[index].Input == own.Input) << pages[index].File << " in\n" << text;
        EXPECT_EQ(site[index].Social.Url, own.Social.Url) << pages[index].File;
        EXPECT_EQ(site[index].Social.Image, own.Social.Image) << pages[index].File;
        EXPECT_EQ(site[index].Social.SiteName, own.Social.SiteName) << pages[index].File;
    }
}

// Keys on more than half of the pages go into the defaults, the others'
// pages keeping theirs or giving null; a relative image stays with its
// pages, for in the defaults it would be the site root's.
TEST(SiteFileMaking, SharedKeysGoIntoTheDefaultsAndEveryPageReadsAsBefore)
{
    const std::vector<ExtractedPage> pages{
        Page("index.html",
             {{"title", "Home"},
              {"author", "Ann"},
              {"url", "https://e.example/"},
              {"image", "card.png"},
              {"siteName", "Toys"}}),
        Page("a/b.html",
             {{"title", "B"},
              {"author", "Ann"},
              {"url", "https://e.example/a/b.html"},
              {"image", "card.png"},
              {"siteName", "Toys"}}),
        Page("c.html", {{"title", "C"}, {"author", "Bob"}, {"siteName", "Toys"}}),
        Page("d.html", {{"title", "D"}, {"keywords", "x"}}),
    };
    const std::string text = SiteFileText(pages, std::nullopt, std::nullopt);
    const ordered_json site = ordered_json::parse(text);
    EXPECT_EQ(site["defaults"], (ordered_json{{"siteName", "Toys"}})) << text;
    EXPECT_EQ(site["pages"][3]["siteName"], nullptr) << text;
    EXPECT_EQ(site["pages"][0]["image"], "card.png") << "a relative image stays on its page";
    EXPECT_EQ(site["pages"][0]["author"], "Ann") << "two of four pages are not more than half";
    EXPECT_EQ(site["pages"][0].begin().key(), "file");
    ExpectEachPageReadsAsItsOwnKeys(pages, text);
}

// The base URL below which each page's URL is its file's: found when every
// page with a URL agrees, a folder's index.html standing for the folder and
// names percent-encoded as a static host serves them; none otherwise.
TEST(SiteFileMaking, BaseUrlIsFoundWhereEveryPagesUrlIsItsFiles)
{
    const std::vector<ExtractedPage> agreeing{
        Page("index.html", {{"title", "Home"}, {"url", "https://toys.example/shop/"}}),
        Page("a b/index.html", {{"title", "Space"}, {"url", "https://toys.example/shop/a%20b/"}}),
        Page("c.html", {{"title", "C"}, {"url", "https://toys.example/shop/c.html"}}),
        Page("d.html", {{"title", "No URL"}}),
    };
    const std::optional<SiteAddress> address = SharedAddress(agreeing);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->BaseUrl, "https://toys.example/shop/");
    EXPECT_EQ(address->IndexFiles, std::vector<std::string>{"index.html"});
    const std::string text = SiteFileText(agreeing, address, std::nullopt);
    const ordered_json site = ordered_json::parse(text);
    EXPECT_EQ(site["defaults"]["baseUrl"], "https://toys.example/shop/");
    EXPECT_FALSE(site["defaults"].contains("indexFiles")) << text;
    EXPECT_FALSE(site["pages"][2].contains("url")) << text;
    EXPECT_EQ(site["pages"][3]["url"], nullptr) << "a page without a URL gets none from the base";
    ExpectEachPageReadsAsItsOwnKeys(agreeing, text);

    std::vector<ExtractedPage> disagreeing = agreeing;
    disagreeing[2].Keys["url"] = "https://toys.example/elsewhere/c.html";
    EXPECT_FALSE(SharedAddress(disagreeing));
    EXPECT_FALSE(SharedAddress({Page("d.html", {{"title", "No URL"}})}));
    EXPECT_FALSE(SharedAddress({Page("c.html", {{"url", "https://toys.example/c.htm"}})}));
}

// A site whose hosts serve index.htm (or index.xhtml) for its folder: the
// site file says so, and its pages read with their own URLs.
TEST(SiteFileMaking, IndexFilesOtherThanIndexHtmlAreFoundAndWritten)
{
    const std::vector<ExtractedPage> pages{
        Page("index.htm", {{"title", "Home"}, {"url", "https://toys.example/"}}),
        Page("docs/index.xhtml", {{"title", "Docs"}, {"url", "https://toys.example/docs/"}}),
        Page("docs/a.html", {{"title", "A"}, {"url", "https://toys.example/docs/a.html"}}),
    };
    const std::optional<SiteAddress> address = SharedAddress(pages);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->BaseUrl, "https://toys.example/");
    const std::string text = SiteFileText(pages, address, std::nullopt);
    const ordered_json site = ordered_json::parse(text);
    EXPECT_EQ(site["defaults"]["indexFiles"], (ordered_json{"index.html", "index.htm", "index.xhtml"})) << text;
    for (const auto& page : site["pages"])
        EXPECT_FALSE(page.contains("url")) << text;
    ExpectEachPageReadsAsItsOwnKeys(pages, text);

    EXPECT_EQ(AddressAt(pages, "https://toys.example/").IndexFiles, address->IndexFiles);
    EXPECT_EQ(AddressAt({pages[2]}, "https://toys.example/").IndexFiles, std::vector<std::string>{"index.html"});
}

// What apply writes for every page with a URL, and a URL the site file
// cannot hold, are left to the pages where one page lacks them.
TEST(SiteFileMaking, KindsSomePageWithAUrlLacksAreNotManaged)
{
    ExtractedPage complete = Page("a.html", {{"title", "A"}, {"url", "https://e.example/a.html"}});
    complete.Kinds = {"title", "og:url", "canonical", "og:title", "og:type", "twitter:card"};
    EXPECT_EQ(KeysToManage({complete}), std::nullopt);

    ExtractedPage noCard = complete;
    noCard.Kinds.erase("twitter:card");
    const auto manage = KeysToManage({complete, noCard});
    ASSERT_TRUE(manage);
    EXPECT_FALSE(manage->contains("twitterCard"));
    EXPECT_TRUE(manage->contains("title") && manage->contains("canonical") && manage->contains("redirect"));

    ExtractedPage withoutUrl = Page("b.html", {{"title", "B"}});
    withoutUrl.Kinds = {"title"};
    EXPECT_EQ(KeysToManage({complete, withoutUrl}), std::nullopt) << "a page without a URL gets none of them";

    ExtractedPage fileCanonical = Page("c.html", {{"title", "C"}, {"canonical", "file:///doc/c.html"}});
    fileCanonical.Kinds = {"title", "canonical"};
    const auto withFile = KeysToManage({fileCanonical});
    ASSERT_TRUE(withFile);
    EXPECT_FALSE(withFile->contains("canonical"));
    const ordered_json site = ordered_json::parse(SiteFileText({fileCanonical}, std::nullopt, withFile));
    EXPECT_FALSE(site["pages"][0].contains("canonical")) << "a key not managed is not written";
    EXPECT_EQ(site["defaults"]["manage"][0], "title");
}

} // namespace
