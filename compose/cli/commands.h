// metatag-compose's commands: each one's options, the function that runs
// it, and the subcommand that parses its command line. The older option
// forms (olderforms.h) fill the same options and run the same functions.
#pragma once

#include "compose/audit/runaudit.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <functional>
#include <string>

// A command as the command line found it: run() runs it with the options
// parsed, and gives the exit status.
struct Command {
    CLI::App* Parser = nullptr;
    std::function<int()> Run;
};

// metatag-compose [FILE]: the generator window's head block of one page on
// standard output.
struct BlockOptions {
    std::string File = "-";
    bool LfLineBreaks = false;
};
int ComposeToStandardOutput(const BlockOptions& options);
// Its FILE and --lf, on the program itself, into `options`.
Command AddBlockOptions(CLI::App& program, BlockOptions& options);

// metatag-compose export DIR [SITE]: each page's block into DIR/<name>.head.html.
struct ExportOptions {
    std::filesystem::path OutDir;
    std::string File = "-";
    bool Force = false;
    bool LfLineBreaks = false;
    bool AsOlderForm = false; // warnings one a line, as --out-dir always told them
};
int ExportBlocks(const ExportOptions& options);
Command AddExportCommand(CLI::App& program);

// metatag-compose apply ROOT [SITE], apply --page PAGE [FILE], and check
// with the same arguments: each page's tags put into its file, or with
// Check the diff of what would change. A warning that holds for several
// pages is told once; apply ends with a line of what it changed, check with
// one naming the pages below ROOT that the site file leaves out, and its
// status is about drift alone (0, 3 or 2).
struct ApplyOptions {
    std::filesystem::path Root; // a site's folder, or
    std::filesystem::path Page; // one page
    std::string File = "-";
    bool Check = false;
    bool LfLineBreaks = false;
    bool Quiet = false; // no line of what the run did
    // As --into and --into-dir always ran: warnings one a line, no line of
    // what the run did, and check's status 1 for warnings.
    bool AsOlderForm = false;
};
int ApplyToPages(const ApplyOptions& options);
Command AddApplyCommand(CLI::App& program, bool check);

// metatag-compose sitemap ROOT: ROOT/sitemap.xml and robots.txt's Sitemap
// line, from the site's pages.
struct SitemapOptions {
    std::filesystem::path Root;
    std::string BaseUrl;
    std::string Site; // the site file whose defaults give the base URL; none when empty
    std::filesystem::path Dates;
    bool Check = false;
};
int WriteSitemap(const SitemapOptions& options);
Command AddSitemapCommand(CLI::App& program);

// metatag-compose extract ROOT: a site file of the tags the pages have,
// on standard output or into Output; each page left out named on a line.
struct ExtractOptions {
    std::filesystem::path Root;
    std::string BaseUrl; // none when empty
    std::filesystem::path Output;
    bool Quiet = false;
};
int ExtractSiteFile(const ExtractOptions& options);
Command AddExtractCommand(CLI::App& program);

// metatag-compose audit ROOT: the site's pages as search results and shared
// links show them; `site`, when given, names the site file whose defaults
// give the base URL and the index files.
int AuditSite(AuditRequest request, const std::string& site = {});
Command AddAuditCommand(CLI::App& program);

// The options of an audit but its ROOT, on the subcommand or, for the older
// form, on the program; `configure` is called with each of them.
void AddAuditOptions(CLI::App& parser, AuditRequest& request, const std::function<void(CLI::Option*)>& configure);
