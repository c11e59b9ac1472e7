// The sitemap files as the sitemaps.org protocol 0.9 writes them, and the
// index that takes over past its limits of 50,000 URLs and 52,428,800 bytes
// a file.
#include "compose/sitemap/sitemapxml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Written out here instead of taken from the builder, so that a changed limit there fails these
// tests. The second is 50 times 1,024 times 1,024.
constexpr std::size_t ProtocolUrls = 50000;
constexpr std::size_t ProtocolBytes = 52428800;

// Matches do not overlap, as the search goes on after the whole of the last one. The text looked
// for must not be empty, or the search would never move on.
std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// An empty LastModified stands for a page without a date.
struct Entry {
    std::string Url;
    std::string LastModified;
};

// Adds the entries in the order given. finish is called on an rvalue and uses the builder up, so
// each call here starts with a new one.
std::vector<SitemapFile> Files(const std::vector<Entry>& entries, std::string_view baseUrl)
{
    SitemapBuilder builder;
    for (const Entry& entry : entries)
        builder.add(entry.Url, entry.LastModified);
    return std::move(builder).finish(baseUrl);
}

std::vector<Entry> Entries(std::size_t count, std::size_t urlLength = 0)
{
    std::vector<Entry> entries;
    entries.reserve(count);
    for (std::size_t number = 0; number < count; ++number) {
        std::string url = "https://example.com/p" + std::to_string(number) + ".html";
        if (url.size() < urlLength)
            url.insert(20, urlLength - url.size(), 'x');
        entries.push_back({std::move(url), {}});
    }
    return entries;
}

// The <loc>s of a file, in order.
std::vector<std::string> Locs(const std::string& text)
{
    std::vector<std::string> locs;
    for (std::size_t at = text.find("<loc>"); at != std::string::npos; at = text.find("<loc>", at)) {
        at += 5;
        // Taken as it stands in the file, with no entity decoded.
        locs.push_back(text.substr(at, text.find("</loc>", at) - at));
    }
    return locs;
}

TEST(SitemapFiles, ListTheUrlsAsTheProtocolWritesThem)
{
    // The URL comes in percent-encoded but not escaped for XML: %20 passes through unchanged and
    // only the ampersand and apostrophe are replaced. The empty date leaves out the <lastmod>
    // element altogether.
    const std::vector<SitemapFile> files =
        Files({{"https://example.com/", "2024-05-01"}, {"https://example.com/Tom%20&%20Jerry's.html", ""}},
              "https://example.com/");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].Name, "sitemap.xml");
    EXPECT_EQ(files[0].Bytes,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
              "  <url><loc>https://example.com/</loc><lastmod>2024-05-01</lastmod></url>\n"
              "  <url><loc>https://example.com/Tom%20&amp;%20Jerry&apos;s.html</loc></url>\n"
              "</urlset>\n");
}

TEST(SitemapFiles, OfNoPageIsAnEmptyUrlset)
{
    // One file even so, not an empty vector. Its size is also what the test of the byte limit
    // takes as the fixed part of a file.
    const std::vector<SitemapFile> files = Files({}, "https://example.com/");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].Bytes,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
              "</urlset>\n");
}

TEST(SitemapFiles, HoldFiftyThousandUrlsInOneFile)
{
    const std::vector<SitemapFile> files = Files(Entries(ProtocolUrls), "https://example.com/");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Count(files[0].Bytes, "<url>"), ProtocolUrls);
}

TEST(SitemapFiles, PastFiftyThousandUrlsAreAnIndex)
{
    // 100,001 URLs make parts of 50,000, 50,000 and 1, which with the index are four files.
    const std::vector<Entry> entries = Entries(2 * ProtocolUrls + 1);
    // No slash at the end of the base: one has to be put in before "sitemap-1.xml".
    const std::vector<SitemapFile> files = Files(entries, "https://example.com/shop");
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].Name, "sitemap.xml");
    EXPECT_NE(files[0].Bytes.find("<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"),
              std::string::npos);
    EXPECT_EQ(
        Locs(files[0].Bytes),
        (std::vector<std::string>{"https://example.com/shop/sitemap-1.xml", "https://example.com/shop/sitemap-2.xml",
                                  "https://example.com/shop/sitemap-3.xml"}));
    std::vector<std::string> listed;
    // The index is at 0, so a numbered file's place in the vector is also its number.
    for (std::size_t part = 1; part < files.size(); ++part) {
        EXPECT_EQ(files[part].Name, "sitemap-" + std::to_string(part) + ".xml");
        EXPECT_NE(files[part].Bytes.find("<urlset"), std::string::npos);
        const std::vector<std::string> locs = Locs(files[part].Bytes);
        EXPECT_LE(locs.size(), ProtocolUrls);
        listed.insert(listed.end(), locs.begin(), locs.end());
    }
    // Joined together, the parts must give back each URL once and in the order added. The sizes
    // are compared first because the loop indexes both lists.
    ASSERT_EQ(listed.size(), entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index)
        ASSERT_EQ(listed[index], entries[index].Url) << index;
}

