// The head block files that the blocks into a folder go to, one
// DIR/<name>.head.html per page, checked before any is written (SiteWriter
// writes them, all or none).
#pragma once

#include "compose/sitefile/sitejson.h"

#include <filesystem>
#include <string_view>

// The name of the file that holds a page's head block.
std::filesystem::path HeadFileName(std::string_view name);

// Throws std::runtime_error when DIR cannot be a site's folder: an empty name, a
// symbolic link to nothing, a file that is not a folder. Whether DIR exists.
bool CheckOutDir(const std::filesystem::path& dir);

// Throws InputError, naming the page, when a page's file cannot be written:
// its name is longer than the folder's file system takes, or a file of that
// name exists and `overwrite` is off, or a folder is in the way. Only the
// pages' own names are looked up in DIR. DIR itself must be a folder if it
// exists; a missing DIR is not created here.
void CheckSiteFiles(const std::filesystem::path& dir, const SitePageList& pages, bool overwrite);
