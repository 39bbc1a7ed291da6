// PostScript Level 2 (PS, or EPS with its bounding box) and PDF, written with cairo: one page the
// size of the picture holding the picture itself, losslessly compressed (or as JPEG data when
// PS_Compression asks for it). Write-only types.
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "export/CodecRegistry.h"
#include "export/codecs/CodecUtil.h"

namespace vellumor {
namespace {

using namespace codec;

enum class TDocumentKind { PostScript, Eps, Pdf };

// PostScript and EPS share the PostScript prefix.
[[noreturn]] void Bad(TDocumentKind kind, const std::string& why) {
    Fail(std::string(kind == TDocumentKind::Pdf ? "PDF: " : "PostScript: ") + why);
}

// These deleters let unique_ptr release the cairo objects on every exit, including an early exit
// through Bad.
struct TSurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct TContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using TSurfacePtr = std::unique_ptr<cairo_surface_t, TSurfaceDeleter>;
using TContextPtr = std::unique_ptr<cairo_t, TContextDeleter>;

// cairo's stream write callback. closure is the byte vector given at surface creation; each chunk
// is appended and success reported.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// The picture as a cairo image: 32-bit words 0xFFRRGGBB in native byte order.
TSurfacePtr ImageSurface(const TIEBitmap& rgb, TDocumentKind kind) {
    const int w = rgb.Width(), h = rgb.Height();
    // RGB24 ignores the top byte of each word, which is still set to 0xFF below.
    TSurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) Bad(kind, "out of memory");
    // Direct writes to the pixel data sit between flush and mark_dirty so that cairo sees them.
    cairo_surface_flush(image.get());
    unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    // Rows are addressed by the surface stride, which can exceed 4*w.
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = rgb.Scanline(y);
        auto* dst = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        // Source pixels are stored blue, green, red, so src[3x+2] is red and moves to bits 16-23.
        for (int x = 0; x < w; ++x)
            dst[x] = 0xFF000000u | (std::uint32_t(src[3 * x + 2]) << 16) | (std::uint32_t(src[3 * x + 1]) << 8) |
                     src[3 * x];
    }
    cairo_surface_mark_dirty(image.get());
    return image;
}

// JPEG data for the picture from the registered JPEG writer, handed to cairo to embed as it is.
void AttachJpeg(cairo_surface_t* image, const TIEBitmap& picture, const TCodecWriteContext& ctx) {
    const TCodec* jpeg = CodecForIOType(ioJPEG);
    // With no JPEG writer registered, the image stays lossless.
    if (!jpeg || !jpeg->Write) return;
    std::vector<std::uint8_t> bytes;
    // The JPEG writer gets the caller's Params.
    TCodecWriteContext jpegCtx{ctx.Params, nullptr, {}};
    jpeg->Write(picture, jpegCtx, bytes);
    // cairo keeps this copy and releases it through std::free once done with it; it is freed here
    // only when attaching fails.
    auto* copy = static_cast<unsigned char*>(std::malloc(bytes.size()));
    if (!copy) return;
    std::memcpy(copy, bytes.data(), bytes.size());
    if (cairo_surface_set_mime_data(image, CAIRO_MIME_TYPE_JPEG, copy, bytes.size(), std::free, copy) !=
        CAIRO_STATUS_SUCCESS)
        std::free(copy);
}

void WriteDocument(const TIEBitmap& picture, const TCodecWriteContext& ctx, std::vector<std::uint8_t>& out,
                   TDocumentKind kind) {
    if (picture.IsEmpty()) Bad(kind, "empty picture");
    TIEBitmap holder;
    const TIEBitmap& rgb = AsRGB24(picture, holder);
    TSurfacePtr image = ImageSurface(rgb, kind);
    // PS_Compression 1 requests JPEG data; any other value keeps the lossless image.
    if (ctx.Params.PS_Compression == 1) AttachJpeg(image.get(), rgb, ctx);

    // One picture pixel is one point unless the picture states its resolution.
    const double dpiX = picture.Metadata().dpiX, dpiY = picture.Metadata().dpiY;
    const bool scaled = dpiX > 0 && dpiY > 0;
    // Points per pixel: 600 px at 300 dpi gives sx 0.24 and a page 144 pt (two inches) wide;
    // without a resolution the page is 600 pt wide.
    const double sx = scaled ? 72.0 / dpiX : 1.0, sy = scaled ? 72.0 / dpiY : 1.0;
    const double pageW = rgb.Width() * sx, pageH = rgb.Height() * sy;

    std::vector<std::uint8_t> bytes;
    // Output collects in bytes and reaches out only after finish succeeds, so a failed document
    // adds nothing to out.
    TSurfacePtr surface(kind == TDocumentKind::Pdf
                            ? cairo_pdf_surface_create_for_stream(AppendBytes, &bytes, pageW, pageH)
                            : cairo_ps_surface_create_for_stream(AppendBytes, &bytes, pageW, pageH));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) Bad(kind, "cannot create the document");
    if (kind != TDocumentKind::Pdf) {
        // Level 2 keeps the operators within PostScript Level 2; the EPS flag makes cairo write
        // the encapsulated form with its bounding box.
        cairo_ps_surface_restrict_to_level(surface.get(), CAIRO_PS_LEVEL_2);
        if (kind == TDocumentKind::Eps) cairo_ps_surface_set_eps(surface.get(), 1);
    }
    {
        TContextPtr cr(cairo_create(surface.get()));
        // Scaling first makes the image's pixel grid cover exactly the page size computed above.
        cairo_scale(cr.get(), sx, sy);
        cairo_set_source_surface(cr.get(), image.get(), 0, 0);
        // Pixels stay pixels: no smoothing when the page is rendered at another resolution.
        cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_NEAREST);
        cairo_paint(cr.get());
        cairo_show_page(cr.get());
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) Bad(kind, cairo_status_to_string(cairo_status(cr.get())));
    }
    // finish writes the rest of the document through AppendBytes, and late errors show up in the
    // status checked next.
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        Bad(kind, cairo_status_to_string(cairo_surface_status(surface.get())));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

const bool registeredPs = RegisterCodec({
    .Name = "PostScript",
    .IOType = ioPS,
    .ReadExtensions = {},
    .WriteExtensions = {"PS", "EPS"},
    .Sniff = {},
    .Read = {},
    .Write =
        [](const TIEBitmap& picture, TCodecWriteContext& ctx, std::vector<std::uint8_t>& out) {
            // EPS is chosen by extension; any other extension gives plain PostScript.
            WriteDocument(picture, ctx, out,
                          UpperExtension(ctx.FileName) == "EPS" ? TDocumentKind::Eps : TDocumentKind::PostScript);
        },
    .MultiFrame = false,
    .Lossless = true,
    .AlphaKind = 0,
});

// Three extensions share one writer, so all of them produce the same PDF.
const bool registeredPdf = RegisterCodec({
    .Name = "PDF",
    .IOType = ioPDF,
    .ReadExtensions = {},
    .WriteExtensions = {"PDF", "PDFA", "EPDF"},
    .Sniff = {},
    .Read = {},
    .Write = [](const TIEBitmap& picture, TCodecWriteContext& ctx,
                std::vector<std::uint8_t>& out) { WriteDocument(picture, ctx, out, TDocumentKind::Pdf); },
    .MultiFrame = false,
    .Lossless = true,
    .AlphaKind = 0,
});

}  // namespace
}  // namespace vellumor
