#include "compose/extract/extractrun.h"

#include "compose/block/pageblock.h"
#include "compose/extract/headvalues.h"
#include "compose/extract/sitefilemaking.h"
#include "compose/files/pagefolder.h"
#include "compose/files/sitewriter.h"
#include "compose/html/headmerge.h"
#include "compose/html/htmltext.h"
#include "compose/messages/quoting.h"
#include "compose/parallel/foreachindex.h"
#include "compose/sitefile/sitejson.h"
#include "compose/sitefile/weburl.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <variant>

namespace {

// The line (from 1) on which two texts first differ, as each has it, for a
// message. A line ends with CR LF, LF or CR.
std::string FirstDifference(std::string_view before, std::string_view after)
{
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(before.begin(), before.end(), after.begin(), after.end()).first - before.begin());
    std::size_t start = 0;
    std::size_t line = 1;
    for (std::size_t next = 0; next < at; ++next)
        if (before[next] == '\n' || (before[next] == '\r' && before.substr(next + 1, 1) != "\n")) {
            ++line;
            start = next + 1;
        }
    const auto lineOf = [start](std::string_view text) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        return Quoted(Printable(TrimHtmlSpace(text.substr(start, end - start)), 100));
    };
    return "line " + std::to_string(line) + " " + lineOf(before) + " would become " + lineOf(after);
}

// One page read: its keys, its managed elements as apply reads them, and,
// once taken into the site file, what the site file makes of it.
struct ReadPage {
    ExtractedPage Page;
    FileVersion Version;
    std::vector<ManagedElement> Managed;
    SitePage Resolved;
};

class Extraction {
public:
    explicit Extraction(const ExtractRequest& request)
        : m_request(request)
        , m_blocks(request.Root)
    {
    }

    ExtractResult run()
    {
        ExtractResult result;
        std::vector<ReadPage> pages = readAll(result.LeftOut);
        std::vector<ExtractedPage> extracted;
        for (const ReadPage& page : pages)
            extracted.push_back(page.Page);
        m_manage = KeysToManage(extracted);
        m_kinds = KindsManagedBy(m_manage ? &*m_manage : nullptr);
        const std::optional<SiteAddress> address = addressOf(extracted);

        // Each page as the site file gives it alone: what apply would make of
        // it.
        std::vector<ReadPage> taken;
        {
            PageFolder folder(m_request.Root);
            for (ReadPage& page : pages) {
                ThrowIfStopRequested();
                if (std::optional<std::string> why = see(folder, page, address))
                    result.LeftOut.push_back({page.Page.File, std::move(*why)});
                else
                    taken.push_back(std::move(page));
            }
        }
        // The whole site file gives each page what it gave the page alone;
        // where it does not (a base URL that the pages left out stood in
        // the way of), the page is seen again with what the site file gives.
        for (;;) {
            extracted.clear();
            for (const ReadPage& page : taken)
                extracted.push_back(page.Page);
            result.SiteFile = SiteFileText(extracted, addressOf(extracted), m_manage);
            SitePageList read = ReadSiteFiles(result.SiteFile);
            std::vector<std::size_t> changed;
            PageFolder folder(m_request.Root);
            for (std::size_t index = 0; index < taken.size(); ++index) {
                ReadPage& page = taken[index];
                if (read[index].Input == page.Resolved.Input && read[index].Social == page.Resolved.Social)
                    continue;
                page.Resolved = std::move(read[index]);
                if (std::optional<std::string> why = verify(folder, page)) {
                    result.LeftOut.push_back({page.Page.File, std::move(*why)});
                    changed.push_back(index);
                }
            }
            if (changed.empty())
                break;
            for (auto index = changed.rbegin(); index != changed.rend(); ++index)
                taken.erase(taken.begin() + static_cast<std::ptrdiff_t>(*index));
        }
        std::sort(result.LeftOut.begin(), result.LeftOut.end(),
                  [](const LeftOutPage& a, const LeftOutPage& b) { return a.File < b.File; });
        result.Pages = taken.size();
        return result;
    }

private:
    // Where the site is served: at the base URL given, or as the pages' URLs
    // show.
    std::optional<SiteAddress> addressOf(const std::vector<ExtractedPage>& pages) const
    {
        if (m_request.BaseUrl)
            return AddressAt(pages, *m_request.BaseUrl);
        return SharedAddress(pages);
    }

