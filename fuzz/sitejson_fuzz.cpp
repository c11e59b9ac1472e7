// Fuzzes metatag-compose's reading of pages and sites with arbitrary text.
// Besides not crashing, every outcome must be one the program can stand
// behind: text that is not JSON is refused, a problem is an InputError and
// nothing else, and what is accepted holds only plain, distinct names and a
// redirect panel that is either off with the window's texts or on with
// exactly one type. Every message is one readable line: valid UTF-8, no
// control character, short whatever the input holds.
#include "compose/sitefile/sitejson.h"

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

// Valid UTF-8 without control characters, and of a length that a person
// reads: quoted keys, names and tokens are cut at 80 characters.
void CheckMessage(std::string_view message)
{
    Check(message.size() < 600, "a message longer than a line");
    for (std::size_t at = 0; at < message.size();) {
        const auto lead = static_cast<unsigned char>(message[at]);
        Check(lead >= 0x20 && lead != 0x7f, "a control character in a message");
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        Check(lead < 0x80 || (lead >= 0xc2 && lead <= 0xf4), "a byte that is not UTF-8 in a message");
        Check(at + length <= message.size(), "a message ending inside a UTF-8 character");
        for (std::size_t i = 1; i < length; ++i)
            Check((static_cast<unsigned char>(message[at + i]) & 0xc0) == 0x80,
                  "a byte that is not UTF-8 in a message");
        at += length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool wellFormed = nlohmann::json::accept(text);

    try {
        CheckPage(ReadPage(text).Input);
        Check(wellFormed, "a page read from malformed JSON");
    } catch (const InputError& error) {
        CheckMessage(error.what());
    }

    try {
        std::set<std::string_view> names;
        const SitePageList pages = ReadSite(text);
        Check(wellFormed, "a site read from malformed JSON");
        for (const SitePage& page : pages) {
            CheckPage(page.Input);
            Check(IsPlainFileName(page.Name), "a name that is not a plain file name");
            Check(names.insert(page.Name).second, "a name given twice");
        }
    } catch (const InputError& error) {
        CheckMessage(error.what());
    }
    return 0;
}
