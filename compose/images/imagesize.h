// The size in pixels of the image a page's card shows, read from the
// image file's own header: PNG, GIF, JPEG or WebP. Standard C++ only.
#pragma once

#include <optional>
#include <string_view>

struct ImageSize {
    unsigned Width = 0;
    unsigned Height = 0;
    bool operator==(const ImageSize&) const = default;
};

// The size that the file's bytes give, or nothing for bytes that are none
// of those formats or that end before they say it.
std::optional<ImageSize> ImageSizeOf(std::string_view bytes);
