/*
 * Helpers shared by the codecs. Fail turns a message into an EPictureIOError, and CheckPictureSize
 * rejects dimensions before anything is allocated. AsRGB24 converts through a holder bitmap that
 * the caller owns, and ReadWithCodec lets one reader hand embedded data to another registered
 * codec by IOType.
 */
#include "export/codecs/CodecUtil.h"

#include <cctype>

#include "export/FileTypes.h"
#include "imaging/PixelConvert.h"

namespace vellumor::codec {

void Fail(const std::string& what) { throw EPictureIOError(what); }

void CheckPictureSize(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) Fail("Invalid picture size");
    // The product cannot overflow in 64 bits: each side is at most 0x7FFFFFFF, so width * height
    // stays below 2^62.
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF || width * height > kMaxPixels)
        Fail("Picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large");
}

const TIEBitmap& AsRGB24(const TIEBitmap& picture, TIEBitmap& holder) {
    if (picture.PixelFormat() == ie24RGB) return picture;
    // Copies the bits and palette in their original format and converts the copy, leaving
    // `picture` untouched; the returned reference lives only as long as `holder`.
    holder.Allocate(picture.Width(), picture.Height(), picture.PixelFormat());
    if (picture.BitsSize()) std::memcpy(holder.Bits(), picture.Bits(), picture.BitsSize());
    holder.Palette() = picture.Palette();
    ConvertPixelFormat(holder, ie24RGB);
    return holder;
}

// Stops at the first alpha sample below 255.
bool HasTransparency(const TIEBitmap& picture) {
    const TIEBitmap* alpha = picture.AlphaPlaneIfAny();
    if (!alpha) return false;
    for (int y = 0; y < alpha->Height(); ++y) {
        const std::uint8_t* row = alpha->Scanline(y);
        for (int x = 0; x < alpha->Width(); ++x)
            if (row[x] != 255) return true;
    }
    return false;
}

std::string UpperExtension(const std::string& fileName) {
    std::string ext = ExtractFileExt(fileName);
    if (!ext.empty()) ext.erase(0, 1);
    for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

void ReadWithCodec(int ioType, std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) {
    const TCodec* codec = CodecForIOType(ioType);
    if (!codec || !codec->Read) Fail("No reader for an embedded picture");
    // The nested reader gets the same context, so any Params it sets, such as ImageCount, become
    // the caller's.
    codec->Read(data, out, ctx);
}

}  // namespace vellumor::codec
