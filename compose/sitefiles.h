// A site's head blocks as files: one DIR/<name>.head.html per page, none
// written before all are known to be writable, each written whole or not
// at all.
#pragma once

#include "compose/pagereader.h"

#include <filesystem>
#include <string_view>
#include <vector>

// The name of the file that holds a page's head block.
std::filesystem::path HeadFileName(std::string_view name);

// Throws InputError, naming the page, when a page's file is in the way: it
// exists and `overwrite` is off, or it is a folder. DIR itself must be a
// folder if it exists; a missing DIR is created when the files are written.
void CheckSiteFiles(const std::filesystem::path& dir, const std::vector<SitePage>& pages, bool overwrite);

// Writes files into one folder, each whole or not at all. A file is written
// first into a hidden staging folder of this writer's own inside the folder,
// then renamed into place, replacing any file of that name: a reader sees
// the old file or the whole new one, never part of it. The staging folder,
// with anything left in it, goes with the writer.
class WholeFileWriter {
public:
    // Creates the folder if need be, and the staging folder in it. Throws
    // std::system_error when it cannot.
    explicit WholeFileWriter(const std::filesystem::path& dir);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Throws std::system_error when the file cannot be written whole; what
    // was in its place stays.
    void write(const std::filesystem::path& fileName, std::string_view bytes);

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_staging;
};
