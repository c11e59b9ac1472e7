// The size of an image from its header, for images that ImageMagick makes in
// each format and its variants, and for files that are none or end early.
#include "compose/images/imagesize.h"
#include "compose/testsupport/testfiles.h"
#include "compose/testsupport/workdir.h"
#include "support/childprocess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct MadeImage {
    const char* File;
    std::vector<std::string> Options; // ImageMagick's, before the file
};

// Odd sizes, wider than high and the other way round, so that a width read
// for a height, or a size off by one, shows.
TEST(ImageSize, IsReadFromEachFormatsHeader)
{
    const fs::path dir = FreshWorkDir();
    const MadeImage images[]{
        {"card.png", {}},
        {"card.gif", {}},
        {"card.jpg", {}},
        {"progressive.jpg", {"-interlace", "JPEG"}},
        {"with-exif-and-a-comment.jpg", {"-set", "comment", std::string(3000, 'c')}},
        {"lossy.webp", {}},
        {"lossless.webp", {"-define", "webp:lossless=true"}},
        {"extended.webp", {"-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel"}},
    };
    for (const ImageSize size : {ImageSize{301, 158}, ImageSize{157, 1201}}) {
        for (const MadeImage& image : images) {
            const fs::path file = dir / (std::to_string(size.Width) + "x" + std::to_string(size.Height) + image.File);
            std::vector<std::string> convert{CONVERT_PROGRAM, "-size",
                                             std::to_string(size.Width) + "x" + std::to_string(size.Height),
                                             "gradient:red-blue"};
            convert.insert(convert.end(), image.Options.begin(), image.Options.end());
            convert.push_back(file.string());
            const ProcessResult made = RunProcess(convert, {});
            ASSERT_EQ(made.ExitStatus, 0) << made.Err;
            const std::optional<ImageSize> read = ImageSizeOf(Contents(file));
            ASSERT_TRUE(read) << file;
            EXPECT_EQ(*read, size) << file << ": " << read->Width << "x" << read->Height;
        }
    }
}

TEST(ImageSize, IsNothingForFilesThatAreNoImageOrEndEarly)
{
    const fs::path dir = FreshWorkDir();
    // Where each format's size ends: a PNG's in its IHDR chunk, a GIF's in
    // its screen descriptor, a WebP's in its first chunk's header, a JPEG's
    // in its frame header (SOF0 here).
    const auto sizeEnd = [](const std::string& file, const std::string& bytes) -> std::size_t {
        if (file == "a.png")
            return 24;
        if (file == "a.gif")
            return 10;
        if (file == "a.webp")
            return 30;
        return bytes.find("\xFF\xC0") + 9;
    };
    for (const std::string file : {"a.png", "a.gif", "a.jpg", "a.webp"}) {
        const fs::path path = dir / file;
        ASSERT_EQ(RunProcess({CONVERT_PROGRAM, "-size", "40x30", "xc:white", path.string()}, {}).ExitStatus, 0);
        const std::string bytes = Contents(path);
        ASSERT_EQ(ImageSizeOf(bytes), (ImageSize{40, 30})) << file;
        // Cut before the size: nothing, never a size read from beyond the
        // end.
        for (std::size_t length = 0; length < sizeEnd(file, bytes); ++length)
            EXPECT_FALSE(ImageSizeOf(bytes.substr(0, length))) << file << " cut to " << length;
        EXPECT_EQ(ImageSizeOf(bytes.substr(0, sizeEnd(file, bytes))), (ImageSize{40, 30})) << file;
    }
    for (const std::string& bytes :
         {std::string(), std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\"/>"),
          std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\0\0\0\0\0", 24), // a width of 0
          std::string("\xFF\xD8\xFF\xD9", 4), std::string("RIFF\0\0\0\0WEBPVP8 ", 16)})
        EXPECT_FALSE(ImageSizeOf(bytes)) << bytes;
}

} // namespace
