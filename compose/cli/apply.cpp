// metatag-compose apply and check: each page's tags put into the head of its
// file below ROOT (or of one PAGE), in place of the page's own; check writes
// nothing and shows what would change as a diff.
#include "compose/block/pageblock.h"
#include "compose/cli/commandio.h"
#include "compose/cli/commands.h"
#include "compose/files/pagefolder.h"
#include "compose/files/sitewriter.h"
#include "compose/html/headmerge.h"
#include "compose/html/unifieddiff.h"
#include "compose/messages/quoting.h"
#include "compose/parallel/foreachindex.h"
#include "compose/sitefile/sitejson.h"

#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The page's bytes with the block's tags in its head. Throws
// std::runtime_error naming the page when it cannot have them.
std::string Merged(std::string_view page, std::string_view block, const std::filesystem::path& path,
                   const std::string& label, const ManagedKinds& kinds)
{
    try {
        return MergeHead(page, block, SyntaxOfPageFile(path.string()), &ThrowIfStopRequested, kinds);
    } catch (const MergeRefused& error) {
        throw std::runtime_error(label + ": " + error.what());
    }
}

// "1 page", "3 pages".
std::string PagesCount(std::size_t pages)
{
    return std::to_string(pages) + (pages == 1 ? " page" : " pages");
}

struct PageFile {
    std::string Label;              // how messages name it
    std::filesystem::path Path;     // where it is
    std::filesystem::path Relative; // below the folder the writer holds
    std::string Diff;               // the name check's diff gives it
    MetaTagInput Input;
    SocialTags Social;
    ManagedKinds Kinds; // that the site manages; empty: every kind
};

// The HTML pages below ROOT that the site file does not list, in one line:
// a site that grew since its file was written.
void TellPagesNotInTheSite(const std::filesystem::path& root, const std::vector<PageFile>& pages)
{
    std::unordered_set<std::string> listed;
    for (const PageFile& page : pages)
        listed.insert(page.Relative.generic_string());
    std::vector<std::string> missing;
    for (const std::string& page : SitePages(root))
        if (!listed.contains(page))
            missing.push_back(Quoted(page));
    if (!missing.empty())
        std::cerr << "metatag-compose: " << PagesCount(missing.size()) << " below " << QuotedPath(root.string())
                  << (missing.size() == 1 ? " is" : " are") << " not in the site file: " << FirstFew(missing) << '\n';
}

// A page on its way through the merge: its block, its file as read, the
// page merged; or what went wrong with it.
struct PageMerge {
    ComposedBlock Block;
    PageFileRead Read;
    std::string After;
    std::exception_ptr Failure;
};

// The pages from `first` on, as many as make a batch, each with its block
// and its file as read; it ends at the first that cannot have them.
std::vector<PageMerge> ReadBatch(const std::vector<PageFile>& pages, std::size_t first, PageFolder& folder,
                                 PageBlocks& blocks, const ApplyOptions& options)
{
    std::vector<PageMerge> batch;
    std::size_t bytes = 0;
    while (first + batch.size() < pages.size() && batch.size() < BatchPages && bytes < BatchBytes) {
        ThrowIfStopRequested();
        const PageFile& page = pages[first + batch.size()];
        PageMerge& merge = batch.emplace_back();
        try {
            merge.Block = blocks.compose(page.Input, page.Social,
                                         options.AsOlderForm ? WindowValues::AsHtml : WindowValues::AsText);
            merge.Read = folder.read(page.Relative, page.Label);
            bytes += merge.Read.Bytes.size();
        } catch (...) {
            merge.Failure = std::current_exception();
            break;
        }
    }
    return batch;
}

// Each page of the batch (the pages from `first` on) merged, on every thread
// there is; what goes wrong with a page is kept with it.
void MergeBatch(std::vector<PageMerge>& batch, const std::vector<PageFile>& pages, std::size_t first,
                const ApplyOptions& options)
{
    ForEachIndex(
        batch.size(),
        [&](std::size_t index) {
            PageMerge& merge = batch[index];
            if (merge.Failure)
                return;
            const PageFile& page = pages[first + index];
            try {
                merge.After = Merged(merge.Read.Bytes, WithLineBreaks(merge.Block.Text, options.LfLineBreaks),
                                     page.Path, page.Label, page.Kinds);
            } catch (...) {
                merge.Failure = std::current_exception();
            }
        },
        PagesPerThread);
}

