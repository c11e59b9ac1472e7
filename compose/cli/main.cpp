// metatag-compose: the head block that the generator window's Create
// command writes, composed from a JSON description of a page, or of every
// page of a site, without a window.
#include "buildinfo.h"
#include "compose/audit/runaudit.h"
#include "compose/block/headblock.h"
#include "compose/files/blockfiles.h"
#include "compose/files/pagefolder.h"
#include "compose/files/sitewriter.h"
#include "compose/html/headmerge.h"
#include "compose/html/unifieddiff.h"
#include "compose/sitefile/sitejson.h"
#include "compose/sitefile/socialkeys.h"
#include "composer/metatags.h"

#include <CLI/CLI.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

constexpr const char* ProgramName = "metatag-compose";

enum ExitStatus : int {
    Composed = 0,
    ComposedWithWarnings = 1,
    Unusable = 2,
    WouldChange = 3, // --check: a page's tags differ from what they would become;
                     // --audit: a page has findings
};

// The worse of two outcomes: an error over a change found, a change over
// warnings.
int Worse(int a, int b)
{
    constexpr auto rank = [](int status) { return status == WouldChange ? 2 : status == Unusable ? 3 : status; };
    return rank(a) >= rank(b) ? a : b;
}

struct Options {
    std::string File = "-";
    std::filesystem::path OutDir; // set only for a site
    bool Site = false;
    bool LfLineBreaks = false;
    bool Force = false;
    std::filesystem::path Into;    // --into: the page to put the tags into
    std::filesystem::path IntoDir; // --into-dir: the folder of a site's pages
    bool IntoPage = false;
    bool IntoSite = false;
    bool Check = false;
    std::optional<AuditRequest> Audit;
};

std::string Version()
{
    return BuildInfo::VersionText;
}

std::string ReadAll(std::FILE* in)
{
    std::string text;
    // A site's file is read into one string of its size: no copies as it grows.
    struct stat status {};
    if (::fstat(::fileno(in), &status) == 0 && S_ISREG(status.st_mode))
        text.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[1 << 16];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, in))
        text.append(buffer, count);
    if (std::ferror(in))
        throw InputError(std::string("cannot read: ") + std::strerror(errno));
    return text;
}

// FILE, or standard input for "-".
std::string ReadInput(const std::string& file)
{
    if (file == "-")
        return ReadAll(stdin);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in)
        throw InputError(std::string("cannot open: ") + std::strerror(errno));
    return ReadAll(in.get());
}