TEST(SitemapFiles, PastFiftyMegabytesAreAnIndex)
{
    // URLs of 2,000 characters, as many as fit in 52,428,800 bytes, the last
    // one longer by what room is left: the one file is then exactly that
    // long. One character more, and it is too long.
    const std::string base = "https://example.com/";
    const std::size_t frame = Files({}, base).at(0).Bytes.size();
    const std::size_t element = Files(Entries(1, 2000), base).at(0).Bytes.size() - frame;
    // The frame is 110 bytes and an element 2,025, so 25,890 fit and 1,440 bytes are left. The
    // last URL takes these up and grows to 3,440 characters.
    const std::size_t fitting = (ProtocolBytes - frame) / element;
    std::vector<Entry> entries = Entries(fitting, 2000);
    entries.back().Url.insert(20, ProtocolBytes - frame - fitting * element, 'y');

    std::vector<SitemapFile> files = Files(entries, base);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].Bytes.size(), ProtocolBytes);
    // Far below 50,000 URLs, so it is the size alone that forces the index in the next step.
    EXPECT_LT(entries.size(), ProtocolUrls);

    entries.back().Url.insert(20, "y");
    files = Files(entries, base);
    ASSERT_EQ(files.size(), 3u);
    // Only the entry that no longer fits moves on to a second file; the others stay together in
    // the first.
    EXPECT_EQ(Count(files[1].Bytes, "<url>"), entries.size() - 1);
    EXPECT_EQ(Count(files[2].Bytes, "<url>"), 1u);
    for (std::size_t part = 1; part < files.size(); ++part) {
        // The closing tag counts towards the limit, so room for it has to be kept while elements
        // are added.
        EXPECT_LE(files[part].Bytes.size(), ProtocolBytes);
        EXPECT_TRUE(files[part].Bytes.ends_with("</urlset>\n"));
    }
    EXPECT_EQ(Locs(files[2].Bytes).back(), entries.back().Url);
}

TEST(SitemapFiles, GiveEachNumberedFileItsLatestDate)
{
    // Two more than a file holds, so the second file has entries 50,000 and 50,001, of which only
    // the first is dated.
    std::vector<Entry> entries = Entries(ProtocolUrls + 2);
    entries[0].LastModified = "2024-05-03";
    // The latest date is neither the first nor the last of the three, so taking either end would
    // fail. An entry without a date must not count as later or blank the result.
    entries[1].LastModified = "2024-05-09";
    entries[2].LastModified = "2023-12-31";
    entries[ProtocolUrls].LastModified = "2024-01-02";
    const std::vector<SitemapFile> files = Files(entries, "https://example.com/");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_NE(files[0].Bytes.find("<sitemap><loc>https://example.com/sitemap-1.xml</loc>"
                                  "<lastmod>2024-05-09</lastmod></sitemap>"),
              std::string::npos);
    EXPECT_NE(files[0].Bytes.find("<sitemap><loc>https://example.com/sitemap-2.xml</loc>"
                                  "<lastmod>2024-01-02</lastmod></sitemap>"),
              std::string::npos);
}

TEST(XmlEscaped, WritesTheFiveEntities)
{
    // The ampersand must not be replaced after the others, or the apostrophe would end up as
    // "&amp;apos;".
    EXPECT_EQ(XmlEscaped("a&b'c\"d<e>f"), "a&amp;b&apos;c&quot;d&lt;e&gt;f");
}

// The URLs a sitemap lists, as an XML parser reads them.
TEST(SitemapLocations, AreEachLocsTextDecoded)
{
    // White space around a URL is dropped, the named entities are decoded, and so are character
    // references: &#xE9; becomes é in UTF-8, &#47; a slash and &#x41; an A. The dates are not
    // returned.
    EXPECT_EQ(
        SitemapLocations("<?xml version=\"1.0\"?>\n<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
                         "<url><loc>https://e.example/</loc><lastmod>2024-05-01</lastmod></url>\n"
                         "<url><loc>\n  https://e.example/a?x=1&amp;y=&lt;2&gt;&apos;&quot; </loc></url>\n"
                         "<url><loc>https://e.example/caf&#xE9;&#47;&#x41;</loc></url>\n</urlset>\n"),
        (std::vector<std::string>{"https://e.example/", "https://e.example/a?x=1&y=<2>'\"",
                                  "https://e.example/caf\u00E9/A"}));
    // An index is read the same way. The second <loc> is cut off before its end tag, so it is left
    // out, while the one before it is kept.
    EXPECT_EQ(SitemapLocations("<sitemapindex><sitemap><loc>https://e.example/sitemap-1.xml</loc></sitemap>"
                               "<sitemap><loc>https://e.example/sitemap-2.x"),
              (std::vector<std::string>{"https://e.example/sitemap-1.xml"}));
}

} // namespace
