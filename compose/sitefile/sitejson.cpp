#include "compose/sitefile/sitejson.h"

#include "compose/sitefile/fileglob.h"
#include "compose/sitefile/weburl.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bitset>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

using nlohmann::json;

namespace {

// A key that stands for one of the window's texts and, for an optional tag,
// the check box that a present key ticks.
struct TextKey {
    std::string_view Key;
    std::string MetaTagInput::*Text;
    bool MetaTagInput::*Ticked; // null for the title, description and keywords boxes
};

constexpr TextKey TextKeys[]{
    {"title", &MetaTagInput::Title, nullptr},
    {"description", &MetaTagInput::Description, nullptr},
    {"keywords", &MetaTagInput::Keywords, nullptr},
    {"revisit", &MetaTagInput::Revisit, &MetaTagInput::RevisitChecked},
    {"robots", &MetaTagInput::Robots, &MetaTagInput::RobotsChecked},
    {"classification", &MetaTagInput::Classification, &MetaTagInput::ClassChecked},
    {"rating", &MetaTagInput::Rating, &MetaTagInput::RatingChecked},
    {"author", &MetaTagInput::Author, &MetaTagInput::AuthorChecked},
    {"replyTo", &MetaTagInput::ReplyTo, &MetaTagInput::ReplyToChecked},
    {"copyright", &MetaTagInput::Copyright, &MetaTagInput::CopyrightChecked},
};

// A key that stands for one of the social tags.
struct SocialKey {
    std::string_view Key;
    std::optional<std::string> SocialTags::*Value;
};

constexpr SocialKey SocialKeys[]{
    {"url", &SocialTags::Url},
    {"canonical", &SocialTags::Canonical},
    {"image", &SocialTags::Image},
    {"imageAlt", &SocialTags::ImageAlt},
    {"type", &SocialTags::Type},
    {"siteName", &SocialTags::SiteName},
    {"locale", &SocialTags::Locale},
    {"twitter", &SocialTags::Twitter},
    {"socialTitle", &SocialTags::SocialTitle},
    {"socialDescription", &SocialTags::SocialDescription},
    {"twitterCard", &SocialTags::TwitterCard},
    {"imageWidth", &SocialTags::ImageWidth},
    {"imageHeight", &SocialTags::ImageHeight},
    {"lang", &SocialTags::Lang},
    {"published", &SocialTags::Published},
    {"modified", &SocialTags::Modified},
    {"organization", &SocialTags::Organization},
    {"logo", &SocialTags::Logo},
};

// The key that switches the page's structured data off, the one key whose
// value is a boolean.
constexpr std::string_view JsonLdName = "jsonLd";

// Each key of a page that a site's defaults can give, by number: the text
// keys, then "redirect", then the social keys, then "jsonLd".
constexpr std::size_t RedirectKey = std::size(TextKeys);
constexpr std::size_t FirstSocialKey = RedirectKey + 1;
constexpr std::size_t JsonLdKey = FirstSocialKey + std::size(SocialKeys);
constexpr std::size_t KeyCount = JsonLdKey + 1;
constexpr std::size_t ImageKey = FirstSocialKey + 2;
static_assert(SocialKeys[ImageKey - FirstSocialKey].Key == "image");
constexpr std::size_t LogoKey = JsonLdKey - 1;
static_assert(SocialKeys[LogoKey - FirstSocialKey].Key == "logo");
using GivenKeys = std::bitset<KeyCount>;

// Gives a page the value that another has for a key, wholly: a redirect
// with all of its parts, a text with its tick.
void CopyKey(std::size_t key, const SitePage& from, SitePage& to)
{
    if (key < RedirectKey) {
        const TextKey& text = TextKeys[key];
        to.Input.*(text.Text) = from.Input.*(text.Text);
        if (text.Ticked)
            to.Input.*(text.Ticked) = from.Input.*(text.Ticked);
    } else if (key == RedirectKey) {
        to.Input.JavaSelected = from.Input.JavaSelected;
        to.Input.MetaSelected = from.Input.MetaSelected;
        to.Input.RedirectUrlEnabled = from.Input.RedirectUrlEnabled;
        to.Input.RedirectUrl = from.Input.RedirectUrl;
        to.Input.RedirectSeconds = from.Input.RedirectSeconds;
    } else if (key == JsonLdKey) {
        to.Social.JsonLd = from.Social.JsonLd;
    } else {
        const SocialKey& social = SocialKeys[key - FirstSocialKey];
        to.Social.*(social.Value) = from.Social.*(social.Value);
    }
}

// A page before any key: a new window's redirect texts, there even while
// the panel is off.
SitePage BlankPage()
{
    SitePage page;
    page.Input.RedirectUrl = DefaultRedirectUrl;
    page.Input.RedirectSeconds = DefaultRedirectSeconds;
    return page;
}

// Where a value goes.
enum class Slot {
    Text,
    Social,
    JsonLd,
    Name,
    BaseUrl,
    TitleTemplate,
    Files,
    Redirect,
    RedirectType,
    RedirectUrl,
    RedirectSeconds,
    Manage,
    IndexFiles,
    Defaults,
    Sections,
    Pages,
    Translations
};

// Whether a key is one of a page's, that "manage" may name.
// Every key of a page.
const std::set<std::string>& PageKeys()
{
    static const std::set<std::string> keys = [] {
        std::set<std::string> all{"redirect", std::string(JsonLdName), "translations"};
        for (const TextKey& key : TextKeys)
            all.emplace(key.Key);
        for (const SocialKey& key : SocialKeys)
            all.emplace(key.Key);
        return all;
    }();
    return keys;
}

bool IsPageKey(std::string_view key)
{
    return PageKeys().contains(std::string(key));
}

// What "{title}" stands for in a title template.
constexpr std::string_view TitlePlaceholder = "{title}";

// The title that a template makes of a page's: each "{title}" in it
// replaced by the title.
std::string Templated(std::string_view titleTemplate, std::string_view title)
{
    std::string templated;
    std::size_t at = 0;
    for (std::size_t found = titleTemplate.find(TitlePlaceholder); found != std::string_view::npos;
         found = titleTemplate.find(TitlePlaceholder, at)) {
        templated.append(titleTemplate.substr(at, found - at)).append(title);
        at = found + TitlePlaceholder.size();
    }
    return templated.append(titleTemplate.substr(at));
}

void AddBreadcrumbs(SitePageList& pages, std::span<const std::string_view> indexFiles);

// A page's "translations": each language (or x-default) and the file of
// its version, in the order given.
using Translations = std::vector<std::pair<std::string, std::string>>;
void AddLanguageVersions(SitePageList& pages, const std::vector<Translations>& translations);

// Reads pages straight from the parser's events, in one pass and without a
// tree of the whole document: a site of thousands of pages is read as fast
// as the parser goes. Every problem throws InputError at once.
class PageEvents final : public json::json_sax_t {
public:
    // A site's pages are named by "name", or with `files` by "file".
    explicit PageEvents(bool site, bool files = false)
        : m_site(site)
        , m_files(files)
    {
    }