// Puts each page's tags into its file. With check nothing is written: the
// diff of each page that would change goes to standard output. Otherwise the
// changed pages are replaced all at once, or none of them: their folder
// stays as it was when any page cannot be read, merged or written.
int IntoPages(const std::filesystem::path& root, const std::vector<PageFile>& pages, const ApplyOptions& options)
{
    std::optional<SiteWriter> writer;
    if (!options.Check) {
        InstallStopSignals();
        writer.emplace(root);
        writer->reserve(pages.size());
    }
    PageFolder folder(root);
    PageBlocks blocks(root);
    std::size_t changed = 0;
    std::string diffs;
    std::vector<std::string> crAlone; // pages whose diff patch cannot apply
    PageWarnings warnings;
    // A batch of pages is read in turn, merged on every thread there is, and
    // then written in turn: what goes wrong with a page is told when its turn
    // comes, as if each page were done whole before the next.
    for (std::size_t first = 0; first < pages.size();) {
        std::vector<PageMerge> batch = ReadBatch(pages, first, folder, blocks, options);
        MergeBatch(batch, pages, first, options);
        for (PageMerge& merge : batch) {
            const PageFile& page = pages[first++];
            if (merge.Failure)
                std::rethrow_exception(merge.Failure);
            const std::string& before = merge.Read.Bytes;
            const std::string& after = merge.After;
            warnings.add(page.Label, merge.Block.Warnings);
            if (after == before)
                continue;
            // A page is replaced by a new file: another name of the old one
            // would go on showing the old page.
            if (merge.Read.Links > 1)
                throw std::runtime_error(page.Label + ": " + QuotedPath(page.Path.string()) + " has "
                                         + std::to_string(merge.Read.Links)
                                         + " names (hard links), and only this one would show the new page; "
                                           "nothing written");
            ++changed;
            if (options.Check) {
                // The older forms' diffs went to patch as they were.
                diffs +=
                    UnifiedDiff(page.Diff, before, after, options.AsOlderForm ? CrLines::AsPatchReads : CrLines::Shown);
                if (!options.AsOlderForm && LinesEndWithCrAlone(before))
                    crAlone.push_back(Quoted(page.Diff));
            } else
                writer->stage(page.Relative, after, Existing::Require, page.Label, &merge.Read.Version);
        }
    }
    if (writer)
        writer->commit();
    else
        WriteStandardOutput(diffs);
    warnings.print(!options.AsOlderForm);

    const bool tell = !options.AsOlderForm && !options.Quiet;
    if (tell && !options.Check)
        std::cerr << "metatag-compose: " << PagesCount(changed) << " changed, " << pages.size() - changed
                  << " unchanged\n";
    if (tell && options.Check && options.Page.empty())
        TellPagesNotInTheSite(root, pages);
    if (options.Check && !crAlone.empty())
        std::cerr << "metatag-compose: " << PagesCount(crAlone.size())
                  << (crAlone.size() == 1 ? " ends its" : " end their")
                  << " lines with CR alone: the diff shows each line, which patch cannot apply (it ends lines at "
                     "LF alone): "
                  << FirstFew(crAlone) << '\n';

    // check's status is about drift alone; the older forms' warnings make it
    // 1 as they always have.
    const int warned = warnings.empty() ? Composed : ComposedWithWarnings;
    if (!options.Check)
        return warned;
    if (changed > 0)
        return WouldChange;
    return options.AsOlderForm ? warned : Composed;
}

int IntoPage(std::string_view json, const ApplyOptions& options)
{
    PageFile page;
    SitePage read = ReadPage(json);
    page.Input = std::move(read.Input);
    page.Social = std::move(read.Social);
    page.Path = options.Page;
    page.Label = Printable(options.Page.string());
    page.Relative = options.Page.filename();
    page.Diff = options.Page.relative_path().string();
    const std::filesystem::path folder = options.Page.parent_path().empty() ? "." : options.Page.parent_path();
    return IntoPages(folder, {page}, options);
}

int IntoSite(std::string_view json, const ApplyOptions& options)
{
    std::vector<PageFile> files;
    SitePageList pages = ReadSiteFiles(json);
    files.reserve(pages.size());
    for (std::size_t index = 0; index < pages.size(); ++index) {
        PageFile page;
        page.Label = PageLabel(index + 1, pages[index].Name);
        page.Relative = pages[index].Name;
        page.Path = options.Root / page.Relative;
        page.Diff = pages[index].Name;
        page.Input = std::move(pages[index].Input);
        page.Social = std::move(pages[index].Social);
        page.Kinds = KindsManagedBy(pages[index].Managed.get());
        files.push_back(std::move(page));
    }
    return IntoPages(options.Root, files, options);
}

} // namespace

int ApplyToPages(const ApplyOptions& options)
{
    return RunReportingFailures(InputName(options.File), [&options] {
        const std::string json = ReadInput(options.File);
        return options.Page.empty() ? IntoSite(json, options) : IntoPage(json, options);
    });
}

Command AddApplyCommand(CLI::App& program, bool check)
{
    auto options = std::make_shared<ApplyOptions>();
    options->Check = check;
    CLI::App* command = check
        ? program.add_subcommand("check",
                                 "Write nothing: show what apply would change in the pages as a diff on "
                                 "standard output; exit 3 when a page would change")
        : program.add_subcommand("apply",
                                 "Put each page's tags into the head of its file below ROOT, in place "
                                 "of its own; every changed page at once, or none");
    // ROOT and SITE, or with --page only FILE, which then stands where ROOT
    // does.
    auto root = std::make_shared<std::string>();
    command->add_option("ROOT", *root, "The site's folder (with --page: FILE, the page's JSON)")->type_name("");
    command
        ->add_option("SITE", options->File,
                     "JSON array of pages, each with a \"file\" below ROOT (or an object with \"defaults\" and "
                     "\"pages\"); standard input when absent or -")
        ->type_name("");
    CLI::Option* page = command
                            ->add_option("--page", options->Page,
                                         "One page instead of a site: put the tags that FILE describes into "
                                         "PAGE, an HTML file that exists")
                            ->option_text("PAGE");
    command->add_flag("--lf", options->LfLineBreaks, "End the tags' lines with LF instead of CR LF");
    command->add_flag("--quiet", options->Quiet,
                      check ? "No line naming the pages below ROOT that the site file leaves out"
                            : "No line of what the run changed");
    command->footer(std::string("  or: metatag-compose ") + (check ? "check" : "apply")
                    + " [OPTIONS] --page PAGE [FILE]\n(FILE: JSON describing one page; standard input when absent "
                      "or -)");
    command->callback([command, options, root, page] {
        const bool rootGiven = command->count("ROOT") > 0;
        if (page->count() == 0) {
            if (!rootGiven)
                throw CLI::RequiredError("ROOT");
            options->Root = *root;
        } else {
            if (command->count("SITE") > 0)
                throw CLI::ExtrasError({options->File});
            options->File = rootGiven ? *root : "-";
        }
    });
    return {command, [options] { return ApplyToPages(*options); }};
}
