#include "compose/images/imagesize.h"

#include <cstdint>

namespace {

std::uint32_t Byte(std::string_view bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}

std::uint32_t BigEndian16(std::string_view bytes, std::size_t at)
{
    return Byte(bytes, at) << 8 | Byte(bytes, at + 1);
}

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at)
{
    return BigEndian16(bytes, at) << 16 | BigEndian16(bytes, at + 2);
}

std::uint32_t LittleEndian16(std::string_view bytes, std::size_t at)
{
    return Byte(bytes, at) | Byte(bytes, at + 1) << 8;
}

std::uint32_t LittleEndian24(std::string_view bytes, std::size_t at)
{
    return LittleEndian16(bytes, at) | Byte(bytes, at + 2) << 16;
}

std::optional<ImageSize> Sized(std::uint32_t width, std::uint32_t height)
{
    if (width == 0 || height == 0)
        return std::nullopt;
    return ImageSize{width, height};
}

// PNG (ISO/IEC 15948): the signature, then the IHDR chunk, whose data start
// with the width and the height.
std::optional<ImageSize> Png(std::string_view bytes)
{
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR")
        return std::nullopt;
    return Sized(BigEndian32(bytes, 16), BigEndian32(bytes, 20));
}

// GIF (87a and 89a): the logical screen's width and height after the
// signature.
std::optional<ImageSize> Gif(std::string_view bytes)
{
    if (bytes.size() < 10)
        return std::nullopt;
    return Sized(LittleEndian16(bytes, 6), LittleEndian16(bytes, 8));
}

// JPEG (ITU T.81): markers, each but the few standalone ones followed by
// its segment's length, up to the frame header (SOF0 to SOF15 but DHT, JPG
// and DAC), which gives the height and then the width.
std::optional<ImageSize> Jpeg(std::string_view bytes)
{
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (Byte(bytes, at) != 0xFF)
            return std::nullopt;
        const std::uint32_t marker = Byte(bytes, at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no segment
            at += 2;
            continue;
        }
        const std::uint32_t length = BigEndian16(bytes, at + 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > bytes.size())
                return std::nullopt;
            return Sized(BigEndian16(bytes, at + 7), BigEndian16(bytes, at + 5));
        }
        if (length < 2 || marker == 0xD9 || marker == 0xDA) // an end, or the scan, before any frame
            return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

// WebP (RFC 9649): a RIFF file whose first chunk is a lossy frame
// (VP8: a key frame's 14-bit width and height), a lossless one (VP8L: the
// width and height less one, 14 bits each) or the extended header (VP8X:
// the canvas's width and height less one, 24 bits each).
std::optional<ImageSize> WebP(std::string_view bytes)
{
    if (bytes.size() < 30)
        return std::nullopt;
    const std::string_view chunk = bytes.substr(12, 4);
    if (chunk == "VP8 ") {
        if (bytes.substr(23, 3) != "\x9D\x01\x2A")
            return std::nullopt;
        return Sized(LittleEndian16(bytes, 26) & 0x3FFF, LittleEndian16(bytes, 28) & 0x3FFF);
    }
    if (chunk == "VP8L") {
        if (Byte(bytes, 20) != 0x2F)
            return std::nullopt;
        const std::uint32_t bits = LittleEndian16(bytes, 21) | LittleEndian16(bytes, 23) << 16;
        return Sized((bits & 0x3FFF) + 1, (bits >> 14 & 0x3FFF) + 1);
    }
    if (chunk == "VP8X")
        return Sized(LittleEndian24(bytes, 24) + 1, LittleEndian24(bytes, 27) + 1);
    return std::nullopt;
}

} // namespace

std::optional<ImageSize> ImageSizeOf(std::string_view bytes)
{
    if (bytes.substr(0, 8) == "\x89PNG\r\n\x1A\n")
        return Png(bytes);
    if (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a")
        return Gif(bytes);
    if (bytes.substr(0, 3) == "\xFF\xD8\xFF")
        return Jpeg(bytes);
    if (bytes.substr(0, 4) == "RIFF" && bytes.size() >= 12 && bytes.substr(8, 4) == "WEBP")
        return WebP(bytes);
    return std::nullopt;
}