    // The pages read, each with the keys it did not give taken from the
    // site's defaults, and its social tags resolved.
    SitePageList takePages()
    {
        if (m_baseUrl && !m_files)
            throw InputError("defaults: \"baseUrl\" gives pages their URLs from their \"file\", which only a site "
                             "for --into-dir has");
        if (!m_sections.empty() && !m_files)
            throw InputError("\"sections\" choose pages by their \"file\", which only a site for apply and check "
                             "has");
        const std::vector<std::string_view> indexFiles(m_defaultsIndexFiles.begin(), m_defaultsIndexFiles.end());
        std::vector<const Section*> matching;
        for (std::size_t index = 0; index < m_pages.size(); ++index) {
            SitePage& page = m_pages[index];
            // The page's own keys, over the last section that gives a key
            // and matches the page, over the defaults.
            matching.clear();
            for (const Section& section : m_sections)
                if (GlobMatches(section.Files, page.Name))
                    matching.push_back(&section);
            for (std::size_t key = 0; key < KeyCount; ++key) {
                if (m_givenOfPages[index][key])
                    continue;
                const auto section =
                    std::find_if(matching.rbegin(), matching.rend(), [key](const Section* s) { return s->Given[key]; });
                if (section != matching.rend())
                    CopyKey(key, (*section)->Values, page);
                else if (m_defaultsGiven[key])
                    CopyKey(key, m_defaults, page);
            }
            const auto templating =
                std::find_if(matching.rbegin(), matching.rend(), [](const Section* s) { return s->TemplateGiven; });
            const std::optional<std::string>& titleTemplate =
                templating != matching.rend() ? (*templating)->TitleTemplate : m_defaultsTemplate;
            if (titleTemplate && !page.Input.Title.empty())
                page.Input.Title = Templated(*titleTemplate, page.Input.Title);
            if (m_baseUrl && !m_givenOfPages[index][FirstSocialKey] && !page.Social.Url)
                page.Social.Url = FileUrl(*m_baseUrl, page.Name, indexFiles);
            // An image or logo the page takes from the defaults or a
            // section is the site's: a relative one is below the site's
            // folder, not each page's.
            for (const auto& [key, url] :
                 {std::pair{ImageKey, &page.Social.Image}, std::pair{LogoKey, &page.Social.Logo}})
                if (m_baseUrl && *url && !m_givenOfPages[index][key] && !HasScheme(**url))
                    *url = ResolveUrl(FileUrl(*m_baseUrl, ""), **url);
            if (m_baseUrl)
                page.Social.SiteUrl = FileUrl(*m_baseUrl, "");
            try {
                ResolveSocialTags(page.Social);
            } catch (const InputError& error) {
                if (!m_site)
                    throw;
                throw InputError(PageLabel(index + 1, page.Name) + ": " + error.what());
            }
            if (m_baseUrl && page.Social.Image)
                page.Social.ImageFile = FileBelow(*m_baseUrl, *page.Social.Image);
            page.Managed = m_defaultsManage;
        }
        if (m_files) {
            AddBreadcrumbs(m_pages, indexFiles);
            AddLanguageVersions(m_pages, m_translationsOfPages);
            // A site that names no group of language versions leaves each
            // page's own language links as they are: a site that had them
            // before it took up the tool keeps them.
            const bool grouped = std::any_of(m_translationsOfPages.begin(), m_translationsOfPages.end(),
                                             [](const Translations& group) { return !group.empty(); });
            if (!grouped && !m_defaultsManage) {
                auto keys = std::make_shared<std::set<std::string>>(PageKeys());
                keys->erase("translations");
                for (SitePage& page : m_pages)
                    page.Managed = keys;
            }
        }
        return std::move(m_pages);
    }

