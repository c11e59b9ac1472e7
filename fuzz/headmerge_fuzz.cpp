// Fuzzes putting the composed tags into pages. The first byte picks one of
// the blocks the composer writes, and the rest is the page; or, from 4 on,
// the input up to its first NUL is the block and the rest the page. Besides
// not crashing, a page that is merged must:
//   - stay as it is when merged again;
//   - keep every byte outside its managed elements: the page with them cut
//     out is the same before and after, but for blanks and line ends at the
//     one place where the tags went in (for a page with a head tag of its
//     own);
//   - hold in its head exactly the block's managed elements, as a browser
//     reads them (where the page is not read as UTF-8, values go in as
//     character references): each written as the block has it, or kept as
//     the page had it where it says what the block's of its kind says.
// Time and memory must grow linearly with the page: run-fuzzer.sh is given
// limits that only that meets for its longest inputs, the pages of 64 KiB in
// corpus/headmerge_fuzz-long that it runs once each before fuzzing from the
// short ones.
#include "compose/html/headmerge.h"
#include "compose/html/headparse.h"
#include "compose/html/managedtags.h"
#include "compose/html/pageencoding.h"
#include "compose/html/tests/headelements.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::array<std::string_view, 4> Blocks{
    "<head>\r\n<title>Home</title>\r\n<meta name=\"robots\" content=\"INDEX,FOLLOW\">\r\n"
    "<meta name=\"description\" content=\"Our shop\">\r\n</head>",
    "<head>\r\n<title>Home</title>\r\n<script language=\"javascript\">\r\n"
    "setTimeout(\"location.href=('next.html')\", \"5000\");\r\n</script>\r\n</head>",
    "<head>\r\n<title>Home</title>\r\n<meta HTTP-EQUIV=\"REFRESH\" content=\"5; URL=next.html\">\r\n</head>",
    "<head>\n<meta name=\"author\" content=\"a\nb\">\n</head>",
};

constexpr std::ptrdiff_t MaxTagsCrossChecked = 2000;
constexpr std::size_t MaxNoscriptsCrossChecked = 16;

// How many times "<noscript" stands in the page, in any case.
std::size_t NoscriptTags(std::string_view page)
{
    std::string lower(page);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    std::size_t count = 0;
    for (std::size_t at = lower.find("<noscript"); at != std::string::npos; at = lower.find("<noscript", at + 1))
        ++count;
    return count;
}

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "head merge invariant broken: %s\n", what);
        std::abort();
    }
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// `after` is `before` with blanks and line ends added at one place.
bool SameButSpaceAtOnePlace(std::string_view before, std::string_view after)
{
    if (after.size() < before.size())
        return false;
    const std::size_t prefix =
        static_cast<std::size_t>(std::mismatch(before.begin(), before.end(), after.begin()).first - before.begin());
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    if (prefix + suffix < before.size())
        return false;
    const std::string_view added = after.substr(prefix, after.size() - suffix - prefix);
    return std::all_of(added.begin(), added.end(), IsSpace);
}

std::vector<HeadChild> Managed(const std::vector<HeadChild>& children)
{
    std::vector<HeadChild> managed;
    for (const HeadChild& child : children)
        if (child.Managed)
            managed.push_back(child);
    return managed;
}

// What a managed element stands for and says, read alone from its bytes in
// the page's encoding.
std::optional<std::pair<std::string, std::optional<std::string>>> KindAndValue(std::string_view element,
                                                                               std::string_view encoding)
{
    const std::string source = "<head>" + DecodeToUtf8(element, encoding);
    const ParseTree tree = ParseHtml(source);
    const GumboNode* head = ChildElement(tree->root, GUMBO_TAG_HEAD);
    for (const GumboNode* child : head ? Children(head) : std::vector<const GumboNode*>{})
        if (const auto kind = ManagedKind(child, source))
            return std::pair(std::string(*kind), ManagedValue(child, source));
    return std::nullopt;
}

// Which of the page's managed elements stay in the merged page, as the
// merge matches them: for each of the block's kinds, the page's first of it.
// The others go.
std::vector<bool> Staying(const HeadReading& page, std::string_view block, std::string_view encoding)
{
    std::multiset<std::string> blockKinds;
    for (const HeadChild& child : Managed(HeadElements(block)))
        if (const auto kind = KindAndValue(child.Source, "UTF-8"))
            blockKinds.insert(kind->first);
    std::vector<bool> staying;
    for (const HeadChild& child : Managed(page.Children)) {
        const auto kind = KindAndValue(child.Source, encoding);
        const auto taken = kind ? blockKinds.find(kind->first) : blockKinds.end();
        staying.push_back(taken != blockKinds.end());
        if (taken != blockKinds.end())
            blockKinds.erase(taken);
    }
    return staying;
}

// Whether the merged page's managed elements are the block's: each either
// as the block writes it, or one of the page's kept where it says what the
// block's element of its kind says; and every one of the block's there.
bool HoldsTheBlocksElements(const HeadReading& page, std::string_view block, std::string_view merged,
                            const HeadReading& mergedRead)
{
    std::vector<HeadChild> wanted = Managed(HeadElements(block));
    std::set<std::string> pageSources;
    for (const HeadChild& child : Managed(page.Children))
        pageSources.insert(child.Source);
    const std::string_view encoding = SniffHtmlEncoding(merged).Name;
    for (const HeadChild& found : Managed(mergedRead.Children)) {
        auto match = std::find_if(wanted.begin(), wanted.end(),
                                  [&found](const HeadChild& w) { return w.Meaning == found.Meaning; });
        if (match == wanted.end() && pageSources.contains(found.Source)) {
            const auto kept = KindAndValue(found.Source, encoding);
            match = std::find_if(wanted.begin(), wanted.end(), [&kept](const HeadChild& w) {
                return kept && KindAndValue(w.Source, "UTF-8") == kept;
            });
        }
        if (match == wanted.end())
            return false;
        wanted.erase(match);
    }
    return wanted.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string_view block, page;
    if (data[0] < Blocks.size()) {
        block = Blocks[data[0]];
        page = input;
    } else {
        const std::size_t nul = input.find('\0');
        if (nul == std::string_view::npos)
            return 0;
        block = input.substr(0, nul);
        page = input.substr(nul + 1);
    }

    std::string merged;
    try {
        merged = MergeHead(page, block);
    } catch (const MergeRefused&) {
        return 0;
    }
    Check(MergeHead(merged, block) == merged, "a second merge changes the page");
    // The tests' own reading parses the whole page, at a cost that grows with
    // the square of its depth, and again for each noscript: it checks only
    // pages of few tags, so that the limits on time and memory measure the
    // merge alone.
    if (std::count(page.begin(), page.end(), '<') > MaxTagsCrossChecked
        || NoscriptTags(page) > MaxNoscriptsCrossChecked)
        return 0;
    // Each page read once for all the checks: the parse is most of their cost.
    const HeadReading pageRead = ReadHead(page);
    const HeadReading mergedRead = ReadHead(merged);
    // A page without a <head> tag gets one put in, which moves bytes
    // around its head (pinned down by the merge's own tests): its other
    // checks hold all the same.
    if (!pageRead.HeadImplied)
        Check(SameButSpaceAtOnePlace(CutManaged(page, pageRead, Staying(pageRead, block, SniffHtmlEncoding(page).Name)),
                                     mergedRead.WithoutManaged),
              "bytes outside the managed elements changed");
    Check(HoldsTheBlocksElements(pageRead, block, merged, mergedRead),
          "the head does not hold exactly the block's managed elements");
    return 0;
}
