// Fuzzes metatag-compose's reading of pages and sites with arbitrary text.
// Besides not crashing, every outcome must be one the program can stand
// behind: text that is not JSON is refused, a problem is an InputError and
// nothing else, and what is accepted holds only plain, distinct names and a
// redirect panel that is either off with the window's texts or on with
// exactly one type.
#include "compose/pagereader.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "page reader invariant broken: %s\n", what);
        std::abort();
    }
}

void CheckPage(const MetaTagInput& input)
{
    if (input.RedirectUrlEnabled) {
        Check(input.JavaSelected != input.MetaSelected, "a redirect that is not of exactly one type");
    } else {
        Check(!input.JavaSelected && !input.MetaSelected, "a redirect type with the panel off");
        Check(input.RedirectUrl == DefaultRedirectUrl && input.RedirectSeconds == DefaultRedirectSeconds,
              "redirect texts other than a new window's with the panel off");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool wellFormed = nlohmann::json::accept(text);

    try {
        CheckPage(ReadPage(text));
        Check(wellFormed, "a page read from malformed JSON");
    } catch (const InputError&) {
    }

    try {
        std::set<std::string_view> names;
        const std::vector<SitePage> pages = ReadSite(text);
        Check(wellFormed, "a site read from malformed JSON");
        for (const SitePage& page : pages) {
            CheckPage(page.Input);
            Check(IsPlainFileName(page.Name), "a name that is not a plain file name");
            Check(names.insert(page.Name).second, "a name given twice");
        }
    } catch (const InputError&) {
    }
    return 0;
}