    // The defaults' baseUrl, once the site is read.
    const std::optional<std::string>& baseUrl() const { return m_baseUrl; }
    // And its indexFiles.
    const std::vector<std::string>& indexFiles() const { return m_defaultsIndexFiles; }

    // A null takes a key back to its value in a new window: in a page, so
    // that the site's default does not apply. No other value of these types
    // belongs anywhere in a page or a site.
    bool null() override
    {
        if (m_level != Level::Page || m_slot == Slot::Name || m_slot == Slot::Files)
            refuseValue("null");
        if (m_slot == Slot::BaseUrl)
            m_baseUrl.reset();
        else if (m_slot == Slot::Manage)
            m_manage.reset();
        else if (m_slot == Slot::IndexFiles)
            m_indexFiles.reset();
        else if (m_slot == Slot::TitleTemplate)
            m_template.reset();
        else if (m_slot == Slot::Translations)
            m_translations.clear();
        else
            CopyKey(m_keyIndex, BlankPage(), m_page);
        return true;
    }
    bool boolean(bool value) override
    {
        if (m_level != Level::Page || m_slot != Slot::JsonLd)
            refuseValue("a boolean");
        m_page.Social.JsonLd = value;
        return true;
    }
    bool number_integer(number_integer_t) override { refuseValue("a number"); }
    bool number_unsigned(number_unsigned_t) override { refuseValue("a number"); }
    bool number_float(number_float_t, const string_t&) override { refuseValue("a number"); }
    bool binary(binary_t&) override { refuseValue("binary data"); }

    // Each value is copied, not moved: the parser keeps the room of its
    // buffer for the next string, rather than growing a new one char by char
    // (the read of a large site takes a third less time).
    bool string(string_t& value) override
    {
        if (m_level == Level::Translations) {
            m_translations.back().second = value;
            return true;
        }
        if (m_level == Level::Manage) {
            if (!IsPageKey(value))
                fail("\"manage\" names " + Quoted(value) + ", which is no key of a page");
            m_manage->insert(value);
            return true;
        }
        if (m_level == Level::IndexFiles) {
            if (!IsPlainFileName(value))
                fail("\"indexFiles\" names " + Quoted(value) + ", which is no plain file name");
            m_indexFiles->push_back(value);
            return true;
        }
        if ((m_level != Level::Page && m_level != Level::Redirect) || m_slot == Slot::Redirect || m_slot == Slot::Manage
            || m_slot == Slot::IndexFiles || m_slot == Slot::JsonLd)
            refuseValue("a string");
        switch (m_slot) {
        case Slot::Text:
            m_page.Input.*(TextKeys[m_keyIndex].Text) = value;
            if (TextKeys[m_keyIndex].Ticked)
                m_page.Input.*(TextKeys[m_keyIndex].Ticked) = true;
            break;
        case Slot::Social:
            m_page.Social.*(SocialKeys[m_keyIndex - FirstSocialKey].Value) = value;
            break;
        case Slot::Name:
            m_page.Name = value;
            m_named = true;
            break;
        case Slot::TitleTemplate:
            if (value.find(TitlePlaceholder) == std::string::npos)
                fail("\"titleTemplate\" has no {title} for the page's title: " + Quoted(value));
            m_template = value;
            break;
        case Slot::Files:
            if (!IsFileGlob(value))
                fail("\"files\" is not a glob of page files (a relative path, \"*\" within a part, \"**\" as a part "
                     "of its own): "
                     + Quoted(value));
            m_sectionFiles = value;
            m_filesGiven = true;
            break;
        case Slot::BaseUrl:
            if (!IsBaseUrl(value))
                fail("\"baseUrl\" is not an absolute http(s) URL without query or fragment: " + Quoted(value));
            m_baseUrl = value;
            break;
        case Slot::RedirectType:
            m_redirectType = value;
            break;
        case Slot::RedirectUrl:
            m_page.Input.RedirectUrl = value;
            break;
        case Slot::RedirectSeconds:
            m_page.Input.RedirectSeconds = value;
            break;
        case Slot::Redirect: // refused above
        case Slot::JsonLd:
        case Slot::Manage:
        case Slot::IndexFiles:
        case Slot::Defaults: // at the site's level
        case Slot::Sections:
        case Slot::Pages:
            break;
        }
        return true;
    }

