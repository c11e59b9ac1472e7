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
    WriteFileWhole(dir / "a.head.html", bytes);
    EXPECT_EQ(Contents(dir / "a.head.html"), bytes);
    EXPECT_EQ(FileNames(dir), std::set<std::string>{"a.head.html"});
}

TEST_F(SiteFiles, ReplacesAFileWithANewOneRatherThanRewritingIt)
{
    // A second name for the old file stands for a reader that has it open:
    // it must go on seeing the old text whole.
    std::ofstream(dir / "a.head.html") << "an older and much longer text than the new one";
    fs::create_hard_link(dir / "a.head.html", dir / "reader");
    WriteFileWhole(dir / "a.head.html", "new");
    EXPECT_EQ(Contents(dir / "a.head.html"), "new");
    EXPECT_EQ(Contents(dir / "reader"), "an older and much longer text than the new one");
    EXPECT_EQ(FileNames(dir), (std::set<std::string>{"a.head.html", "reader"}));
}

TEST_F(SiteFiles, AFailedWriteLeavesNothingBehind)
{
    // The rename cannot replace a folder: the new file must go again.
    fs::create_directory(dir / "a.head.html");
    EXPECT_THROW(WriteFileWhole(dir / "a.head.html", "new"), std::system_error);
    EXPECT_EQ(FileNames(dir), std::set<std::string>{"a.head.html"});
    EXPECT_TRUE(fs::is_directory(dir / "a.head.html"));

    EXPECT_THROW(WriteFileWhole(dir / "missing" / "a.head.html", "new"), std::system_error);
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

TEST(HeadFilePath, IsTheNameWithTheHeadExtensionInTheFolder)
{
    EXPECT_EQ(HeadFilePath("out/site", "about"), fs::path("out/site/about.head.html"));
    EXPECT_EQ(HeadFilePath("out", "v1.2"), fs::path("out/v1.2.head.html"));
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
