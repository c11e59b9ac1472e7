/*
 * Builds the site file's JSON from the keys of the pages, and works out the two things about the
 * whole site that it needs first: which keys it can manage and at which address the files are
 * served. The caller gets the managed keys from KeysToManage and the address from SharedAddress or
 * AddressAt, then hands both to SiteFileText. That function works on copies of the pages' keys: it
 * drops unmanaged keys, then URLs that follow from the address, and last moves majority values
 * into "defaults". The steps build on each other, since values are counted over what the earlier
 * ones leave.
 */
#include "compose/extract/sitefilemaking.h"

#include "compose/block/pageblock.h"
#include "compose/extract/headvalues.h"
#include "compose/sitefile/weburl.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

using nlohmann::ordered_json;

namespace {

// The keys of an object in the order of KeyRank().
ordered_json InKeyOrder(const ordered_json& keys)
{
    std::vector<std::string> names;
    for (const auto& [name, value] : keys.items())
        names.push_back(name);
    // Keys outside the table share one rank, and the stable sort leaves them in the order they
    // came in.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return KeyRank(a) < KeyRank(b); });
    // ordered_json keeps members in the order they are inserted, so filling a new object in sorted
    // order is what sorts it.
    ordered_json ordered = ordered_json::object();
    for (const std::string& name : names)
        ordered[name] = keys[name];
    return ordered;
}

// The value of a key that more than half of the pages (two at least) give,
// if one does.
std::optional<ordered_json> SharedValue(const std::vector<ordered_json>& pages, const std::string& key)
{
    std::map<std::string, std::pair<std::size_t, const ordered_json*>> counts; // by the value's JSON
    for (const ordered_json& keys : pages) {
        const auto value = keys.find(key);
        if (value == keys.end())
            continue;
        // A new entry starts at zero with a null pointer; the first page with the value sets the
        // pointer, which stays good because the pages are not changed here.
        auto& [count, first] = counts[value->dump()];
        if (count++ == 0)
            first = &*value;
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
    // The count is held against all pages, those without the key included: 3 of 5 is enough (6 >
    // 5), 2 of 4 is not (4 <= 4), and a single page shares nothing. No two values can both pass,
    // so a tie in max_element does no harm.
    if (most == counts.end() || most->second.first < 2 || most->second.first * 2 <= pages.size())
        return std::nullopt;
    const ordered_json& value = *most->second.second;
    if (key == "image" && !HasScheme(value.get<std::string>()))
        return std::nullopt;
    // Returned as a copy, because SiteFileText goes on to erase the very members this refers to.
    return value;
}

} // namespace

std::optional<std::set<std::string>> KeysToManage(const std::vector<ExtractedPage>& pages)
{
    struct Implied {
        std::string_view Key;
        std::string_view Kind;
        std::string_view With; // a key the page must have too, or none
        std::string_view OrWith;
    };
    constexpr Implied implied[]{
        {"canonical", "canonical", "", ""},
        {"socialTitle", "og:title", "title", "socialTitle"},
        {"socialDescription", "og:description", "description", "socialDescription"},
        {"type", "og:type", "", ""},
        {"twitterCard", "twitter:card", "", ""},
        {"imageWidth", "og:image:width", "image", ""},
        {"imageHeight", "og:image:height", "image", ""},
    };
    std::set<std::string> unmanaged;
    for (const ExtractedPage& page : pages) {
        // A URL the site file takes only absolute, http or https; apply
        // writes a relative one resolved.
        for (const char* key : {"url", "canonical", "image"})
            if (const auto url = page.Keys.find(key);
                url != page.Keys.end() && !IsAbsoluteHttpUrl(url->get_ref<const std::string&>()))
                unmanaged.insert(key);
        // The implied tags are weighed only for pages with a URL; the check of relative URLs above
        // comes first so that it covers the other pages as well.
        if (!page.Keys.contains("url"))
            continue;
        for (const Implied& kind : implied) {
            // With no With, the tag is implied by the URL alone. Otherwise one of the two named
            // keys must be there: a page with a title but no og:title takes "socialTitle" out,
            // while a page with neither title nor socialTitle has no say.
            const bool written = kind.With.empty() || page.Keys.contains(kind.With)
                || (!kind.OrWith.empty() && page.Keys.contains(kind.OrWith));
            // Asks Kinds and not Keys, since a tag that only repeats the title or says "website"
            // has no key of its own.
            if (written && !page.Kinds.contains(std::string(kind.Kind)))
                unmanaged.insert(std::string(kind.Key));
        }
        // The tool's JSON-LD says more than its keys (the titles of other
        // pages, in its breadcrumbs): a page that has one keeps it.
        // Nor does extract read back a page's language versions: a page that
        // has them keeps them.
        if (page.Kinds.contains("alternate") || page.Kinds.contains("og:locale:alternate"))
            unmanaged.insert("translations");
        if (page.Kinds.contains("json-ld"))
            for (const KeyKind& keyKind : KeyKinds())
                if (keyKind.Kind == "json-ld")
                    unmanaged.insert(std::string(keyKind.Key));
    }
    if (unmanaged.empty())
        return std::nullopt;
    // One page is enough to take a key out for the whole site: a single page with a URL and no
    // twitter:card leaves "twitterCard" unmanaged on every page.
    std::set<std::string> managed;
    for (const KeyKind& keyKind : KeyKinds())
        if (!unmanaged.contains(std::string(keyKind.Key)))
            managed.insert(std::string(keyKind.Key));
    return managed;
}

namespace {

// The index names that many static hosts take for their folder besides
// index.html.
const std::vector<std::string> HostIndexFiles{"index.html", "index.htm", "index.xhtml"};

// The views point into the strings of `names`, which must outlive them and stay unchanged.
std::vector<std::string_view> Views(const std::vector<std::string>& names)
{
    return {names.begin(), names.end()};
}

// The URL below which every page that has a "url" has its file's URL with
// those index names, if there is one.
std::optional<std::string> SharedBaseUrl(const std::vector<ExtractedPage>& pages,
                                         const std::vector<std::string>& indexFiles)
{
    const std::vector<std::string_view> names = Views(indexFiles);
    std::optional<std::string> shared;
    for (const ExtractedPage& page : pages) {
        const auto url = page.Keys.find("url");
        if (url == page.Keys.end())
            continue;
        // The file's URL below any base ends with the same text: the base
        // is what stands before it.
        constexpr std::string_view probe = "http://base.invalid/";
        const std::string below = FileUrl(probe, page.File, names).substr(probe.size());
        const std::string& given = url->get_ref<const std::string&>();
        if (given.size() < below.size() || given.compare(given.size() - below.size(), below.size(), below) != 0)
            return std::nullopt;
        const std::string base = given.substr(0, given.size() - below.size());
        // Matching endings are not proof enough: the base must be a valid one, must lead back to
        // the very same URL, and must agree with that of the pages before.
        if (!IsBaseUrl(base) || FileUrl(base, page.File, names) != given || (shared && *shared != base))
            return std::nullopt;
        shared = base;
    }
    return shared;
}

} // namespace

std::optional<SiteAddress> SharedAddress(const std::vector<ExtractedPage>& pages)
{
    // The plain list is tried first, so the longer one is chosen only when index.html alone
    // explains no common base.
    for (const std::vector<std::string>& indexFiles : {SiteAddress{}.IndexFiles, HostIndexFiles})
        if (std::optional<std::string> base = SharedBaseUrl(pages, indexFiles))
            return SiteAddress{std::move(*base), indexFiles};
    return std::nullopt;
}

SiteAddress AddressAt(const std::vector<ExtractedPage>& pages, const std::string& baseUrl)
{
    const std::vector<std::string_view> names = Views(HostIndexFiles);
    for (const ExtractedPage& page : pages) {
        // For a file at the top, rfind gives npos, and adding 1 wraps to 0, which keeps the whole
        // name.
        const std::string_view name = std::string_view(page.File).substr(page.File.rfind('/') + 1);
        const auto url = page.Keys.find("url");
        // index.html is passed over because it stands for its folder under either list and so
        // cannot tell them apart. One page with one of the other names and its folder's URL
        // decides.
        if (name != "index.html" && std::find(names.begin(), names.end(), name) != names.end() && url != page.Keys.end()
            && url->get_ref<const std::string&>() == FileUrl(baseUrl, page.File, names))
            return {baseUrl, HostIndexFiles};
    }
    return {baseUrl};
}

std::string SiteFileText(const std::vector<ExtractedPage>& pages, const std::optional<SiteAddress>& address,
                         const std::optional<std::set<std::string>>& manage)
{
    // Kept in a local because the views made from it are used in the loop below, and the names of
    // a temporary SiteAddress would be gone by then.
    const std::vector<std::string> indexNames = address ? address->IndexFiles : SiteAddress{}.IndexFiles;
    const std::vector<std::string_view> indexFiles = Views(indexNames);
    std::vector<ordered_json> keysOfPages;
    keysOfPages.reserve(pages.size());
    for (const ExtractedPage& page : pages) {
        ordered_json keys = page.Keys;
        // Walks the page's own keys while erasing from the copy, so the iteration is not
        // disturbed.
        if (manage)
            for (const auto& [name, value] : page.Keys.items())
                if (!manage->contains(name))
                    keys.erase(name);
        // Only a URL equal to the one the address gives is dropped; a differing one stays with its
        // page.
        if (address) {
            const auto url = keys.find("url");
            if (url == keys.end())
                keys["url"] = nullptr;
            else if (url->get_ref<const std::string&>() == FileUrl(address->BaseUrl, page.File, indexFiles))
                keys.erase(url);
        }
        keysOfPages.push_back(std::move(keys));
    }

    ordered_json defaults = ordered_json::object();
    if (address) {
        defaults["baseUrl"] = address->BaseUrl;
        if (address->IndexFiles != SiteAddress{}.IndexFiles)
            defaults["indexFiles"] = address->IndexFiles;
    }
    if (manage) {
        std::vector<std::string> keys(manage->begin(), manage->end());
        std::stable_sort(keys.begin(), keys.end(),
                         [](const std::string& a, const std::string& b) { return KeyRank(a) < KeyRank(b); });
        defaults["manage"] = keys;
    }
    // Collected before any value is moved, since the loop below adds and erases members. "url" is
    // left out because the address has already dealt with it.
    std::set<std::string> names;
    for (const ordered_json& keys : keysOfPages)
        for (const auto& [name, value] : keys.items())
            if (name != "url" && !value.is_null())
                names.insert(name);
    ordered_json shared = ordered_json::object();
    for (const std::string& name : names) {
        const std::optional<ordered_json> value = SharedValue(keysOfPages, name);
        if (!value)
            continue;
        shared[name] = *value;
        // With "siteName" as "Docs" on three of five pages, "Blog" on one and none on the last,
        // the default becomes "Docs": three pages drop the key, one keeps "Blog", and the last
        // gets null so that the default does not reach it.
        for (ordered_json& keys : keysOfPages) {
            const auto given = keys.find(name);
            if (given == keys.end())
                keys[name] = nullptr;
            else if (*given == *value)
                keys.erase(given);
        }
    }
    // The names came from a set, in alphabetical order, hence the sorting; update then adds them
    // after the address and "manage".
    defaults.update(InKeyOrder(shared));

    ordered_json site = ordered_json::object();
    site["defaults"] = defaults;
    // The reference points into `site`, so no further member may be added to it while the list is
    // being filled: that could move the array.
    ordered_json& list = site["pages"] = ordered_json::array();
    // Pages keep their places, as Extraction::run matches what it reads back to its own pages by
    // index.
    for (std::size_t index = 0; index < pages.size(); ++index) {
        ordered_json page = ordered_json::object();
        page["file"] = pages[index].File;
        page.update(InKeyOrder(keysOfPages[index]));
        list.push_back(std::move(page));
    }
    return site.dump(2) + "\n";
}