    bool start_object(std::size_t) override
    {
        if ((m_level == Level::Document && !m_site) || m_level == Level::Site) {
            startPage();
        } else if (m_level == Level::Document) {
            m_level = Level::SiteObject;
            m_siteObject = true;
        } else if (m_level == Level::SiteObject && m_slot == Slot::Defaults) {
            // As with any key given twice, the last "defaults" counts, wholly.
            startPage();
            m_inDefaults = true;
            m_baseUrl.reset();
            m_manage.reset();
            m_indexFiles.reset();
        } else if (m_level == Level::Sections) {
            startPage();
            m_inSection = true;
            m_filesGiven = false;
        } else if (m_level == Level::Page && m_slot == Slot::Translations) {
            // As with any key given twice, the last counts, wholly.
            m_level = Level::Translations;
            m_translations.clear();
        } else if (m_level == Level::Page && m_slot == Slot::Redirect) {
            // As with any key given twice, the last redirect counts, wholly:
            // what it leaves out takes its default, not the earlier value.
            m_level = Level::Redirect;
            m_redirectType.reset();
            CopyKey(RedirectKey, BlankPage(), m_page);
        } else {
            refuseValue("an object");
        }
        return true;
    }

    bool key(string_t& key) override
    {
        m_key = key;
        if (m_level == Level::SiteObject) {
            if (key == "defaults")
                m_slot = Slot::Defaults;
            else if (key == "sections")
                m_slot = Slot::Sections;
            else if (key == "pages")
                m_slot = Slot::Pages;
            else
                fail("unknown key " + Quoted(key)
                     + " in the site: a site is a JSON array of pages, or an object of \"defaults\", \"sections\" "
                       "and \"pages\"");
        } else if (m_level == Level::Translations) {
            if (std::any_of(m_translations.begin(), m_translations.end(),
                            [&key](const auto& given) { return given.first == key; }))
                fail("\"translations\" gives " + Quoted(key) + " twice");
            m_translations.emplace_back(key, std::string());
            return true;
        } else if (m_level == Level::Redirect) {
            if (key == "type")
                m_slot = Slot::RedirectType;
            else if (key == "url")
                m_slot = Slot::RedirectUrl;
            else if (key == "seconds")
                m_slot = Slot::RedirectSeconds;
            else
                fail("unknown key " + Quoted(key) + " in \"redirect\" (known: type, url, seconds)");
        } else if (key == "redirect") {
            m_slot = Slot::Redirect;
            m_keyIndex = RedirectKey;
        } else if (m_inSection && key == "files") {
            m_slot = Slot::Files;
        } else if (m_site && key == (m_files ? "file" : "name")) {
            if (m_inDefaults || m_inSection)
                fail(std::string(m_inDefaults ? "\"defaults\"" : "a section") + " cannot give a page's " + Quoted(key));
            m_slot = Slot::Name;
        } else if (key == "baseUrl") {
            if (!m_inDefaults)
                fail("\"baseUrl\" belongs in the site's \"defaults\"");
            m_slot = Slot::BaseUrl;
        } else if (key == "manage") {
            if (!m_inDefaults)
                fail("\"manage\" belongs in the site's \"defaults\"");
            m_slot = Slot::Manage;
        } else if (key == "indexFiles") {
            if (!m_inDefaults)
                fail("\"indexFiles\" belongs in the site's \"defaults\"");
            m_slot = Slot::IndexFiles;
        } else if (key == "translations") {
            if (m_inDefaults || m_inSection)
                fail("\"translations\" belongs in a page, which names its group of language versions");
            if (!m_files)
                fail("\"translations\" name pages by their \"file\", which only a site for apply and check has");
            m_slot = Slot::Translations;
        } else if (key == "titleTemplate") {
            if (!m_inDefaults && !m_inSection)
                fail("\"titleTemplate\" belongs in the site's \"defaults\" or a section");
            m_slot = Slot::TitleTemplate;
            m_templateGiven = true;
        } else {
            markKey(key);
        }
        if (m_level == Level::Page
            && (m_slot == Slot::Text || m_slot == Slot::Social || m_slot == Slot::Redirect || m_slot == Slot::JsonLd))
            m_given.set(m_keyIndex);
        return true;
    }

