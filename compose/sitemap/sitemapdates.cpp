/*
 * Reads and writes the JSON text that keeps a digest and a last change date for each page.
 * ReadPageDates feeds the text to DateEvents, which tracks its place in the document with a level
 * and gathers the pages; whatever is out of place throws InputError inside a handler, so no
 * half-read result gets out. PageDatesWriter builds the same shape as text, one page to a line:
 * add() for each page, then finish(). HexDigest and DigestOfHex undo each other, so a digest
 * survives the round trip.
 */
#include "compose/sitemap/sitemapdates.h"

#include "compose/messages/quoting.h"
#include "compose/sitefile/weburl.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <optional>

using nlohmann::json;

namespace {

constexpr std::string_view HexDigits = "0123456789abcdef";

std::string HexDigest(std::uint64_t digest)
{
    std::string hex(16, '0');
    // Fills from the right, four bits to a digit, and leaves the zeros in front: 0x1f becomes
    // "000000000000001f".
    for (std::size_t at = 16; at-- > 0; digest >>= 4)
        hex[at] = HexDigits[digest & 0xF];
    return hex;
}

std::optional<std::uint64_t> DigestOfHex(std::string_view hex)
{
    // Sixteen digits of four bits fill the 64 exactly, so the shift below never pushes a digit
    // out.
    if (hex.size() != 16)
        return std::nullopt;
    std::uint64_t digest = 0;
    for (const char c : hex) {
        const std::size_t value = HexDigits.find(c);
        if (value == std::string_view::npos)
            return std::nullopt;
        digest = digest << 4 | value;
    }
    return digest;
}

// The file read as events, so that a file of many pages is never held as a
// tree of JSON values beside the dates it gives.
class DateEvents final : public json::json_sax_t {
public:
    PageDates take() { return std::move(m_dates); }

    bool null() override { return value("null"); }
    bool boolean(bool) override { return value("a boolean"); }
    bool number_integer(number_integer_t) override { return value("a number"); }
    bool number_unsigned(number_unsigned_t) override { return value("a number"); }
    bool number_float(number_float_t, const string_t&) override { return value("a number"); }
    bool binary(binary_t&) override { return value("binary data"); }
    // An array throws as soon as it starts, which leaves end_array() nothing to do.
    bool start_array(std::size_t) override { return value("an array"); }
    bool end_array() override { return true; }

    bool string(string_t& text) override
    {
        // Only a page's own fields are strings. key() lets no name but "digest" and "lastmod"
        // through at this level, so the else below is "lastmod".
        if (m_level != Level::Page)
            return value("a string");
        if (m_key == "digest") {
            const std::optional<std::uint64_t> digest = DigestOfHex(text);
            if (!digest)
                fail("its \"digest\" is not 16 lower-case hex digits: " + Quoted(text));
            m_page.Digest = *digest;
            m_digest = true;
        } else {
            if (!IsDate(text))
                fail("its \"lastmod\" is not a date YYYY-MM-DD: " + Quoted(text));
            m_page.LastModified = text;
        }
        return true;
    }

    bool start_object(std::size_t) override
    {
        // On the way to a page's fields the level goes Document, File, Pages, PagesObject,
        // PageValue, Page. key() takes the steps to Pages and PageValue, this method the others.
        switch (m_level) {
        case Level::Document:
            m_level = Level::File;
            return true;
        case Level::Pages:
            m_level = Level::PagesObject;
            return true;
        case Level::PageValue:
            m_level = Level::Page;
            // The page before was moved out of m_page when it ended, so both the fields and the
            // flag start afresh.
            m_page = {};
            m_digest = false;
            return true;
        default:
            return value("an object");
        }
    }

    bool key(string_t& name) override
    {
        switch (m_level) {
        case Level::File:
            if (name != "pages" || m_pagesRead)
                throw InputError(name == "pages" ? "\"pages\" is given twice"
                                                 : "it holds " + Quoted(name) + ", which a dates file does not");
            m_level = Level::Pages;
            return true;
        case Level::PagesObject:
            // end_object() stores a page before the next key can come, so this sees every earlier
            // page.
            if (m_dates.count(name) > 0)
                throw InputError("page " + Quoted(name) + " is given twice");
            m_pageKey = name;
            m_level = Level::PageValue;
            return true;
        default: // Level::Page
            if (name != "digest" && name != "lastmod")
                fail("it holds " + Quoted(name) + ", which a page of a dates file does not");
            // IsDate refuses an empty text, so a LastModified that is not empty has been given. A
            // digest may be any number, 0 included, and needs a flag of its own.
            if ((name == "digest" && m_digest) || (name == "lastmod" && !m_page.LastModified.empty()))
                fail(Quoted(name) + " is given twice");
            m_key = name;
            return true;
        }
    }

