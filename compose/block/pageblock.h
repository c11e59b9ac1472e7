// The block that apply puts into a page file of a site: its head block, with
// the card image's size read from the image's file below the site's folder
// where the page gives none. apply and check compose with it, and extract
// sees with it that a site file it wrote would leave every page as it is.
// Standard C++ only; texts are UTF-8.
#pragma once

#include "compose/block/headblock.h"
#include "compose/images/imagesize.h"
#include "compose/sitefile/socialkeys.h"
#include "composer/metatags.h"

#include "compose/html/headmerge.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

// Which kind of managed element (ManagedKind) each key of a page writes,
// in the order of the keys' reference: "redirect" writes the refresh or
// the redirect script, "imageAlt" og:image:alt and twitter:image:alt,
// "socialTitle" and "socialDescription" og:title and og:description (which
// the title and description write without them), and the structured
// data's keys the JSON-LD script.
struct KeyKind {
    std::string_view Key;
    std::string_view Kind;
};
std::span<const KeyKind> KeyKinds();

// The kinds that a site managing only those keys manages; every kind
// (empty) for none.
ManagedKinds KindsManagedBy(const std::set<std::string>* keys);

class PageBlocks {
public:
    explicit PageBlocks(std::filesystem::path root);

    // The page's block (ComposeBlock). An image of the site's (its
    // ImageFile known) without a width or height takes both from its file,
    // read once however many pages name it; one that is not there to read
    // is a warning.
    ComposedBlock compose(const MetaTagInput& input, SocialTags tags, WindowValues values);

private:
    struct Known {
        std::optional<ImageSize> Size;
        bool Missing = false;
    };
    std::filesystem::path m_root;
    std::map<std::string, Known> m_sizes;
};
