#include "compose/block/pageblock.h"

#include "compose/files/pagefolder.h"
#include "compose/messages/quoting.h"

#include <system_error>
#include <utility>
#include <vector>

namespace {

using namespace std::string_view_literals;

constexpr KeyKind KeyKindTable[]{
    {"title"sv, "title"sv},
    {"description"sv, "description"sv},
    {"keywords"sv, "keywords"sv},
    {"revisit"sv, "revisit-after"sv},
    {"robots"sv, "robots"sv},
    {"classification"sv, "classification"sv},
    {"rating"sv, "rating"sv},
    {"author"sv, "author"sv},
    {"replyTo"sv, "reply-to"sv},
    {"copyright"sv, "copyright"sv},
    {"redirect"sv, "refresh"sv},
    {"redirect"sv, "redirect script"sv},
    {"url"sv, "og:url"sv},
    {"canonical"sv, "canonical"sv},
    {"image"sv, "og:image"sv},
    {"imageAlt"sv, "og:image:alt"sv},
    {"imageAlt"sv, "twitter:image:alt"sv},
    {"imageWidth"sv, "og:image:width"sv},
    {"imageHeight"sv, "og:image:height"sv},
    {"type"sv, "og:type"sv},
    {"siteName"sv, "og:site_name"sv},
    {"locale"sv, "og:locale"sv},
    {"twitter"sv, "twitter:site"sv},
    {"twitterCard"sv, "twitter:card"sv},
    {"socialTitle"sv, "og:title"sv},
    {"socialDescription"sv, "og:description"sv},
    {"published"sv, "json-ld"sv},
    {"modified"sv, "json-ld"sv},
    {"organization"sv, "json-ld"sv},
    {"logo"sv, "json-ld"sv},
    {"jsonLd"sv, "json-ld"sv},
    {"lang"sv, "json-ld"sv},
    {"translations"sv, "alternate"sv},
    {"translations"sv, "og:locale:alternate"sv},
};

} // namespace

std::span<const KeyKind> KeyKinds()
{
    return KeyKindTable;
}

ManagedKinds KindsManagedBy(const std::set<std::string>* keys)
{
    ManagedKinds kinds;
    if (keys)
        for (const KeyKind& keyKind : KeyKindTable)
            if (keys->contains(std::string(keyKind.Key)))
                kinds.push_back(keyKind.Kind);
    return kinds;
}

PageBlocks::PageBlocks(std::filesystem::path root)
    : m_root(std::move(root))
{
}

ComposedBlock PageBlocks::compose(const MetaTagInput& input, SocialTags tags, WindowValues values)
{
    std::vector<std::string> imageWarnings;
    if (tags.Image && tags.ImageFile && !tags.ImageWidth && !tags.ImageHeight) {
        auto known = m_sizes.find(*tags.ImageFile);
        if (known == m_sizes.end()) {
            Known read;
            try {
                read.Size = ImageSizeOf(ReadFileBelow(m_root, *tags.ImageFile));
            } catch (const std::system_error&) {
                read.Missing = true;
            }
            known = m_sizes.emplace(*tags.ImageFile, read).first;
        }
        if (known->second.Missing) {
            imageWarnings.push_back("\"image\" names " + QuotedPath((m_root / *tags.ImageFile).string())
                                    + ", which is not there to read");
        } else if (known->second.Size) {
            tags.ImageWidth = std::to_string(known->second.Size->Width);
            tags.ImageHeight = std::to_string(known->second.Size->Height);
        }
    }
    ComposedBlock block = ComposeBlock(input, tags, values);
    block.Warnings.insert(block.Warnings.end(), imageWarnings.begin(), imageWarnings.end());
    return block;
}
