// PaintBrush pictures (PCX): 1, 2, 4 and 8 bits with a palette, 24 bits in three planes, RLE.
#include "export/CodecRegistry.h"
#include "export/codecs/PcxFormat.h"

namespace vellumor {
namespace {

// Registers PCX in the codec list. Reading and writing go to the shared morecodecs functions, and
// the header check serves as the sniffer.
const bool registered = RegisterCodec({
    .Name = "PCX",
    .IOType = ioPCX,
    .ReadExtensions = {"PCX"},
    .WriteExtensions = {"PCX"},
    .Sniff = [](std::span<const std::uint8_t> head) { return morecodecs::LooksLikePcx(head); },
    .Read =
        [](std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) {
            morecodecs::ReadPcxPicture(data, out, ctx.Progress);
            // The format holds one picture, so the count is set to one after every successful
            // read.
            ctx.Params.ImageCount = 1;
        },
    .Write = [](const TIEBitmap& picture, TCodecWriteContext&,
                std::vector<std::uint8_t>& out) { morecodecs::WritePcxPicture(picture, out); },
    .MultiFrame = false,
    .Lossless = true,
    .AlphaKind = 0,
});

}  // namespace
}  // namespace vellumor
