/*
 * Turns the managed elements of one page's head into site file keys, or into a reason why that
 * cannot be done. HeadValuesOf first files each element's value by its kind, refusing the page at
 * an element without a value or a repeated kind, then walks the KeyKinds() table and builds keys
 * from the values filed. A redirect held in a script goes through ScriptRedirect and SecondsOf,
 * which turn its milliseconds back into seconds. The order of the same table is what KeyRank gives
 * out for sorting keys. A refusal can come when Keys is already partly filled, so Refused has to
 * be looked at first.
 */
#include "compose/extract/headvalues.h"

#include "compose/block/pageblock.h"
#include "compose/html/managedtags.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <span>
#include <utility>

namespace {

using namespace std::string_view_literals;

// How the composer writes a meta refresh's content.
constexpr std::string_view RefreshUrl = "; URL="sv;

// Seconds that the composer writes as these milliseconds: the decimal
// point moved three places, in the shortest form that reads back the same.
std::optional<std::string> SecondsOf(std::string_view milliseconds)
{
    double value = 0;
    const auto [end, error] = std::from_chars(milliseconds.data(), milliseconds.data() + milliseconds.size(), value);
    // The whole text must be a number: "1500" passes, while "1500ms" or an empty text gives
    // nothing, for which HeadValuesOf refuses the page.
    if (error != std::errc() || end != milliseconds.data() + milliseconds.size())
        return std::nullopt;
    std::array<char, 64> text{};
    // 1500 comes out as "1.5" and 2000 as "2", without trailing zeros.
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value / 1000.0);
    if (written.ec != std::errc())
        return std::nullopt;
    return std::string(text.data(), written.ptr);
}

// The redirect of the redirect script's setTimeout line.
std::optional<nlohmann::ordered_json> ScriptRedirect(std::string_view line)
{
    const std::optional<std::string> seconds = SecondsOf(RedirectScriptMilliseconds(line));
    if (!seconds)
        return std::nullopt;
    // The members stand in the same order as those HeadValuesOf writes for a meta refresh:
    // SharedValue compares values by their JSON text, in which order counts.
    return nlohmann::ordered_json{{"type", "javascript"}, {"url", RedirectScriptUrl(line)}, {"seconds", *seconds}};
}

} // namespace

std::size_t KeyRank(std::string_view key)
{
    const std::span<const KeyKind> keyKinds = KeyKinds();
    return static_cast<std::size_t>(
        std::find_if(keyKinds.begin(), keyKinds.end(), [key](const KeyKind& k) { return k.Key == key; })
        - keyKinds.begin());
}

HeadValues HeadValuesOf(const std::vector<ManagedElement>& managed)
{
    HeadValues values;
    std::map<std::string_view, std::string> found; // by kind
    for (const ManagedElement& element : managed) {
        // Language versions come several to a page, and are not read back
        // into keys (see KeysToManage).
        if (element.Kind == "alternate" || element.Kind == "og:locale:alternate") {
            values.Kinds.insert(std::string(element.Kind));
            continue;
        }
        if (!element.Value) {
            values.Refused = "its " + std::string(element.Kind) + " element says nothing (no content or href)";
            return values;
        }
        // emplace keeps the first entry and reports the clash, so a second element of a kind
        // refuses the page even when both say the same.
        if (!found.emplace(element.Kind, *element.Value).second) {
            values.Refused = "it has two elements of one kind (" + std::string(element.Kind) + ")";
            return values;
        }
    }
    if (values.Refused)
        return values;
    // Language versions never get into found, so a page with nothing but those is refused here
    // too.
    if (found.empty()) {
        values.Refused = "it has none of the tags the tool writes, and apply takes no page with nothing to write";
        return values;
    }
    // The composer writes no tag for an empty title, description or
    // keywords.
    for (std::string_view kind : {"title"sv, "description"sv, "keywords"sv})
        if (const auto empty = found.find(kind); empty != found.end() && empty->second.empty()) {
            values.Refused = "its " + std::string(kind) + " is empty, which the tool writes as no tag at all";
            return values;
        }

    // Copies the value and leaves it in found, since the title and description are asked for again
    // when the social texts are compared with them.
    const auto take = [&found](std::string_view kind) -> std::optional<std::string> {
        const auto at = found.find(kind);
        if (at == found.end())
            return std::nullopt;
        return at->second;
    };
    // Kinds also records tags that get no key below, such as an og:type of "website" or an
    // og:title equal to the title. KeysToManage needs this to tell a tag that is there from one
    // that is missing.
    for (const auto& [kind, value] : found)
        values.Kinds.insert(std::string(kind));
    nlohmann::ordered_json& keys = values.Keys;
    for (const KeyKind& keyKind : KeyKinds()) {
        // The structured data is not read back into keys (see
        // KeysToManage), but for its absence.
        if (keys.contains(keyKind.Key) || keyKind.Kind == "json-ld" || keyKind.Key == "translations")
            continue;
        const std::optional<std::string> value = take(keyKind.Kind);
        if (keyKind.Key == "redirect") {
            const std::optional<std::string> script = take("redirect script");
            if (!value && !script)
                continue;
            if (keyKind.Kind == "refresh" && value && script) {
                values.Refused = "it has both a meta refresh and the redirect script, and one \"redirect\" writes one";
                return values;
            }
            if (value) {
                const std::size_t at = value->find(RefreshUrl);
                if (at == std::string::npos) {
                    values.Refused = "its meta refresh is not written \"SECONDS; URL=...\", as the tool writes one";
                    return values;
                }
                keys["redirect"] = {{"type", "refresh"},
                                    {"url", value->substr(at + RefreshUrl.size())},
                                    {"seconds", value->substr(0, at)}};
            } else {
                const std::optional<nlohmann::ordered_json> redirect = ScriptRedirect(*script);
                if (!redirect) {
                    values.Refused = "its redirect script's milliseconds are not a number the tool writes";
                    return values;
                }
                keys["redirect"] = *redirect;
            }
        } else if (keyKind.Key == "imageAlt") {
            const std::optional<std::string> og = take("og:image:alt");
            const std::optional<std::string> x = take("twitter:image:alt");
            if (og && x && *og != *x) {
                values.Refused = "its og:image:alt and twitter:image:alt differ, and one \"imageAlt\" writes both";
                return values;
            }
            // One of the two is enough for the key; whether the page then stays as it is shows
            // when Extraction::verify merges the composed block.
            if (og || x)
                keys["imageAlt"] = og ? *og : *x;
        } else if (value && keyKind.Key == "socialTitle") {
            // Both sides are optional, so an og:title on a page without a title differs from it
            // and is kept as a key.
            if (value != take("title"))
                keys["socialTitle"] = *value;
        } else if (value && keyKind.Key == "socialDescription") {
            if (value != take("description"))
                keys["socialDescription"] = *value;
        } else if (value && !(keyKind.Key == "type" && *value == "website")) {
            keys[std::string(keyKind.Key)] = *value;
        }
    }
    // A page with a URL that has no structured data of the tool's keeps
    // none.
    if (keys.contains("url") && !found.contains("json-ld"))
        keys["jsonLd"] = false;
    // A jsonLd set just above stands last whatever its rank; InKeyOrder sorts the keys when the
    // site file is written.
    return values;
}