    bool end_object() override
    {
        switch (m_level) {
        case Level::Page:
            // When both fields are missing, the message names the digest.
            if (!m_digest || m_page.LastModified.empty())
                fail(std::string("it has no \"") + (m_digest ? "lastmod" : "digest") + "\"");
            m_dates.emplace(std::move(m_pageKey), std::move(m_page));
            m_level = Level::PagesObject;
            return true;
        case Level::PagesObject:
            m_level = Level::File;
            m_pagesRead = true;
            return true;
        default: // Level::File
            if (!m_pagesRead)
                throw InputError("it has no \"pages\"");
            m_level = Level::Done;
            return true;
        }
    }

    // Throws instead of returning false. As the other handlers return true or throw, ReadPageDates
    // can ignore the result of sax_parse.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        // "[json.exception.parse_error.101] parse error at ...": the id is no
        // part of the message.
        std::string_view message = error.what();
        if (const std::size_t idEnd = message.find("] "); idEnd != std::string_view::npos)
            message.remove_prefix(idEnd + 2);
        throw InputError(Printable(message, 200));
    }

private:
    // Pages and PageValue stand for a key that has been read and whose object must come next.
    enum class Level { Document, File, Pages, PagesObject, PageValue, Page, Done };

    // Reports a value of the wrong kind for the current level. Every branch throws; the bool is
    // there only so that handlers can return the call. A key has been read in all cases but
    // Document, so the message can name it.
    bool value(std::string_view what)
    {
        switch (m_level) {
        case Level::Document:
            throw InputError("it is " + std::string(what) + ", not an object with \"pages\"");
        case Level::Pages:
            throw InputError("its \"pages\" is " + std::string(what) + ", not an object");
        case Level::PageValue:
            throw InputError("page " + Quoted(m_pageKey) + " is " + std::string(what) + ", not an object");
        default:
            fail("its " + Quoted(m_key) + " is " + std::string(what) + ", not a string");
        }
    }

    [[noreturn]] void fail(const std::string& what) const
    {
        throw InputError("page " + Quoted(m_pageKey) + ": " + what);
    }

    Level m_level = Level::Document;
    PageDates m_dates;
    bool m_pagesRead = false;
    std::string m_pageKey;
    std::string m_key;
    PageDate m_page;
    bool m_digest = false;
};

} // namespace

std::string PageKey(std::string_view path)
{
    // The URL that names the file itself, whichever names stand for their
    // folder.
    constexpr std::string_view base = "http://host/";
    // The host is made up: it gives FileUrl a base and is cut off again, so a key does not depend
    // on the site's address.
    return FileUrl(base, path, {}).substr(base.size());
}

bool IsDate(std::string_view text)
{
    const auto digits = [text](std::size_t at, std::size_t count) {
        return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at),
                           text.begin() + static_cast<std::ptrdiff_t>(at + count),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    // The length is tested first, because the indexes and digits() reach up to the tenth character
    // without a check of their own.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digits(0, 4) || !digits(5, 2) || !digits(8, 2))
        return false;
    const int month = (text[5] - '0') * 10 + (text[6] - '0');
    const int day = (text[8] - '0') * 10 + (text[9] - '0');
    // Month and day are each held to their range, not to one another.
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

PageDates ReadPageDates(std::string_view text)
{
    // The parser takes a NUL for the end of its input.
    if (text.find('\0') != std::string_view::npos)
        throw InputError("it holds a NUL byte, which JSON does not");
    DateEvents events;
    json::sax_parse(text.begin(), text.end(), &events);
    return events.take();
}

void PageDatesWriter::add(std::string_view key, const PageDate& date)
{
    // The comma goes before every page but the first, since JSON allows none after the last.
    m_text += m_empty ? "\n    " : ",\n    ";
    m_empty = false;
    // dump() quotes and escapes the key. LastModified goes in as it is, so it must be a date that
    // IsDate accepts for the file to be read back.
    m_text += json(std::string(key)).dump() + ": {\"digest\": \"" + HexDigest(date.Digest) + "\", \"lastmod\": \""
        + date.LastModified + "\"}";
}

std::string PageDatesWriter::finish() &&
{
    // Both endings close two objects, the pages and the document, so m_text must have opened both.
    // The text is moved out, which is why the call takes an rvalue and comes last.
    return std::move(m_text) + (m_empty ? "}\n}\n" : "\n  }\n}\n");
}