    bool end_object() override
    {
        if (m_level == Level::Redirect) {
            endRedirect();
            m_level = Level::Page;
        } else if (m_level == Level::Translations) {
            m_level = Level::Page;
        } else if (m_level == Level::SiteObject) {
            if (!m_pagesRead)
                fail("the site has no \"pages\"");
            m_level = Level::Done;
        } else if (m_inDefaults) {
            m_defaults = std::move(m_page);
            m_defaultsGiven = m_given;
            m_defaultsTemplate = m_template;
            if (m_manage)
                m_defaultsManage = std::make_shared<const std::set<std::string>>(std::move(*m_manage));
            else
                m_defaultsManage.reset();
            m_defaultsIndexFiles = m_indexFiles.value_or(std::vector<std::string>{"index.html"});
            m_inDefaults = false;
            m_level = Level::SiteObject;
        } else if (m_inSection) {
            if (!m_filesGiven)
                fail("no \"files\": the glob of the pages that the section's keys are for");
            m_sections.push_back({m_sectionFiles, std::move(m_page), m_given, m_template, m_templateGiven});
            m_inSection = false;
            m_level = Level::Sections;
        } else {
            endPage();
            m_level = m_site ? Level::Site : Level::Done;
        }
        return true;
    }

    bool start_array(std::size_t) override
    {
        if ((m_level == Level::Document && m_site) || (m_level == Level::SiteObject && m_slot == Slot::Pages)) {
            // The last "pages" counts, wholly.
            m_level = Level::Site;
            m_pagesRead = true;
            m_pages.clear();
            m_givenOfPages.clear();
            m_translationsOfPages.clear();
            m_placeOfName.clear();
        } else if (m_level == Level::Page && m_slot == Slot::Manage) {
            // As with any key given twice, the last "manage" counts, wholly.
            m_level = Level::Manage;
            m_manage.emplace();
        } else if (m_level == Level::Page && m_slot == Slot::IndexFiles) {
            m_level = Level::IndexFiles;
            m_indexFiles.emplace();
        } else if (m_level == Level::SiteObject && m_slot == Slot::Sections) {
            // The last "sections" counts, wholly.
            m_level = Level::Sections;
            m_sections.clear();
        } else if (m_level == Level::Document) {
            fail("a page must be a JSON object, not an array; a list of pages needs --out-dir");
        } else {
            refuseValue("an array");
        }
        return true;
    }

    bool end_array() override
    {
        if (m_level == Level::Manage) {
            if (m_manage->empty())
                fail("\"manage\" names no key: leave it out for every kind, or name the keys of the kinds to manage");
            m_level = Level::Page;
            return true;
        }
        if (m_level == Level::IndexFiles) {
            if (m_indexFiles->empty())
                fail("\"indexFiles\" names no file: leave it out for index.html alone");
            m_level = Level::Page;
            return true;
        }
        m_level = m_siteObject ? Level::SiteObject : Level::Done;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        // "[json.exception.parse_error.101] parse error at line 2, column 5: ...
        // last read: '<token>'; expected ...", the token cut short.
        std::string_view message = error.what();
        const std::size_t idEnd = message.find("] ");
        if (idEnd != std::string_view::npos)
            message.remove_prefix(idEnd + 2);
        constexpr std::string_view lastRead = "last read: '";
        const std::size_t tokenStart = message.find(lastRead);
        if (tokenStart == std::string_view::npos)
            throw InputError(Printable(message));
        const std::size_t start = tokenStart + lastRead.size();
        std::size_t end = message.rfind("'; ");
        if (end == std::string_view::npos || end < start)
            end = message.size() - 1;
        throw InputError(Printable(message.substr(0, start)) + Printable(message.substr(start, end - start), MaxToken)
                         + Printable(message.substr(end)));
    }

private:
    // SiteObject: a site given as {"defaults": {...}, "sections": [...],
    // "pages": [...]}; Sections: in its array of sections.
    enum class Level { Document, SiteObject, Sections, Site, Page, Redirect, Manage, IndexFiles, Translations, Done };

    // A section of the site: the keys it gives the pages its glob matches.
    struct Section {
        std::string Files;
        SitePage Values;
        GivenKeys Given;
        std::optional<std::string> TitleTemplate;
        bool TemplateGiven = false;
    };

    // The most characters of the parser's last token that a message shows.
    static constexpr std::size_t MaxToken = 80;

    [[noreturn]] void fail(const std::string& problem) const
    {
        if (m_inDefaults)
            throw InputError("defaults: " + problem);
        if (m_inSection || m_level == Level::Sections)
            throw InputError("section " + std::to_string(m_sections.size() + 1) + ": " + problem);
        if (!m_site || m_level == Level::Document || m_level == Level::SiteObject)
            throw InputError(problem);
        const std::size_t place = m_pages.size() + 1;
        const std::string label = m_named ? PageLabel(place, m_page.Name) : "page " + std::to_string(place);
        throw InputError(label + ": " + problem);
    }

