#include "compose/pagereader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>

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

// Where a value goes.
enum class Slot { Text, Name, Redirect, RedirectType, RedirectUrl, RedirectSeconds };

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

    std::vector<SitePage> takePages() { return std::move(m_pages); }

    // No value of these types belongs anywhere in a page or a site.
    bool null() override { refuseValue("null"); }
    bool boolean(bool) override { refuseValue("a boolean"); }
    bool number_integer(number_integer_t) override { refuseValue("a number"); }
    bool number_unsigned(number_unsigned_t) override { refuseValue("a number"); }
    bool number_float(number_float_t, const string_t&) override { refuseValue("a number"); }
    bool binary(binary_t&) override { refuseValue("binary data"); }

    bool string(string_t& value) override
    {
        if ((m_level != Level::Page && m_level != Level::Redirect) || m_slot == Slot::Redirect)
            refuseValue("a string");
        switch (m_slot) {
        case Slot::Text:
            m_page.Input.*(m_textKey->Text) = std::move(value);
            if (m_textKey->Ticked)
                m_page.Input.*(m_textKey->Ticked) = true;
            break;
        case Slot::Name:
            m_page.Name = std::move(value);
            m_named = true;
            break;
        case Slot::Redirect: // refused above
            break;
        case Slot::RedirectType:
            m_redirectType = std::move(value);
            break;
        case Slot::RedirectUrl:
            m_page.Input.RedirectUrl = std::move(value);
            break;
        case Slot::RedirectSeconds:
            m_page.Input.RedirectSeconds = std::move(value);
            break;
        }
        return true;
    }

    bool start_object(std::size_t) override
    {
        if ((m_level == Level::Document && !m_site) || m_level == Level::Site) {
            startPage();
        } else if (m_level == Level::Page && m_slot == Slot::Redirect) {
            // As with any key given twice, the last redirect counts, wholly:
            // what it leaves out takes its default, not the earlier value.
            m_level = Level::Redirect;
            m_redirectType.reset();
            m_page.Input.JavaSelected = m_page.Input.MetaSelected = false;
            m_page.Input.RedirectUrl = DefaultRedirectUrl;
            m_page.Input.RedirectSeconds = DefaultRedirectSeconds;
        } else {
            refuseValue("an object");
        }
        return true;
    }

    bool key(string_t& key) override
    {
        if (m_level == Level::Redirect) {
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
        } else if (m_site && key == (m_files ? "file" : "name")) {
            m_slot = Slot::Name;
        } else {
            m_textKey = std::find_if(std::begin(TextKeys), std::end(TextKeys),
                                     [&key](const TextKey& k) { return k.Key == key; });
            if (m_textKey == std::end(TextKeys))
                fail("unknown key " + Quoted(key));
            m_slot = Slot::Text;
        }
        m_key = key;
        return true;
    }

    bool end_object() override
    {
        if (m_level == Level::Redirect) {
            endRedirect();
            m_level = Level::Page;
        } else {
            endPage();
            m_level = m_site ? Level::Site : Level::Done;
        }
        return true;
    }

    bool start_array(std::size_t) override
    {
        if (m_level == Level::Document && m_site)
            m_level = Level::Site;
        else if (m_level == Level::Document)
            fail("a page must be a JSON object, not an array; a list of pages needs --out-dir");
        else
            refuseValue("an array");
        return true;
    }

    bool end_array() override
    {
        m_level = Level::Done;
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
    enum class Level { Document, Site, Page, Redirect, Done };

    // The most characters of the parser's last token that a message shows.
    static constexpr std::size_t MaxToken = 80;

    [[noreturn]] void fail(const std::string& problem) const
    {
        if (!m_site || m_level == Level::Document)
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
            fail(m_site ? "a site must be a JSON array of pages, not " + found
                        : "a page must be a JSON object, not " + found);
        case Level::Site:
            fail("a page must be a JSON object, not " + found);
        case Level::Page:
            if (m_slot == Slot::Redirect)
                fail("the value of \"redirect\" is " + found + ", not an object");
            fail("the value of " + Quoted(m_key) + " is " + found + ", not a string");
        case Level::Redirect:
        case Level::Done:
            break;
        }
        fail("the value of " + Quoted("redirect." + m_key) + " is " + found + ", not a string");
    }

    void startPage()
    {
        m_level = Level::Page;
        m_page = SitePage{};
        // A new window's redirect texts, there even while the panel is off.
        m_page.Input.RedirectUrl = DefaultRedirectUrl;
        m_page.Input.RedirectSeconds = DefaultRedirectSeconds;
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
        m_named = false;
    }

    const bool m_site;
    const bool m_files;
    Level m_level = Level::Document;
    std::vector<SitePage> m_pages;
    std::unordered_map<std::string, std::size_t> m_placeOfName;

    // The page being read.
    SitePage m_page;
    bool m_named = false;
    std::string m_key;
    Slot m_slot = Slot::Text;
    const TextKey* m_textKey = nullptr;
    std::optional<std::string> m_redirectType;
};

std::vector<SitePage> ReadPages(std::string_view text, bool site, bool files = false)
{
    // The parser takes a NUL character for the end of the input: what
    // follows one would go unread. A NUL is trailing input like any other.
    const std::size_t nul = text.find('\0');
    PageEvents events(site, files);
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

MetaTagInput ReadPage(std::string_view json)
{
    return std::move(ReadPages(json, false).front().Input);
}

std::vector<SitePage> ReadSite(std::string_view json)
{
    return ReadPages(json, true);
}

std::vector<SitePage> ReadSiteFiles(std::string_view json)
{
    return ReadPages(json, true, true);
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
