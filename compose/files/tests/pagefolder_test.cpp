// The walk of a site's folder and the reading of a page below it, which
// never leave the folder.
#include "compose/files/pagefolder.h"
#include "compose/testsupport/testfiles.h"
#include "compose/testsupport/workdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string APage = "<!DOCTYPE html>\n<html><head><title>A page</title></head><body></body></html>\n";

TEST(SitePages, FindsHtmlPagesBelowTheFolderAndFollowsNoLink)
{
    const fs::path dir = FreshWorkDir();
    const fs::path root = dir / "site";
    const fs::path outside = dir / "outside";
    WriteFile(outside / "secret.html", APage);
    WriteFile(root / "index.html", APage);
    WriteFile(root / "about" / "Team.HTM", APage);
    WriteFile(root / "about" / "deep" / "a.htm", APage);
    WriteFile(root / "notes.txt", "not a page");
    WriteFile(root / "style.css", "p {}");
    fs::create_directory_symlink(outside, root / "linked");
    fs::create_symlink(outside / "secret.html", root / "secret.html");
    fs::create_directory(root / "folder.html");
    WriteFile(root / "feed.xhtml", APage);
    WriteFile(root / "about" / "Old.XHT", APage);
    EXPECT_EQ(SitePages(root), (std::vector<std::string>{"about/Team.HTM", "about/deep/a.htm", "index.html"}));
    EXPECT_EQ(
        SitePages(root, PageFiles::HtmlAndXhtml),
        (std::vector<std::string>{"about/Old.XHT", "about/Team.HTM", "about/deep/a.htm", "feed.xhtml", "index.html"}));
}

TEST(SitePages, RefusesARootThatIsNoFolder)
{
    const fs::path dir = FreshWorkDir();
    WriteFile(dir / "page.html", APage);
    EXPECT_THROW(SitePages(dir / "page.html"), std::runtime_error);
    EXPECT_THROW(SitePages(dir / "missing"), std::runtime_error);
}

// A folder of the site replaced by a link after the walk still leads
// nowhere outside the site; and a link in place of the file is no file,
// even one to a page of the site.
TEST(ReadFileBelow, FollowsNoLinkOnTheWay)
{
    const fs::path dir = FreshWorkDir();
    const fs::path root = dir / "site";
    WriteFile(dir / "outside" / "secret.html", "secret");
    WriteFile(root / "sub" / "page.html", "page");
    EXPECT_EQ(ReadFileBelow(root, "sub/page.html"), "page");
    fs::create_directory_symlink(dir / "outside", root / "linked");
    fs::create_symlink(dir / "outside" / "secret.html", root / "sub" / "secret.html");
    fs::create_symlink("page.html", root / "sub" / "alias.html");
    EXPECT_THROW(ReadFileBelow(root, "linked/secret.html"), std::system_error);
    EXPECT_THROW(ReadFileBelow(root, "sub/secret.html"), std::system_error);
    try {
        const std::string read = ReadFileBelow(root, "sub/alias.html");
        ADD_FAILURE() << "a link to a page was read as the file: " << read;
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::too_many_symbolic_link_levels) << error.what();
        EXPECT_NE(std::string(error.what()).find("sub/alias.html"), std::string::npos) << error.what();
    }
}

} // namespace
