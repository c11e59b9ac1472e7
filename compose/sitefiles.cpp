#include "compose/sitefiles.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Describe(const fs::path& path)
{
    return Quoted(path.string());
}

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct TemporaryFile {
    std::unique_ptr<std::FILE, CloseFile> file;
    fs::path path;
};

// A new file in the same folder, created exclusively so that two runs never
// share one; its name starts with "." and ends with ".tmp".
TemporaryFile CreateTemporaryBeside(const fs::path& path)
{
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 1;; ++attempt) {
        std::array<char, 16> suffix{};
        const auto end = std::to_chars(suffix.data(), suffix.data() + suffix.size(), random(), 16).ptr;
        fs::path temporary = path;
        temporary.replace_filename("." + path.filename().string() + "." + std::string(suffix.data(), end) + ".tmp");
        // "x": fail rather than open a file that is already there.
        if (std::FILE* file = std::fopen(temporary.c_str(), "wbx"))
            return {std::unique_ptr<std::FILE, CloseFile>(file), std::move(temporary)};
        if (errno != EEXIST || attempt == 100)
            throw std::system_error(errno, std::generic_category(), "cannot create a file beside " + Describe(path));
    }
}

} // namespace

fs::path HeadFilePath(const fs::path& dir, std::string_view name)
{
    return dir / (std::string(name) + ".head.html");
}

void CheckSiteFiles(const fs::path& dir, const std::vector<SitePage>& pages, bool overwrite)
{
    std::error_code error;
    const fs::file_status dirStatus = fs::status(dir, error);
    if (dirStatus.type() == fs::file_type::none)
        throw InputError("cannot look into " + Describe(dir) + ": " + error.message());
    if (!fs::exists(dirStatus))
        return;
    if (!fs::is_directory(dirStatus))
        throw InputError(Describe(dir) + " is not a folder");

    for (std::size_t index = 0; index < pages.size(); ++index) {
        const fs::path file = HeadFilePath(dir, pages[index].Name);
        const fs::file_status status = fs::symlink_status(file, error);
        const std::string label = PageLabel(index + 1, pages[index].Name);
        if (status.type() == fs::file_type::none)
            throw InputError(label + ": cannot look for " + Describe(file) + ": " + error.message());
        if (fs::is_directory(status))
            throw InputError(label + ": " + Describe(file) + " is a folder");
        if (fs::exists(status) && !overwrite)
            throw InputError(label + ": " + Describe(file) + " exists; --force overwrites it");
    }
}

void WriteFileWhole(const fs::path& path, std::string_view bytes)
{
    TemporaryFile temporary = CreateTemporaryBeside(path);
    const auto discard = [&temporary] {
        std::error_code ignored;
        fs::remove(temporary.path, ignored);
    };

    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), temporary.file.get()) == bytes.size();
    const int writeError = errno;
    // fclose flushes what is still buffered; its failure loses data too.
    const bool closed = std::fclose(temporary.file.release()) == 0;
    if (!written || !closed) {
        const int cause = written ? errno : writeError;
        discard();
        throw std::system_error(cause, std::generic_category(), "cannot write " + Describe(path));
    }

    std::error_code error;
    fs::rename(temporary.path, path, error);
    if (error) {
        discard();
        throw std::system_error(error, "cannot write " + Describe(path));
    }
}
