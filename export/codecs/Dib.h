#pragma once
// The device-independent bitmap inside BMP files and icon entries.
#include <cstdint>
#include <span>
#include <vector>

#include "export/codecs/CodecUtil.h"

namespace vellumor::codec {

enum : std::uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6 };

struct TDibHeader {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // rows, always positive; see topDown
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t sizeImage = 0;
    std::int32_t ppmX = 0, ppmY = 0;
    std::uint32_t masks[4] = {};  // red, green, blue, alpha (bit fields)
    bool alphaMask = false;       // masks[3] is meaningful
    std::vector<RGB> palette;     // as many entries as the file holds (at most 256)
    std::size_t end = 0;          // offset after header, masks and palette
};

// Reads the header at `at`. `paletteLimit` is the offset the palette must end before (the pixel
// offset of a BMP file, or the buffer size). Throws on anything a sane file never holds.
TDibHeader ReadDibHeader(std::span<const std::uint8_t> data, std::size_t at, std::size_t paletteLimit);

// Decodes the pixel data that starts at data[offset]. Formats: 1-bit with a black and white
// palette as ie1g; other palettes as ie8p; 16, 24 and 32 bits as ie24RGB, with an alpha plane
// from bit fields that carry alpha, or from the fourth byte of 32-bit rows when
// `alphaIn32BitRows` is set (icons). RLE pixels that the stream skips become transparent.
void DecodeDibPixels(const TDibHeader& header, std::span<const std::uint8_t> data, std::size_t offset,
                     TIEBitmap& out, bool alphaIn32BitRows, TProgress& progress);

// Bytes of one stored row.
inline std::int64_t DibRowBytes(std::int64_t width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

}  // namespace vellumor::codec