    // Every page's keys, or why a page has none. The files are read in
    // turn, so that one read under two names is told of the same way each
    // time, and parsed a batch at a time on every thread there is.
    std::vector<ReadPage> readAll(std::vector<LeftOutPage>& leftOut)
    {
        const std::vector<std::string> files = SitePages(m_request.Root, PageFiles::HtmlAndXhtml);
        PageFolder folder(m_request.Root);
        std::vector<ReadPage> pages;
        for (std::size_t first = 0; first < files.size();) {
            std::vector<std::variant<PageFileRead, ReadPage, LeftOutPage>> batch;
            for (std::size_t bytes = 0;
                 first + batch.size() < files.size() && batch.size() < BatchPages && bytes < BatchBytes;) {
                ThrowIfStopRequested();
                const std::string& file = files[first + batch.size()];
                try {
                    PageFileRead read = folder.read(file, Quoted(file));
                    bytes += read.Bytes.size();
                    batch.emplace_back(std::move(read));
                } catch (const std::runtime_error& error) {
                    batch.emplace_back(LeftOutPage{file, error.what()});
                }
            }
            const std::size_t count = batch.size();
            ForEachIndex(
                count,
                [&](std::size_t index) {
                    if (const PageFileRead* read = std::get_if<PageFileRead>(&batch[index]))
                        batch[index] = takeUp(files[first + index], *read);
                },
                PagesPerThread);
            first += count;
            for (auto& page : batch) {
                if (ReadPage* taken = std::get_if<ReadPage>(&page))
                    pages.push_back(std::move(*taken));
                else
                    leftOut.push_back(std::move(std::get<LeftOutPage>(page)));
            }
        }
        return pages;
    }

    // The keys of a page as read, or why it has none.
    static std::variant<PageFileRead, ReadPage, LeftOutPage> takeUp(const std::string& file, const PageFileRead& read)
    {
        ThrowIfStopRequested();
        const std::string& bytes = read.Bytes;
        const PageSyntax syntax = SyntaxOfPageFile(file);
        // Its text is what a browser's guess makes of it, which may not be
        // what the tool reads.
        if (EncodingIsGuessed(bytes, syntax))
            return LeftOutPage{file,
                               "it declares no encoding and has characters outside ASCII, which browsers read "
                               "in an encoding they guess: declare the one it is written in"};
        std::optional<std::vector<ManagedElement>> managed;
        try {
            managed = ReadManagedElements(bytes, syntax, &ThrowIfStopRequested);
        } catch (const MergeRefused& error) {
            return LeftOutPage{file, std::string("apply would refuse it: ") + error.what()};
        }
        if (!managed)
            return LeftOutPage{file, "it has no <head> start tag, which apply would write"};
        HeadValues values = HeadValuesOf(*managed);
        if (values.Refused)
            return LeftOutPage{file, std::move(*values.Refused)};
        return ReadPage{{file, std::move(values.Keys), std::move(values.Kinds)}, read.Version, std::move(*managed), {}};
    }

    // Why the site file cannot hold the page so that apply leaves it as it
    // is, or nothing; its keys resolved as the site file alone with it
    // resolves them.
    std::optional<std::string> see(PageFolder& folder, ReadPage& page, const std::optional<SiteAddress>& address)
    {
        try {
            page.Resolved = std::move(ReadSiteFiles(SiteFileText({page.Page}, address, m_manage)).front());
        } catch (const InputError& error) {
            return std::string("the site file cannot hold its values: ") + error.what();
        }
        return verify(folder, page);
    }

    // Why apply, with the page's keys as resolved, would not leave it as it
    // is, or nothing.
    std::optional<std::string> verify(PageFolder& folder, const ReadPage& page)
    {
        const ComposedBlock block = m_blocks.compose(page.Resolved.Input, page.Resolved.Social, WindowValues::AsText);
        try {
            if (MergeLeavesAsIs(page.Managed, block.Text, m_kinds))
                return std::nullopt;
        } catch (const MergeRefused& error) {
            return std::string("apply would refuse it: ") + error.what();
        }
        // What apply would write instead, for the message.
        const std::string& file = page.Page.File;
        PageFileRead read;
        try {
            read = folder.read(file, Quoted(file));
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        if (!(read.Version == page.Version))
            return "it changed while extract read it";
        try {
            const std::string merged =
                MergeHead(read.Bytes, block.Text, SyntaxOfPageFile(file), &ThrowIfStopRequested, m_kinds);
            if (merged == read.Bytes)
                return std::nullopt;
            return "apply would write its head otherwise, " + FirstDifference(read.Bytes, merged);
        } catch (const MergeRefused& error) {
            return std::string("apply would refuse it: ") + error.what();
        }
    }

    const ExtractRequest& m_request;
    PageBlocks m_blocks;
    std::optional<std::set<std::string>> m_manage;
    ManagedKinds m_kinds;
};

} // namespace

ExtractResult ExtractSite(const ExtractRequest& request)
{
    if (request.BaseUrl && !IsBaseUrl(*request.BaseUrl))
        throw InputError("--base-url is not an absolute http(s) URL without query or fragment: "
                         + Quoted(*request.BaseUrl));
    return Extraction(request).run();
}
