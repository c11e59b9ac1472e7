// A site's head blocks as files: one DIR/<name>.head.html per page, none
// written before all are known to be writable, each written whole or not
// at all.
#pragma once

#include "compose/pagereader.h"

#include <filesystem>
#include <string_view>
#include <vector>

// The file that holds a page's head block.
std::filesystem::path HeadFilePath(const std::filesystem::path& dir, std::string_view name);

// Throws InputError, naming the page, when a page's file is in the way: it
// exists and `overwrite` is off, or it is a folder. DIR itself must be a
// folder if it exists; a missing DIR is created when the files are written.
void CheckSiteFiles(const std::filesystem::path& dir, const std::vector<SitePage>& pages, bool overwrite);

// Writes the bytes into a new file beside `path`, then renames it to `path`,
// replacing any file there: a reader sees the old file or the whole new one,
// never part of it. Throws std::system_error when the file cannot be
// written; the new file is then removed.
void WriteFileWhole(const std::filesystem::path& path, std::string_view bytes);
