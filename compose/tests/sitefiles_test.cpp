#include "compose/sitefiles.h"
#include "workdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> FileNames(const fs::path& dir)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

std::vector<SitePage> Pages(std::initializer_list<const char*> names)
{
    std::vector<SitePage> pages;
    for (const char* name : names)
        pages.push_back({name, {}});
    return pages;
}

class SiteFiles : public testing::Test {
protected:
    const fs::path dir = FreshWorkDir();
};

TEST_F(SiteFiles, WritesTheBytesExactlyAndLeavesNoOtherFile)
{
    const std::string bytes("<head>\r\n\0\xff</head>", 18);
    {
        WholeFileWriter writer(dir / "new" / "heads");
        writer.write("a.head.html", bytes);
        writer.write("b.head.html", "");
    }
    EXPECT_EQ(Contents(dir / "new/heads/a.head.html"), bytes);
    EXPECT_EQ(Contents(dir / "new/heads/b.head.html"), "");
    EXPECT_EQ(FileNames(dir / "new/heads"), (std::set<std::string>{"a.head.html", "b.head.html"}));
}

TEST_F(SiteFiles, ReplacesAFileWithANewOneRatherThanRewritingIt)
{
    // A second name for the old file stands for a reader that has it open:
    // it must go on seeing the old text whole.
    std::ofstream(dir / "a.head.html") << "an older and much longer text than the new one";
    fs::create_hard_link(dir / "a.head.html", dir / "reader");
    {
        WholeFileWriter writer(dir);
        writer.write("a.head.html", "new");
        EXPECT_EQ(Contents(dir / "a.head.html"), "new");
        EXPECT_EQ(Contents(dir / "reader"), "an older and much longer text than the new one");
    }
    EXPECT_EQ(FileNames(dir), (std::set<std::string>{"a.head.html", "reader"}));
}

TEST_F(SiteFiles, AFailedWriteLeavesWhatWasThere)
{
    // The rename cannot replace a folder: the folder stays, and the staged
    // file goes with the writer.
    fs::create_directory(dir / "a.head.html");
    {
        WholeFileWriter writer(dir);
        EXPECT_THROW(writer.write("a.head.html", "new"), std::system_error);
        writer.write("b.head.html", "next");
    }
    EXPECT_TRUE(fs::is_directory(dir / "a.head.html"));
    EXPECT_TRUE(fs::is_empty(dir / "a.head.html"));
    EXPECT_EQ(FileNames(dir), (std::set<std::string>{"a.head.html", "b.head.html"}));
}

TEST_F(SiteFiles, AWriterNeedsAFolderToWriteIn)
{
    std::ofstream(dir / "plain") << "x";
    EXPECT_THROW(WholeFileWriter{dir / "plain"}, std::system_error);
}

TEST_F(SiteFiles, AnExistingFileStopsTheSiteUnlessOverwriting)
{
    std::ofstream(dir / "about.head.html") << "old";
    const std::vector<SitePage> pages = Pages({"index", "about"});
    try {
        CheckSiteFiles(dir, pages, false);
        FAIL() << "an existing file passed";
    } catch (const InputError& error) {
        EXPECT_NE(std::string(error.what()).find("page 2 (\"about\")"), std::string::npos) << error.what();
    }
    EXPECT_NO_THROW(CheckSiteFiles(dir, pages, true));
    EXPECT_NO_THROW(CheckSiteFiles(dir, Pages({"index", "contact"}), false));
}

TEST_F(SiteFiles, AFolderInTheWayStopsTheSiteEvenWhenOverwriting)
{
    fs::create_directory(dir / "about.head.html");
    EXPECT_THROW(CheckSiteFiles(dir, Pages({"about"}), true), InputError);
}

TEST_F(SiteFiles, TheOutputFolderMustBeAFolderIfItExists)
{
    std::ofstream(dir / "plain") << "x";
    EXPECT_THROW(CheckSiteFiles(dir / "plain", Pages({"about"}), true), InputError);
    EXPECT_NO_THROW(CheckSiteFiles(dir / "not-yet", Pages({"about"}), false));
}

TEST(HeadFileName, IsTheNameWithTheHeadExtension)
{
    EXPECT_EQ(HeadFileName("about"), fs::path("about.head.html"));
    EXPECT_EQ(HeadFileName("v1.2"), fs::path("v1.2.head.html"));
}

TEST(IsPlainFileName, RefusesWhatIsNotOneFileNameInAFolder)
{
    using namespace std::string_view_literals;
    for (std::string_view name : {"about"sv, ".hidden"sv, "a b"sv, "..."sv, "über"sv, "index.en"sv})
        EXPECT_TRUE(IsPlainFileName(name)) << name;
    for (std::string_view name : {""sv, "."sv, ".."sv, "a/b"sv, "/about"sv, "about/"sv, "a\\b"sv, "..\\up"sv, "a\0b"sv})
        EXPECT_FALSE(IsPlainFileName(name)) << name;
}

} // namespace