    // A value found where it does not belong: anything but a page where a
    // page belongs, anything but an object for "redirect", anything but a
    // string for the other keys.
    [[noreturn]] void refuseValue(const std::string& found) const
    {
        switch (m_level) {
        case Level::Document:
            fail(m_site ? "a site must be a JSON array of pages or an object with \"pages\", not " + found
                        : "a page must be a JSON object, not " + found);
        case Level::SiteObject:
            if (m_slot == Slot::Defaults)
                fail("the value of \"defaults\" is " + found + ", not an object");
            if (m_slot == Slot::Sections)
                fail("the value of \"sections\" is " + found + ", not an array");
            fail("the value of \"pages\" is " + found + ", not an array");
        case Level::Sections:
            fail("a section must be a JSON object, not " + found);
        case Level::Site:
            fail("a page must be a JSON object, not " + found);
        case Level::Page:
            if (m_slot == Slot::Redirect)
                fail("the value of \"redirect\" is " + found + ", not an object");
            if (m_slot == Slot::Manage)
                fail("the value of \"manage\" is " + found + ", not an array of keys");
            if (m_slot == Slot::IndexFiles)
                fail("the value of \"indexFiles\" is " + found + ", not an array of file names");
            if (m_slot == Slot::JsonLd)
                fail("the value of \"jsonLd\" is " + found + ", not a boolean");
            if (m_slot == Slot::Translations)
                fail("the value of \"translations\" is " + found + ", not an object of languages and files");
            fail("the value of " + Quoted(m_key) + " is " + found + ", not a string");
        case Level::Manage:
            fail("each of \"manage\" is a key's name, not " + found);
        case Level::IndexFiles:
            fail("each of \"indexFiles\" is a file name, not " + found);
        case Level::Translations:
            fail("each of \"translations\" is a page's file, not " + found);
        case Level::Redirect:
        case Level::Done:
            break;
        }
        fail("the value of " + Quoted("redirect." + m_key) + " is " + found + ", not a string");
    }

    // A key for one of the window's texts or one of the social tags.
    void markKey(const std::string& key)
    {
        const auto text =
            std::find_if(std::begin(TextKeys), std::end(TextKeys), [&key](const TextKey& k) { return k.Key == key; });
        if (text != std::end(TextKeys)) {
            m_slot = Slot::Text;
            m_keyIndex = static_cast<std::size_t>(text - std::begin(TextKeys));
            return;
        }
        if (key == JsonLdName) {
            m_slot = Slot::JsonLd;
            m_keyIndex = JsonLdKey;
            return;
        }
        const auto social = std::find_if(std::begin(SocialKeys), std::end(SocialKeys),
                                         [&key](const SocialKey& k) { return k.Key == key; });
        if (social == std::end(SocialKeys))
            fail("unknown key " + Quoted(key));
        m_slot = Slot::Social;
        m_keyIndex = FirstSocialKey + static_cast<std::size_t>(social - std::begin(SocialKeys));
    }

    void startPage()
    {
        m_level = Level::Page;
        m_page = BlankPage();
        m_given.reset();
        m_template.reset();
        m_templateGiven = false;
        m_translations.clear();
    }

    // The redirect panel switched on, with the option button that the type
    // names selected.
    void endRedirect()
    {
        MetaTagInput& input = m_page.Input;
        if (!m_redirectType)
            fail("\"redirect\" has no \"type\": \"javascript\" or \"refresh\"");
        if (*m_redirectType == "javascript")
            input.JavaSelected = true;
        else if (*m_redirectType == "refresh")
            input.MetaSelected = true;
        else
            fail("unknown redirect type " + Quoted(*m_redirectType) + ": \"javascript\" or \"refresh\"");
        input.RedirectUrlEnabled = true;
    }

    void endPage()
    {
        if (m_files) {
            if (!m_named)
                fail("no \"file\"");
            if (!IsPagePath(m_page.Name))
                fail("the file must be a path below the folder: relative, its parts separated by \"/\", none of them "
                     "empty, \".\" or \"..\"");
            const auto [first, isNew] = m_placeOfName.emplace(m_page.Name, m_pages.size() + 1);
            if (!isNew)
                fail("page " + std::to_string(first->second) + " has the same file");
        } else if (m_site) {
            if (!m_named)
                fail("no \"name\"");
            if (!IsPlainFileName(m_page.Name))
                fail("the name must be a plain file name: not empty, \".\" or \"..\", without \"/\" or \"\\\"");
            const auto [first, isNew] = m_placeOfName.emplace(m_page.Name, m_pages.size() + 1);
            if (!isNew)
                fail("page " + std::to_string(first->second) + " has the same name");
        }
        m_pages.push_back(std::move(m_page));
        m_givenOfPages.push_back(m_given);
        m_translationsOfPages.push_back(std::move(m_translations));
        m_translations.clear();
        m_named = false;
    }

    const bool m_site;
    const bool m_files;
    Level m_level = Level::Document;
    SitePageList m_pages;
    std::vector<GivenKeys> m_givenOfPages;
    std::vector<Translations> m_translationsOfPages;
    std::unordered_map<std::string, std::size_t> m_placeOfName;

    // The site's defaults, and the keys they give.
    bool m_siteObject = false;
    bool m_pagesRead = false;
    bool m_inDefaults = false;
    SitePage m_defaults;
    GivenKeys m_defaultsGiven;
    std::optional<std::string> m_defaultsTemplate;
    std::optional<std::string> m_baseUrl;
    std::optional<std::set<std::string>> m_manage; // as read
    std::shared_ptr<const std::set<std::string>> m_defaultsManage;
    std::optional<std::vector<std::string>> m_indexFiles; // as read
    std::vector<std::string> m_defaultsIndexFiles{"index.html"};

