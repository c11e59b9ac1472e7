// The globs that choose a site's pages by their file: "blog/**",
// "docs/*.html", "**/index.html". Standard C++ only.
#pragma once

#include <string_view>

// Whether a text is a glob of page files: a relative "/"-separated path (no
// part empty, "." or ".."), where "*" in a part stands for any characters
// but "/", and a part "**" for any folders: none or more before another
// part, one or more at the end ("blog/**" is everything below blog/).
// "**" within a part is refused, as is a NUL character.
bool IsFileGlob(std::string_view glob);

// Whether the page file at `path` (as IsPagePath takes it) matches a glob
// that IsFileGlob takes. Characters match as they are, in their case.
bool GlobMatches(std::string_view glob, std::string_view path);
