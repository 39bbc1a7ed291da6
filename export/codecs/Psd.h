#pragma once
// Photoshop documents (PSD, and the large-document variant PSB): the reader takes the merged
// picture stored after the layers; the writer stores every layer of a document plus the merged
// picture.
#include <cstdint>
#include <span>
#include <vector>

#include "export/CodecRegistry.h"

namespace vellumor::psd {

bool LooksLikePsd(std::span<const std::uint8_t> head);

// The merged picture: bitmap (inverted to ie1g), gray and duotone (ie8g), indexed (ie8p), RGB and
// CMYK (ie24RGB), in 8 or 16 bits, raw or RLE. Its first extra channel becomes the alpha plane when
// the layer count is negative, which is how the format marks merged transparency.
void ReadPsd(std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx);

// With a document: one PSD layer per layer (position, transparency from its alpha, name,
// visibility) and the merged picture composed as MergeLayers composes it. Without one: the
// picture as a single layer. A name ending in .psb gives the large-document variant.
void WritePsd(const TIEBitmap& picture, TCodecWriteContext& ctx, std::vector<std::uint8_t>& out);

// PackBits as the format uses it for RLE rows.
// Expands exactly `dst.size()` bytes from `src`; false when the data ends first. Bytes a final
// run would put past the end are dropped.
bool UnpackBitsRow(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst);
void PackBitsRow(const std::uint8_t* src, std::size_t n, std::vector<std::uint8_t>& out);

}  // namespace vellumor::psd