    // The site's sections, in order, and the one being read.
    std::vector<Section> m_sections;
    bool m_inSection = false;
    std::string m_sectionFiles;
    bool m_filesGiven = false;

    // The page (or the defaults, or a section) being read.
    SitePage m_page;
    GivenKeys m_given;
    std::optional<std::string> m_template; // of the defaults or a section
    bool m_templateGiven = false;
    bool m_named = false;
    std::string m_key;
    Slot m_slot = Slot::Text;
    std::size_t m_keyIndex = 0;
    std::optional<std::string> m_redirectType;
    Translations m_translations; // of the page being read
};

// The folder a page file stands in, "" for the site's own or "docs/", and
// whether the file is one that stands for that folder.
struct PageFolderOf {
    std::string_view Folder;
    bool IsIndex;
};
PageFolderOf FolderOf(std::string_view file, std::span<const std::string_view> indexFiles)
{
    const std::size_t slash = file.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view{} : file.substr(0, slash + 1);
    const std::string_view name = file.substr(folder.size());
    return {folder, std::find(indexFiles.begin(), indexFiles.end(), name) != indexFiles.end()};
}

// Each page's breadcrumb trail: the index page of each folder above it,
// from the site's own, then the page itself; each a page of the site file
// with a title and a URL (an index page by the first of the index files
// that the site file has), any other left out.
void AddBreadcrumbs(SitePageList& pages, std::span<const std::string_view> indexFiles)
{
    std::unordered_map<std::string_view, const SitePage*> byFile;
    for (const SitePage& page : pages)
        byFile.emplace(page.Name, &page);
    const auto crumbOf = [](const SitePage& page) -> std::optional<Crumb> {
        if (page.Input.Title.empty() || !page.Social.Url)
            return std::nullopt;
        return Crumb{page.Input.Title, *page.Social.Url};
    };
    std::unordered_map<std::string, std::optional<Crumb>> folderCrumbs;
    const auto folderCrumb = [&](std::string_view folder) -> const std::optional<Crumb>& {
        const auto [known, isNew] = folderCrumbs.try_emplace(std::string(folder));
        if (isNew)
            for (std::string_view name : indexFiles)
                if (const auto index = byFile.find(std::string(folder) + std::string(name)); index != byFile.end()) {
                    known->second = crumbOf(*index->second);
                    break;
                }
        return known->second;
    };
    for (SitePage& page : pages) {
        const auto [folder, isIndex] = FolderOf(page.Name, indexFiles);
        std::vector<Crumb> trail;
        for (std::size_t end = 0; end <= folder.size(); end = folder.find('/', end) + 1) {
            const std::string_view above = folder.substr(0, end);
            if (isIndex && above.size() == folder.size())
                break;
            if (const std::optional<Crumb>& crumb = folderCrumb(above))
                trail.push_back(*crumb);
            if (end == folder.size())
                break;
        }
        if (std::optional<Crumb> own = crumbOf(page))
            trail.push_back(std::move(*own));
        page.Social.Breadcrumbs = std::move(trail);
    }
}

// Whether two language tags are the same: BCP 47 tags are compared in any
// case.
bool SameLanguage(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

constexpr std::string_view XDefault = "x-default";

// Each group of language versions that a page's "translations" name (with
// the page itself, under its "lang", where they leave it out), written on
// every member: each member's Versions are the whole group, and a member
// without "lang" takes the group's. Throws InputError naming the page whose
// translations are wrong: a language that is no BCP 47 tag, or twice in the
// group; a member not in the site file, or without a URL; a page left out
// that has no lang to stand in the group by; a page in two groups; a
// member whose lang is another than the group gives it.
void AddLanguageVersions(SitePageList& pages, const std::vector<Translations>& translations)
{
    std::unordered_map<std::string_view, std::size_t> indexOfFile;
    for (std::size_t index = 0; index < pages.size(); ++index)
        indexOfFile.emplace(pages[index].Name, index);
    struct Group {
        std::size_t NamedBy;
        Translations Members; // the languages in the order given, x-default last
    };
    std::vector<Group> groups;
    std::unordered_map<std::size_t, std::size_t> groupOfPage;
    for (std::size_t index = 0; index < pages.size(); ++index) {
        if (translations[index].empty())
            continue;
        const SitePage& page = pages[index];
        const auto fail = [&](const std::string& problem) {
            throw InputError(PageLabel(index + 1, page.Name) + ": " + problem);
        };
        Translations members;
        std::optional<std::pair<std::string, std::string>> fallback;
        for (const auto& [lang, file] : translations[index]) {
            if (lang == XDefault) {
                fallback.emplace(lang, file);
                continue;
            }
            if (!IsLanguageTag(lang))
                fail("\"translations\" names the language " + Quoted(lang)
                     + ", which is no BCP 47 language tag such as en, de or pt-BR (or x-default)");
            members.emplace_back(lang, file);
        }
        const bool named = std::any_of(members.begin(), members.end(),
                                       [&page](const auto& member) { return member.second == page.Name; });
        if (!named) {
            if (!page.Social.Lang)
                fail("\"translations\" leave out the page itself, which has no \"lang\" to stand in them by");
            members.insert(members.begin(), {*page.Social.Lang, page.Name});
        }
        if (fallback)
            members.push_back(*fallback);
        for (std::size_t m = 0; m < members.size(); ++m) {
            const auto& [lang, file] = members[m];
            for (std::size_t other = 0; other < m; ++other) {
                if (SameLanguage(members[other].first, lang))
                    fail("\"translations\" give the language " + Quoted(lang) + " twice");
                if (members[other].second == file && lang != XDefault)
                    fail("\"translations\" give " + Quoted(file) + " two languages");
            }
            const auto member = indexOfFile.find(file);
            if (member == indexOfFile.end())
                fail("\"translations\" name " + Quoted(file) + ", which is no page of the site file");
            const SitePage& version = pages[member->second];
            if (!version.Social.Url)
                fail("\"translations\" name " + Quoted(file) + ", which has no URL");
            if (lang != XDefault && version.Social.Lang && !SameLanguage(*version.Social.Lang, lang))
                fail("\"translations\" give " + Quoted(file) + " the language " + Quoted(lang)
                     + ", but its \"lang\" is " + Quoted(*version.Social.Lang));
        }
        const auto sameMembers = [](Translations a, Translations b) {
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            return a == b;
        };
        std::optional<std::size_t> joined;
        for (const auto& [lang, file] : members) {
            const auto known = groupOfPage.find(indexOfFile.at(file));
            if (known == groupOfPage.end())
                continue;
            const Group& group = groups[known->second];
            if (!sameMembers(group.Members, members))
                fail(Quoted(file) + " is in two groups of language versions: these and those of page "
                     + std::to_string(group.NamedBy + 1) + " (" + Quoted(pages[group.NamedBy].Name) + ")");
            joined = known->second;
        }
        if (joined)
            continue;
        for (const auto& [lang, file] : members)
            groupOfPage[indexOfFile.at(file)] = groups.size();
        groups.push_back({index, std::move(members)});
    }
    for (const Group& group : groups) {
        std::vector<LanguageVersion> versions;
        for (const auto& [lang, file] : group.Members) {
            const SitePage& version = pages[indexOfFile.at(file)];
            versions.push_back({lang, *version.Social.Url, lang == XDefault ? std::nullopt : version.Social.Locale});
        }
        for (const auto& [lang, file] : group.Members) {
            SitePage& version = pages[indexOfFile.at(file)];
            if (lang == XDefault)
                continue;
            version.Social.Versions = versions;
            if (!version.Social.Lang)
                version.Social.Lang = lang;
        }
    }
}

// Reads the pages of a text; `events` is then what the parser found.
SitePageList ReadPages(PageEvents& events, std::string_view text)
{
    // The parser takes a NUL character for the end of the input: what
    // follows one would go unread. A NUL is trailing input like any other.
    const std::size_t nul = text.find('\0');
    json::sax_parse(text.begin(), nul == std::string_view::npos ? text.end() : text.begin() + nul, &events);
    if (nul != std::string_view::npos) {
        const std::size_t lineStart = text.rfind('\n', nul);
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + nul, '\n'));
        const std::size_t column = nul - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
        throw InputError("parse error at line " + std::to_string(line) + ", column " + std::to_string(column)
                         + ": syntax error - unexpected NUL character; expected end of input");
    }
    return events.takePages();
}

} // namespace

SitePage ReadPage(std::string_view json)
{
    PageEvents events(false);
    return std::move(ReadPages(events, json).front());
}

SitePageList ReadSite(std::string_view json)
{
    PageEvents events(true);
    return ReadPages(events, json);
}

SitePageList ReadSiteFiles(std::string_view json)
{
    PageEvents events(true, true);
    return ReadPages(events, json);
}

SiteServing ReadSiteServing(std::string_view json)
{
    PageEvents events(true, true);
    SiteServing serving{events.baseUrl(), events.indexFiles()};
    for (SitePage& page : ReadPages(events, json))
        if (!page.Social.Versions.empty())
            serving.VersionsOfFile.emplace(std::move(page.Name), std::move(page.Social.Versions));
    serving.BaseUrl = events.baseUrl();
    serving.IndexFiles = events.indexFiles();
    return serving;
}

bool IsPagePath(std::string_view path)
{
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos)
        return false;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool IsPlainFileName(std::string_view name)
{
    constexpr std::string_view forbidden("/\\\0", 3);
    return !name.empty() && name != "." && name != ".." && name.find_first_of(forbidden) == std::string_view::npos;
}
