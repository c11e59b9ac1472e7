#include "compose/sitefiles.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

std::string Describe(const fs::path& path)
{
    return Quoted(path.string());
}

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A new folder inside `dir`, hidden, whose name no other folder has.
fs::path CreateStagingFolder(const fs::path& dir)
{
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 1;; ++attempt) {
        std::array<char, 16> suffix{};
        const auto end = std::to_chars(suffix.data(), suffix.data() + suffix.size(), random(), 16).ptr;
        fs::path staging = dir / (".metatag-compose-" + std::string(suffix.data(), end));
        // create_directory is false, without an error, for a folder that is there.
        if (fs::create_directory(staging))
            return staging;
        if (attempt == 100)
            throw std::system_error(std::make_error_code(std::errc::file_exists),
                                    "cannot create a staging folder in " + Describe(dir));
    }
}

} // namespace

fs::path HeadFileName(std::string_view name)
{
    return std::string(name) + ".head.html";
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

    // One listing of the folder rather than a look-up per page: a site's
    // folder is often empty, or holds the files of the run before.
    std::unordered_map<std::string, bool> isFolderByName;
    try {
        for (const fs::directory_entry& entry : fs::directory_iterator(dir))
            isFolderByName.emplace(entry.path().filename().string(), entry.is_directory());
    } catch (const fs::filesystem_error& failure) {
        throw InputError("cannot look into " + Describe(dir) + ": " + failure.code().message());
    }

    for (std::size_t index = 0; index < pages.size(); ++index) {
        const fs::path fileName = HeadFileName(pages[index].Name);
        const auto found = isFolderByName.find(fileName.string());
        if (found == isFolderByName.end())
            continue;
        const std::string file = PageLabel(index + 1, pages[index].Name) + ": " + Describe(dir / fileName);
        if (found->second)
            throw InputError(file + " is a folder");
        if (!overwrite)
            throw InputError(file + " exists; --force overwrites it");
    }
}

WholeFileWriter::WholeFileWriter(const fs::path& dir)
    : m_dir(dir)
{
    fs::create_directories(m_dir);
    m_staging = CreateStagingFolder(m_dir);
}

WholeFileWriter::~WholeFileWriter()
{
    std::error_code ignored;
    fs::remove_all(m_staging, ignored);
}

void WholeFileWriter::write(const fs::path& fileName, std::string_view bytes)
{
    const fs::path staged = m_staging / fileName;
    const fs::path path = m_dir / fileName;
    const auto fail = [&](std::error_code error) {
        std::error_code ignored;
        fs::remove(staged, ignored);
        throw std::system_error(error, "cannot write " + Describe(path));
    };

    std::unique_ptr<std::FILE, CloseFile> file(std::fopen(staged.c_str(), "wb"));
    if (!file)
        fail(std::error_code(errno, std::generic_category()));
    // The bytes go to the file in one write, without a copy into a buffer.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed)
        fail(std::error_code(written ? errno : writeError, std::generic_category()));

    std::error_code error;
    fs::rename(staged, path, error);
    if (error)
        fail(error);
}