// The window's line breaks are CR LF; on request each becomes LF.
std::string WithLineBreaks(std::string text, bool lf)
{
    if (!lf)
        return text;
    std::string converted;
    converted.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at)
        if (!(text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n'))
            converted += text[at];
    return converted;
}

// Each warning on a line of its own.
void PrintWarnings(const std::vector<std::string>& warnings)
{
    for (const std::string& warning : warnings)
        std::cerr << warning << '\n';
}

// Standard output, every byte of it, or a system_error that says why not.
void WriteStandardOutput(std::string_view text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot write standard output");
}

int ComposePage(std::string_view json, const Options& options)
{
    const SitePage page = ReadPage(json);
    ComposedBlock result = ComposeBlock(page.Input, page.Social);
    WriteStandardOutput(WithLineBreaks(std::move(result.Text), options.LfLineBreaks));
    PrintWarnings(result.Warnings);
    return result.Warnings.empty() ? Composed : ComposedWithWarnings;
}

// Every page is read and checked, then written into a staging folder, and
// only then are all of them put in place at once: a site that stops on the
// way, for whatever cause, leaves DIR as it was.
int ComposeSite(std::string_view json, const Options& options)
{
    const SitePageList pages = ReadSite(json);
    CheckOutDir(options.OutDir);
    InstallStopSignals();
    SiteWriter writer(options.OutDir);
    CheckSiteFiles(options.OutDir, pages, options.Force);
    writer.reserve(pages.size());

    int status = Composed;
    std::vector<std::string> warnings;
    for (std::size_t index = 0; index < pages.size(); ++index) {
        ComposedBlock result = ComposeBlock(pages[index].Input, pages[index].Social);
        writer.stage(HeadFileName(pages[index].Name), WithLineBreaks(std::move(result.Text), options.LfLineBreaks),
                     options.Force ? Existing::Replace : Existing::Refuse, PageLabel(index + 1, pages[index].Name));
        for (const std::string& warning : result.Warnings)
            warnings.push_back(PageLabel(index + 1, pages[index].Name) + ": " + warning);
        if (!result.Warnings.empty())
            status = ComposedWithWarnings;
    }
    writer.commit();
    // The warnings once the pages are in place: a site that fails shows only
    // its failure.
    PrintWarnings(warnings);
    return status;
}

// Browsers open a page named .xhtml or .xht as XML.
PageSyntax SyntaxOf(const std::filesystem::path& page)
{
    std::string extension = page.extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension == ".xhtml" || extension == ".xht" ? PageSyntax::Xhtml : PageSyntax::Html;
}

// The page's bytes with the block's tags in its head. Throws
// std::runtime_error naming the page when it cannot have them.
std::string Merged(std::string_view page, std::string_view block, const std::filesystem::path& path,
                   const std::string& label)
{
    try {
        return MergeHead(page, block, SyntaxOf(path), &ThrowIfStopRequested);
    } catch (const MergeRefused& error) {
        throw std::runtime_error(label + ": " + error.what());
    }
}

struct PageFile {
    std::string Label;              // how messages name it
    std::filesystem::path Path;     // where it is
    std::filesystem::path Relative; // below the folder the writer holds
    std::string Diff;               // the name --check's diff gives it
    MetaTagInput Input;
    SocialTags Social;
};

// Puts each page's tags into its file. With --check nothing is written: the
// diff of each page that would change goes to standard output. Otherwise the
// changed pages are replaced all at once, or none of them: their folder
// stays as it was when any page cannot be read, merged or written.
int IntoPages(const std::filesystem::path& root, const std::vector<PageFile>& pages, const Options& options)
{
    std::optional<SiteWriter> writer;
    if (!options.Check) {
        InstallStopSignals();
        writer.emplace(root);
        writer->reserve(pages.size());
    }
    PageFolder folder(root);
    int status = Composed;
    bool changed = false;
    std::string diffs;
    std::vector<std::string> warnings;
    for (const PageFile& page : pages) {
        ThrowIfStopRequested();
        const ComposedBlock result = ComposeBlock(page.Input, page.Social);
        const PageFileRead read = folder.read(page.Relative, page.Label);
        const std::string& before = read.Bytes;
        const std::string after =
            Merged(before, WithLineBreaks(result.Text, options.LfLineBreaks), page.Path, page.Label);
        for (const std::string& warning : result.Warnings)
            warnings.push_back(page.Label + ": " + warning);
        if (!result.Warnings.empty())
            status = Worse(status, ComposedWithWarnings);
        if (after == before)
            continue;
        // A page is replaced by a new file: another name of the old one
        // would go on showing the old page.
        if (read.Links > 1)
            throw std::runtime_error(page.Label + ": " + QuotedPath(page.Path.string()) + " has "
                                     + std::to_string(read.Links)
                                     + " names (hard links), and only this one would show the new page; nothing "
                                       "written");
        changed = true;
        if (options.Check)
            diffs += UnifiedDiff(page.Diff, before, after);
        else
            writer->stage(page.Relative, after, Existing::Require, page.Label, &read.Version);
    }
    if (writer)
        writer->commit();
    else
        WriteStandardOutput(diffs);
    PrintWarnings(warnings);
    return changed && options.Check ? Worse(status, WouldChange) : status;
}

int IntoPage(std::string_view json, const Options& options)
{
    PageFile page;
    SitePage read = ReadPage(json);
    page.Input = std::move(read.Input);
    page.Social = std::move(read.Social);
    page.Path = options.Into;
    page.Label = Printable(options.Into.string());
    page.Relative = options.Into.filename();
    page.Diff = options.Into.relative_path().string();
    const std::filesystem::path folder = options.Into.parent_path().empty() ? "." : options.Into.parent_path();
    return IntoPages(folder, {page}, options);
}

int IntoSite(std::string_view json, const Options& options)
{
    std::vector<PageFile> files;
    SitePageList pages = ReadSiteFiles(json);
    files.reserve(pages.size());
    for (std::size_t index = 0; index < pages.size(); ++index) {
        PageFile page;
        page.Label = PageLabel(index + 1, pages[index].Name);
        page.Relative = pages[index].Name;
        page.Path = options.IntoDir / page.Relative;
        page.Diff = pages[index].Name;
        page.Input = std::move(pages[index].Input);
        page.Social = std::move(pages[index].Social);
        files.push_back(std::move(page));
    }
    return IntoPages(options.IntoDir, files, options);
}

// Pages that cannot be read are told and passed over; the audit of the
// others still counts, but the run is not a clean one.
int Audit(const AuditRequest& request)
{
    InstallStopSignals();
    const AuditOutcome outcome = RunAudit(request);
    if (outcome.Unreadable > 0)
        return Unusable;
    return outcome.Findings > 0 ? WouldChange : Composed;
}

int Run(const Options& options)
{
    const std::string source = options.File == "-" ? "standard input" : options.File;
    try {
        if (options.Audit)
            return Audit(*options.Audit);
        const std::string json = ReadInput(options.File);
        if (options.IntoPage)
            return IntoPage(json, options);
        if (options.IntoSite)
            return IntoSite(json, options);
        return options.Site ? ComposeSite(json, options) : ComposePage(json, options);
    } catch (const InputError& error) {
        std::cerr << ProgramName << ": " << source << ": " << error.what() << '\n';
    } catch (const Interrupted& signal) {
        std::cerr << ProgramName << ": stopped by " << signal.what() << "; nothing written\n";
    } catch (const std::system_error& error) {
        std::cerr << ProgramName << ": " << error.what() << '\n';
    } catch (const std::runtime_error& error) {
        std::cerr << ProgramName << ": " << error.what() << '\n';
    } catch (const std::bad_alloc&) {
        std::fputs("metatag-compose: out of memory\n", stderr);
    }
    return Unusable;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app("Composes the HTML head block of a web page, as the #1 QUOBI Meta Tag Generator's "
                 "Create command does, from a JSON description of the page.",
                 ProgramName);
    app.set_version_flag("--version", std::string(ProgramName) + ' ' + Version());

    Options options;
    app.add_option("FILE", options.File,
                   "JSON file describing one page (or, with --out-dir, an array of pages); "
                   "standard input when absent or -")
        ->type_name("");
    CLI::Option* outDir = app.add_option("--out-dir", options.OutDir,
                                         "Read an array of pages, each with a \"name\", and write each page's "
                                         "block to DIR/<name>.head.html")
                              ->option_text("DIR");
    CLI::Option* into = app.add_option("--into", options.Into,
                                       "Put the page's tags into the head of PAGE, an HTML file that exists, in "
                                       "place of its own")
                            ->option_text("PAGE");
    CLI::Option* intoDir = app.add_option("--into-dir", options.IntoDir,
                                          "Read an array of pages, each with a \"file\" below ROOT, and put each "
                                          "page's tags into that file")
                               ->option_text("ROOT");
    outDir->excludes(into)->excludes(intoDir);
    into->excludes(intoDir);
    app.add_flag("--check", options.Check,
                 "With --into or --into-dir, write nothing: show what would change as a diff on standard output; "
                 "exit 3 when a page would change");
    AuditRequest audit;
    CLI::Option* auditRoot =
        app.add_option("--audit", audit.Root,
                       "Audit every HTML page below ROOT as search results and shared links show it; exit 3 when "
                       "a page has findings")
            ->option_text("ROOT");
    auditRoot->excludes(outDir)->excludes(into)->excludes(intoDir);
    app.add_flag("--json", audit.Json, "With --audit, write the findings as JSON")->needs(auditRoot);
    app.add_option("--report", audit.Report, "With --audit, also write a report to look at as FILE.html")
        ->option_text("FILE")
        ->needs(auditRoot);
    app.add_option("--base-url", audit.Limits.BaseUrl,
                   "With --audit, the address of ROOT, for canonical links and the report's breadcrumbs")
        ->option_text("URL")
        ->needs(auditRoot);
    const auto limit = [&](const char* name, auto& value, const char* text) {
        app.add_option(name, value, text)
            ->option_text("N")
            ->check(CLI::PositiveNumber)
            ->needs(auditRoot)
            ->capture_default_str();
    };
    limit("--title-px", audit.Limits.TitlePixels, "With --audit, the width a result shows of a title, in pixels");
    limit("--description-px", audit.Limits.DescriptionPixels,
          "With --audit, the width a result shows of a description, in pixels");
    limit("--title-chars", audit.Limits.TitleCharacters, "With --audit, the longest title that the tips advise");
    limit("--description-chars", audit.Limits.DescriptionCharacters,
          "With --audit, the longest description that the tips advise");
    app.add_flag("--force", options.Force, "With --out-dir, replace files that exist")->needs(outDir);
    app.add_flag("--lf", options.LfLineBreaks, "End lines with LF instead of CR LF");
    app.footer("Exit status: 0 composed, 1 composed with warnings (on standard error), 2 nothing written (input "
               "that cannot be used, or a failure to write; with --audit, a page that cannot be read), 3 with --check: "
               "a page would change, with --audit: a page has findings.\nSee "
               "metatag-compose(1) for the keys of a page.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? Composed : Unusable;
    }
    if (auditRoot->count() > 0)
        options.Audit = audit;
    options.Site = outDir->count() > 0;
    options.IntoPage = into->count() > 0;
    options.IntoSite = intoDir->count() > 0;
    if (options.Check && !options.IntoPage && !options.IntoSite) {
        std::cerr << "--check needs --into or --into-dir\nRun with --help for more information.\n";
        return Unusable;
    }
    return Run(options);
}
