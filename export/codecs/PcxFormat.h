#pragma once
// The PaintBrush picture format, shared by the single-picture PCX codec and the multi-page DCX
// codec (a DCX file is a table of offsets to PCX pictures).
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "imaging/TIEBitmap.h"

namespace vellumor::morecodecs {

// Header fields that tell a PCX picture apart from other data.
bool LooksLikePcx(std::span<const std::uint8_t> head);

// Decodes one PCX picture occupying `data` (a 256-colour palette is looked for at its end).
// 1 bit, 1 plane -> ie1g; 8 bits with a gray ramp palette or none -> ie8g; other palette pictures
// (2 and 4 bits, 1 bit in 2 to 4 planes, 8 bits) -> ie8p; 8 bits in 3 planes -> ie24RGB, in 4
// planes -> ie24RGB with an alpha plane. Throws EPictureIOError on anything it cannot read.
// `progress` (may be empty) hears the percentage of rows done.
void ReadPcxPicture(std::span<const std::uint8_t> data, TIEBitmap& out,
                    const std::function<void(int)>& progress = {});

// Appends one RLE-compressed PCX picture: ie1g as 1 bit, ie8p as 4 bits (1 bit in 4 planes) when
// only the first 16 palette entries are used and as 8 bits otherwise, ie8g as 8 bits with a gray
// palette, everything else as 24 bits in three planes. The alpha plane is not stored.
void WritePcxPicture(const TIEBitmap& picture, std::vector<std::uint8_t>& out);

}  // namespace vellumor::morecodecs
