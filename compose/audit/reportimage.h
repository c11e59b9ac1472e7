// The report's card picture: the file of the site that a page's og:image
// names, embedded in the report as a data: URL, so that the report fetches
// nothing.
#pragma once

#include "compose/audit/cardimage.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A file of the site as a data: URL, e.g. "data:image/png;base64,iVBO...";
// nothing when it is no image a browser shows by its name (PNG, JPEG, GIF,
// WebP, SVG), cannot be read below ROOT, or is larger than `largest`.
std::optional<std::string> ImageDataUrl(const std::filesystem::path& root, const std::string& file,
                                        std::size_t largest);

// RFC 4648's Base64, padded.
std::string Base64(std::string_view bytes);
