// Camera raw files through LibRaw (reading only). With PreferEmbeddedPreview the camera's own
// preview is taken when it is at least PreviewMinWidth x PreviewMinHeight; otherwise the sensor
// data is developed. RawDecodeFlag goes to the decoder negated, as its half-size switch.
// MatchRawToPreview is accepted and has no effect.
#include <libraw/libraw.h>

#include <cstring>
#include <memory>

#include "export/CodecRegistry.h"
#include "export/codecs/CodecUtil.h"

namespace vellumor {
namespace {

using namespace codec;

[[noreturn]] void Bad(const std::string& why) { Fail("Camera raw: " + why); }

void Check(int rc) {
    if (rc != LIBRAW_SUCCESS) Bad(libraw_strerror(rc));
}

struct TProcessedDeleter {
    void operator()(libraw_processed_image_t* p) const { LibRaw::dcraw_clear_mem(p); }
};
using TProcessedPtr = std::unique_ptr<libraw_processed_image_t, TProcessedDeleter>;

// An 8-bit RGB or gray bitmap from LibRaw into the picture.
void StoreBitmap(const libraw_processed_image_t& img, TIEBitmap& out) {
    if (img.type != LIBRAW_IMAGE_BITMAP || img.bits != 8 || (img.colors != 3 && img.colors != 1))
        Bad("unsupported decoded layout");
    CheckPictureSize(img.width, img.height);
    const std::size_t rowBytes = std::size_t(img.width) * img.colors;
    if (img.data_size < rowBytes * img.height) Bad("decoded picture incomplete");
    out.Allocate(img.width, img.height, img.colors == 3 ? ie24RGB : ie8g);
    for (int y = 0; y < int(img.height); ++y) {
        const unsigned char* src = img.data + std::size_t(y) * rowBytes;
        std::uint8_t* dst = out.Scanline(y);
        if (img.colors == 1) {
            std::memcpy(dst, src, rowBytes);
        } else {
            for (int x = 0; x < int(img.width); ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        }
    }
}

// The embedded preview when there is one of at least the asked size.
bool ReadPreview(LibRaw& raw, TIEBitmap& out, TCodecReadContext& ctx) {
    if (raw.unpack_thumb() != LIBRAW_SUCCESS) return false;
    int rc = 0;
    TProcessedPtr thumb(raw.dcraw_make_mem_thumb(&rc));
    if (!thumb || rc != LIBRAW_SUCCESS) return false;
    TIEBitmap preview;
    try {
        if (thumb->type == LIBRAW_IMAGE_JPEG) {
            TIOParams params;
            TCodecReadContext jpegCtx{params, {}, {}};
            ReadWithCodec(ioJPEG, std::span<const std::uint8_t>(thumb->data, thumb->data_size), preview, jpegCtx);
        } else {
            StoreBitmap(*thumb, preview);
        }
    } catch (const EVellumorError&) {
        return false;  // an unreadable preview leaves the sensor data
    }
    if (preview.Width() < ctx.Params.PreviewMinWidth || preview.Height() < ctx.Params.PreviewMinHeight) return false;
    out = std::move(preview);
    return true;
}

void ReadRaw(std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) {
    if (ctx.Params.FrameIndex != 0) Bad("picture " + std::to_string(ctx.Params.FrameIndex) + " does not exist");
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    raw->imgdata.params.half_size = ctx.Params.RawDecodeFlag ? 0 : 1;
    raw->imgdata.params.use_camera_wb = 1;
    raw->imgdata.params.output_bps = 8;
    Check(raw->open_buffer(const_cast<std::uint8_t*>(data.data()), data.size()));
    const auto& sizes = raw->imgdata.sizes;
    CheckPictureSize(sizes.raw_width, sizes.raw_height);
    CheckPictureSize(sizes.width, sizes.height);

    if (!(ctx.Params.PreferEmbeddedPreview && ReadPreview(*raw, out, ctx))) {
        Check(raw->unpack());
        Check(raw->dcraw_process());
        int rc = 0;
        TProcessedPtr image(raw->dcraw_make_mem_image(&rc));
        if (!image) Bad(libraw_strerror(rc));
        StoreBitmap(*image, out);
    }
    ctx.Params.ImageCount = 1;
}

bool At(std::span<const std::uint8_t> head, std::size_t offset, const char* magic, std::size_t n) {
    return head.size() >= offset + n && std::memcmp(head.data() + offset, magic, n) == 0;
}

// Only the raw layouts with a signature of their own; the TIFF-based ones are known by extension.
bool LooksLikeRaw(std::span<const std::uint8_t> head) {
    return At(head, 0, "FUJIFILMCCD-RAW", 15) || At(head, 0, "IIRO", 4) || At(head, 0, "IIRS", 4) ||
           At(head, 0, "MMOR", 4) || At(head, 0, "IIU\0", 4) || At(head, 6, "HEAPCCDR", 8) ||
           At(head, 0, "FOVb", 4) || At(head, 0, "\0MRM", 4) || At(head, 4, "ftypcrx ", 8);
}

const bool registered = RegisterCodec({
    .Name = "Camera raw",
    .IOType = ioRAW,
    .ReadExtensions = {"CRW", "CR2", "CR3", "DNG", "NEF", "RAW", "RAF", "X3F", "ORF", "SRF", "MRW", "DCR",
                       "BAY", "PEF", "SR2", "ARW", "KDC", "MEF", "3FR", "K25", "ERF", "CAM", "CS1", "DC2",
                       "DCS", "FFF", "MDC", "MOS", "NRW", "PTX", "PXN", "RDC", "RW2", "RWL", "IIQ", "SRW"},
    .WriteExtensions = {},
    .Sniff = LooksLikeRaw,
    .Read = ReadRaw,
    .Write = {},
    .MultiFrame = false,
    .Lossless = false,
    .AlphaKind = 0,
});

}  // namespace
}  // namespace vellumor
