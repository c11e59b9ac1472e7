#include "compose/pagereader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <optional>
#include <unordered_map>

using nlohmann::json;

namespace {

// A key that stands for one of the window's texts and, for an optional tag,
// the check box that a present key ticks.
struct TextKey {
    std::string_view key;
    std::string MetaTagInput::*text;
    bool MetaTagInput::*ticked; // null for the title, description and keywords boxes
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

// "a number", "an object", "null".
std::string Describe(const json& value)
{
    const std::string type = value.type_name();
    if (value.is_null())
        return type;
    return (type.front() == 'a' || type.front() == 'o' ? "an " : "a ") + type;
}

const std::string& TextValue(const json& value, std::string_view key)
{
    if (!value.is_string())
        throw InputError("the value of " + Quoted(key) + " is " + Describe(value) + ", not a string");
    return value.get_ref<const std::string&>();
}

// The redirect panel switched on, with the option button that the type
// names selected.
void ReadRedirect(const json& redirect, MetaTagInput& input)
{
    if (!redirect.is_object())
        throw InputError("the value of \"redirect\" is " + Describe(redirect) + ", not an object");

    std::optional<std::string> type;
    for (const auto& [key, value] : redirect.items()) {
        if (key == "type")
            type = TextValue(value, "redirect.type");
        else if (key == "url")
            input.RedirectUrl = TextValue(value, "redirect.url");
        else if (key == "seconds")
            input.RedirectSeconds = TextValue(value, "redirect.seconds");
        else
            throw InputError("unknown key " + Quoted(key) + " in \"redirect\" (known: type, url, seconds)");
    }

    if (!type)
        throw InputError("\"redirect\" has no \"type\": \"javascript\" or \"refresh\"");
    if (*type == "javascript")
        input.JavaSelected = true;
    else if (*type == "refresh")
        input.MetaSelected = true;
    else
        throw InputError("unknown redirect type " + Quoted(*type) + ": \"javascript\" or \"refresh\"");
    input.RedirectUrlEnabled = true;
}

struct PageReading {
    MetaTagInput input;
    std::optional<std::string> name;
};

// Reads one page's keys. Only a site's pages may carry a name.
PageReading ReadPageObject(const json& page, bool named)
{
    if (!page.is_object())
        throw InputError("a page must be a JSON object, not " + Describe(page));

    // A new window's redirect texts, there even while the panel is off.
    PageReading reading;
    MetaTagInput& input = reading.input;
    input.RedirectUrl = DefaultRedirectUrl;
    input.RedirectSeconds = DefaultRedirectSeconds;

    for (const auto& [key, value] : page.items()) {
        if (key == "redirect") {
            ReadRedirect(value, input);
        } else if (named && key == "name") {
            reading.name = TextValue(value, key);
        } else if (const auto* textKey = std::find_if(std::begin(TextKeys), std::end(TextKeys),
                                                      [&key](const TextKey& k) { return k.key == key; });
                   textKey != std::end(TextKeys)) {
            input.*(textKey->text) = TextValue(value, key);
            if (textKey->ticked)
                input.*(textKey->ticked) = true;
        } else {
            throw InputError("unknown key " + Quoted(key));
        }
    }
    return reading;
}

} // namespace

json ParseJson(std::string_view text)
{
    try {
        return json::parse(text);
    } catch (const json::parse_error& error) {
        // "[json.exception.parse_error.101] parse error at line 2, column 5: ..."
        const std::string_view message = error.what();
        const std::size_t idEnd = message.find("] ");
        throw InputError(std::string(idEnd == std::string_view::npos ? message : message.substr(idEnd + 2)));
    }
}

MetaTagInput ReadPage(const json& page)
{
    return ReadPageObject(page, false).input;
}

bool IsPlainFileName(std::string_view name)
{
    constexpr std::string_view forbidden("/\\\0", 3);
    return !name.empty() && name != "." && name != ".." && name.find_first_of(forbidden) == std::string_view::npos;
}

std::vector<SitePage> ReadSite(const json& site)
{
    if (!site.is_array())
        throw InputError("a site must be a JSON array of pages, not " + Describe(site));

    std::vector<SitePage> pages;
    pages.reserve(site.size());
    // Views into the parsed document, which outlives the loop.
    std::unordered_map<std::string_view, std::size_t> placeOfName;
    for (std::size_t index = 0; index < site.size(); ++index) {
        const json& page = site[index];
        const std::size_t place = index + 1;
        std::string label = "page " + std::to_string(place);
        if (page.is_object())
            if (const auto name = page.find("name"); name != page.end() && name->is_string())
                label = PageLabel(place, name->get_ref<const std::string&>());

        PageReading reading;
        try {
            reading = ReadPageObject(page, true);
        } catch (const InputError& error) {
            throw InputError(label + ": " + error.what());
        }
        if (!reading.name)
            throw InputError(label + ": no \"name\"");
        if (!IsPlainFileName(*reading.name))
            throw InputError(label + ": the name must be a plain file name: not empty, \".\" or \"..\", "
                                     "without \"/\" or \"\\\"");
        const auto [first, isNew] = placeOfName.emplace(page.at("name").get_ref<const std::string&>(), place);
        if (!isNew)
            throw InputError(label + ": page " + std::to_string(first->second) + " has the same name");

        pages.push_back({std::move(*reading.name), std::move(reading.input)});
    }
    return pages;
}
