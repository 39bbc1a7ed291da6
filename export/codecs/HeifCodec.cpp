// HEIF and AVIF pictures through libheif (reading only). FrameIndex picks among the top-level
// pictures (0 = the primary one); PreferEmbeddedPreview takes a stored thumbnail when it is at
// least PreviewMinWidth x PreviewMinHeight.
#include <libheif/heif.h>

#include <cstring>
#include <memory>

#include "export/CodecRegistry.h"
#include "export/codecs/CodecUtil.h"

namespace vellumor {
namespace {

using namespace codec;

[[noreturn]] void Bad(const std::string& why) { Fail("HEIF: " + why); }

void Check(const heif_error& e) {
    if (e.code != heif_error_Ok) Bad(e.message ? e.message : "decoding failed");
}

struct TContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct THandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct TImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct TOptionsDeleter {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
using THandlePtr = std::unique_ptr<heif_image_handle, THandleDeleter>;

// A cheap test comes first: the ISO base media format puts the box type "ftyp" at byte 4, so any
// other head is turned away without calling libheif. The library then sees at most 1 MiB (1 << 20)
// of the head, and both a certain and a possible match count as HEIF.
bool LooksLikeHeif(std::span<const std::uint8_t> head) {
    if (head.size() < 12 || std::memcmp(head.data() + 4, "ftyp", 4) != 0) return false;
    const heif_filetype_result r = heif_check_filetype(head.data(), int(std::min<std::size_t>(head.size(), 1 << 20)));
    return r == heif_filetype_yes_supported || r == heif_filetype_maybe;
}

// The top-level pictures, the primary one first.
std::vector<heif_item_id> PictureIds(heif_context* ctx) {
    // A negative count from the library is treated as zero. That leaves an empty list, which
    // ReadHeif reports as a file with no picture.
    const int n = heif_context_get_number_of_top_level_images(ctx);
    std::vector<heif_item_id> ids(std::size_t(std::max(n, 0)));
    if (n > 0) heif_context_get_list_of_top_level_image_IDs(ctx, ids.data(), n);
    heif_item_id primary = 0;
    // The primary is erased from wherever it sits and put in front, so FrameIndex 0 picks it. For
    // example, {7, 3, 9} with primary 3 becomes {3, 7, 9}. If no primary can be found, the
    // library's order stands.
    if (heif_context_get_primary_image_ID(ctx, &primary).code == heif_error_Ok) {
        std::erase(ids, primary);
        ids.insert(ids.begin(), primary);
    }
    return ids;
}

// A thumbnail of the picture large enough to stand for it, or null.
THandlePtr LargeThumbnail(heif_image_handle* picture, const TIOParams& params) {
    const int n = heif_image_handle_get_number_of_thumbnails(picture);
    if (n <= 0) return nullptr;
    std::vector<heif_item_id> ids(static_cast<std::size_t>(n));
    heif_image_handle_get_list_of_thumbnail_IDs(picture, ids.data(), n);
    // Thumbnails are tried in the library's order, and the first that meets both minimums wins.
    // One that fails to load is skipped.
    for (heif_item_id id : ids) {
        heif_image_handle* t = nullptr;
        if (heif_image_handle_get_thumbnail(picture, id, &t).code != heif_error_Ok) continue;
        // The handle is owned at once, so a thumbnail that is too small is released when the loop
        // moves on.
        THandlePtr thumb(t);
        if (heif_image_handle_get_width(t) >= params.PreviewMinWidth &&
            heif_image_handle_get_height(t) >= params.PreviewMinHeight)
            return thumb;
    }
    return nullptr;
}

void ReadHeif(std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) {
    std::unique_ptr<heif_context, TContextDeleter> context(heif_context_alloc());
    if (!context) Bad("decoder unavailable");
    // The context reads the caller's buffer in place, so data must stay alive until context is
    // destroyed at the end of this function.
    Check(heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(), nullptr));
    const std::vector<heif_item_id> ids = PictureIds(context.get());
    if (ids.empty()) Bad("no picture in the file");
    const int index = ctx.Params.FrameIndex;
    // FrameIndex counts in PictureIds order, so 0 is the primary picture. Negative values and
    // values past the last picture both fail here.
    if (index < 0 || index >= int(ids.size())) Bad("picture " + std::to_string(index) + " does not exist");

    heif_image_handle* h = nullptr;
    Check(heif_context_get_image_handle(context.get(), ids[std::size_t(index)], &h));
    THandlePtr handle(h);
    // A large enough thumbnail replaces the handle, and the move releases the full picture's
    // handle.
    if (ctx.Params.PreferEmbeddedPreview)
        if (THandlePtr thumb = LargeThumbnail(handle.get(), ctx.Params)) handle = std::move(thumb);
    // The size from the header is checked before decoding, so an oversized picture is rejected
    // before any pixels are decoded. The decoded plane's size is checked again afterwards.
    CheckPictureSize(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));

    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    std::unique_ptr<heif_decoding_options, TOptionsDeleter> options(heif_decoding_options_alloc());
    heif_image* img = nullptr;
    // libheif returns a single interleaved plane with three bytes per pixel, or four when the
    // picture has alpha.
    Check(heif_decode_image(handle.get(), &img, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get()));
    std::unique_ptr<heif_image, TImageDeleter> image(img);
    const int w = heif_image_get_width(img, heif_channel_interleaved);
    const int height = heif_image_get_height(img, heif_channel_interleaved);
    CheckPictureSize(w, height);
    int stride = 0;
    const std::uint8_t* pixels = heif_image_get_plane_readonly(img, heif_channel_interleaved, &stride);
    // Every row of the plane must hold w pixels of step bytes, or the copy below would read past
    // it.
    if (!pixels || stride < w * (alpha ? 4 : 3)) Bad("decoded picture unusable");

    out.Allocate(w, height, ie24RGB);
    TIEBitmap* plane = alpha ? &out.AlphaPlane() : nullptr;
    const int step = alpha ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = pixels + std::size_t(y) * stride;
        std::uint8_t* dst = out.Scanline(y);
        std::uint8_t* a = plane ? plane->Scanline(y) : nullptr;
        for (int x = 0; x < w; ++x) {
            // Decoded bytes come as R, G, B (then A), but the bitmap's scanline holds blue first,
            // so the first and third bytes are swapped. Alpha, the fourth byte, goes to a separate
            // 8-bit plane.
            dst[3 * x] = src[step * x + 2];
            dst[3 * x + 1] = src[step * x + 1];
            dst[3 * x + 2] = src[step * x];
            if (a) a[x] = src[4 * x + 3];
        }
    }
    if (plane) plane->RecheckAllOpaque();
    // The count covers top-level pictures only, so thumbnails are not counted.
    ctx.Params.ImageCount = int(ids.size());
}

// Registered at static initialisation. There is no Write function, so HEIF is read only.
const bool registered = RegisterCodec({
    .Name = "HEIF",
    .IOType = ioHEIF,
    .ReadExtensions = {"HEIC", "HEIF", "HEICS", "AVCS", "HEIFS", "AVIF"},
    .WriteExtensions = {},
    .Sniff = LooksLikeHeif,
    .Read = ReadHeif,
    .Write = {},
    .MultiFrame = true,
    .Lossless = false,
    .AlphaKind = 1,
});

}  // namespace
}  // namespace vellumor
