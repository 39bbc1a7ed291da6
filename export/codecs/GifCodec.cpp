// GIF through giflib. FrameIndex picks the frame, which is shown as a viewer would show it: the
// earlier frames are drawn and disposed first on the logical screen. Frame 0 of a file whose
// first frame fills the screen without a transparent colour arrives as ie8p; every other frame
// as ie24RGB, with an alpha plane when any pixel is transparent.
//
// The writer stores one frame. A picture of few colours keeps them exactly; otherwise
// libimagequant builds the palette and dithers. Pixels whose alpha is 0 get a transparent entry.
#include <gif_lib.h>
#include <libimagequant.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "export/codecs/CodecUtil.h"

namespace vellumor {
namespace {

using codec::Fail;

// The read cursor that giflib's input callback advances through the in-memory file.
struct TGifSource {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
};

// Copies at most the bytes left, treating a negative request as 0, and returns the count actually
// copied so that giflib sees a short read at the end.
int GifInput(GifFileType* gif, GifByteType* out, int length) {
    auto* src = static_cast<TGifSource*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max(length, 0)), src->data.size() - src->pos);
    std::memcpy(out, src->data.data() + src->pos, n);
    src->pos += n;
    return int(n);
}

// Lets the unique_ptr close the decoder on every exit, including exits through Fail. The close
// error is ignored.
struct TGifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The canvas frames are drawn on: colour plus coverage.
struct TCanvas {
    TIEBitmap colour;
    TIEBitmap alpha;
};

// Paints one frame's pixels onto the canvas. Rows and columns outside the logical screen are
// clipped. A pixel whose index is the transparent one leaves the canvas as it was. Every painted
// pixel gets alpha 255.
void DrawFrame(TCanvas& canvas, const GifImageDesc& d, const std::vector<std::uint8_t>& indices,
               const ColorMapObject* map, int transparent) {
    const int sw = canvas.colour.Width(), sh = canvas.colour.Height();
    for (int y = 0; y < d.Height; ++y) {
        const int cy = d.Top + y;
        if (cy < 0 || cy >= sh) continue;
        std::uint8_t* c = canvas.colour.Scanline(cy);
        std::uint8_t* a = canvas.alpha.Scanline(cy);
        const std::uint8_t* row = indices.data() + std::size_t(y) * std::size_t(d.Width);
        for (int x = 0; x < d.Width; ++x) {
            const int cx = d.Left + x;
            if (cx < 0 || cx >= sw) continue;
            const int i = row[x];
            if (i == transparent) continue;
            GifColorType colour{0, 0, 0};
            // An index beyond the colour map becomes black. With no colour map at all, the index
            // is used as a grey level.
            if (map && i < map->ColorCount) colour = map->Colors[i];
            else if (!map) colour = GifColorType{GifByteType(i), GifByteType(i), GifByteType(i)};
            c[3 * cx + 0] = colour.Blue;
            c[3 * cx + 1] = colour.Green;
            c[3 * cx + 2] = colour.Red;
            a[cx] = 255;
        }
    }
}

// Turns the frame rectangle into inclusive corners clipped to the screen. For example, Left 10 and
// Width 5 give columns 10 to 14. The rectangle becomes transparent black.
void ClearRect(TCanvas& canvas, const GifImageDesc& d) {
    const int x1 = std::max(d.Left, 0), y1 = std::max(d.Top, 0);
    const int x2 = std::min(d.Left + d.Width, canvas.colour.Width()) - 1;
    const int y2 = std::min(d.Top + d.Height, canvas.colour.Height()) - 1;
    if (x1 > x2 || y1 > y2) return;
    canvas.colour.FillRect(x1, y1, x2, y2, 0);
    canvas.alpha.FillRect(x1, y1, x2, y2, 0);
}

// Reads records in file order. Frames before the target are drawn and disposed, the target is
// drawn but not disposed, and later frames are only counted. A graphics control extension applies
// to the next image only.
void ReadGif(std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) {
    if (!codec::StartsWith(data, "GIF87a") && !codec::StartsWith(data, "GIF89a")) Fail("Not a GIF file");
    TGifSource src{data, 0};
    int error = 0;
    std::unique_ptr<GifFileType, TGifCloser> gif(DGifOpen(&src, GifInput, &error));
    if (!gif) Fail("GIF: " + std::string(GifErrorString(error) ? GifErrorString(error) : "cannot open"));
    const int sw = gif->SWidth, sh = gif->SHeight;
    codec::CheckPictureSize(sw, sh);
    const int target = ctx.Params.FrameIndex;
    // A target past the last frame is caught after the loop, when no frame was found.
    if (target < 0) Fail("GIF: negative frame index");

    // Colour and coverage start as transparent black, so uncovered areas come out transparent.
    TCanvas canvas;
    canvas.colour.Allocate(sw, sh, ie24RGB);
    canvas.alpha.Allocate(sw, sh, ie8g);
    std::memset(canvas.colour.Bits(), 0, canvas.colour.BitsSize());
    std::memset(canvas.alpha.Bits(), 0, canvas.alpha.BitsSize());
    std::unique_ptr<TCanvas> saved;

    codec::TProgress progress(ctx.Progress);
    // Holds the latest graphics control extension. The defaults mean no transparency and no
    // disposal.
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    std::vector<std::uint8_t> indices;
    int frame = 0;
    bool done = false, got = false, directPalette = false;
    std::vector<RGB> palette;
    while (!done) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
            // Once the target frame has been decoded, a damaged record only stops the reading, and
            // the frame count then covers just the frames seen.
            if (got) break;  // damage after the wanted frame does not matter
            Fail("GIF: damaged file");
        }
        switch (type) {
            case IMAGE_DESC_RECORD_TYPE: {
                if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
                    if (got) { done = true; break; }
                    Fail("GIF: damaged frame header");
                }
                const GifImageDesc d = gif->Image;
                // Frames after the target are counted by stepping through their code blocks. A
                // read error there ends the loop without failing.
                if (frame > target) {
                    // Only counted: skip the compressed data without decoding it.
                    int codeSize = 0;
                    GifByteType* block = nullptr;
                    if (DGifGetCode(gif.get(), &codeSize, &block) == GIF_ERROR) { done = true; break; }
                    while (block)
                        if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR) { done = true; break; }
                    if (done) break;
                    ++frame;
                    break;
                }
                // The frame size is checked before the byte budget below. Its factor 10923 is 4096
                // pixels per code times the 8/3 codes one byte can hold, rounded up.
                codec::CheckPictureSize(d.Width, d.Height);
                // An LZW code is at least 3 bits and stands for at most 4096 pixels: fewer bytes
                // left than that allows cannot hold the frame, so nothing is allocated for it.
                if (std::uint64_t(d.Width) * std::uint64_t(d.Height) > std::uint64_t(data.size() - src.pos) * 10923 + 4096)
                    Fail("GIF: file too small for its frame");
                const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
                // The buffer is reused for every decoded frame. Rows land at their final positions
                // even when the frame is interlaced.
                indices.resize(std::size_t(d.Width) * std::size_t(d.Height));
                // The four interlace passes take rows 0, 8, 16…; then 4, 12…; then 2, 6, 10…; then
                // 1, 3, 5…. For example, a height of 10 visits rows 0,8 / 4 / 2,6 / 1,3,5,7,9.
                static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
                const int passes = d.Interlace ? 4 : 1;
                int rowsDone = 0;
                for (int pass = 0; pass < passes; ++pass) {
                    for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += d.Interlace ? kStep[pass] : 1) {
                        if (DGifGetLine(gif.get(), indices.data() + std::size_t(y) * std::size_t(d.Width), d.Width) ==
                            GIF_ERROR)
                            Fail("GIF: damaged picture data");
                        ++rowsDone;
                        // Progress covers every frame up to the target, as if each were as tall as
                        // the current one.
                        progress.Rows(std::int64_t(frame) * d.Height + rowsDone, std::int64_t(target + 1) * d.Height);
                    }
                }
                const int transparent = gcb.TransparentColor;
                // When the target is frame 0, covers the whole screen and has no transparent
                // colour, the canvas is skipped and the indices are output with their palette.
                // Entries past the map's size stay black, and a missing map gives a grey ramp, as
                // in DrawFrame.
                if (frame == 0 && frame == target && d.Left == 0 && d.Top == 0 && d.Width == sw && d.Height == sh &&
                    transparent == NO_TRANSPARENT_COLOR) {
                    directPalette = true;
                    palette.assign(256, RGB{});
                    for (int i = 0; i < 256; ++i) {
                        if (map && i < map->ColorCount)
                            palette[i] = RGB{map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red};
                        else if (!map)
                            palette[i] = RGB{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
                    }
                } else {
                    // For "restore previous", the canvas is saved before drawing and put back
                    // afterwards. This happens only for frames before the target, so the target
                    // itself stays drawn.
                    if (gcb.DisposalMode == DISPOSE_PREVIOUS && frame < target) {
                        saved = std::make_unique<TCanvas>();
                        saved->colour = canvas.colour;
                        saved->alpha = canvas.alpha;
                    }
                    DrawFrame(canvas, d, indices, map, transparent);
                    if (frame < target) {
                        // Background disposal clears only this frame's rectangle.
                        if (gcb.DisposalMode == DISPOSE_BACKGROUND) ClearRect(canvas, d);
                        else if (gcb.DisposalMode == DISPOSE_PREVIOUS && saved) canvas = std::move(*saved);
                    }
                }
                if (frame == target) got = true;
                ++frame;
                // Reset so that the next frame does not inherit this frame's transparency or
                // disposal.
                gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
                break;
            }
            case EXTENSION_RECORD_TYPE: {
                int code = 0;
                GifByteType* ext = nullptr;
                if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) {
                    if (got) { done = true; break; }
                    Fail("GIF: damaged extension");
                }
                // The graphics control block has exactly 4 data bytes, and ext[0] is their length.
                // Any other extension is skipped.
                if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] == 4) DGifExtensionToGCB(4, ext + 1, &gcb);
                // The remaining sub-blocks of the extension are read and dropped.
                while (ext) {
                    if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) {
                        if (got) { done = true; break; }
                        Fail("GIF: damaged extension");
                    }
                }
                break;
            }
            case TERMINATE_RECORD_TYPE:
                done = true;
                break;
            default:
                if (got) { done = true; break; }
                Fail("GIF: unknown record");
        }
    }
    if (!got) Fail("GIF: no frame " + std::to_string(target));

    if (directPalette) {
        out.Allocate(sw, sh, ie8p);
        for (int y = 0; y < sh; ++y)
            std::memcpy(out.Scanline(y), indices.data() + std::size_t(y) * std::size_t(sw), std::size_t(sw));
        out.Palette() = palette;
    } else {
        out = std::move(canvas.colour);
        canvas.alpha.RecheckAllOpaque();
        if (!canvas.alpha.AllOpaque()) out.SetAlphaPlane(std::make_unique<TIEBitmap>(std::move(canvas.alpha)));
    }
    // Every image descriptor read counts, including those after the target, so this is the number
    // of frames up to where reading stopped.
    ctx.Params.ImageCount = frame;
}

// ----- writing -----

struct TLiq {
    // Frees the libimagequant objects in the reverse order of their creation when it leaves scope,
    // including when Fail throws.
    liq_attr* attr = nullptr;
    liq_image* image = nullptr;
    liq_result* result = nullptr;
    ~TLiq() {
        if (result) liq_result_destroy(result);
        if (image) liq_image_destroy(image);
        if (attr) liq_attr_destroy(attr);
    }
};

// Appends giflib's bytes to the vector. An allocation failure returns 0, so it reaches giflib as a
// write error rather than as an exception inside the C library.
int GifOutput(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    try {
        out->insert(out->end(), data, data + length);
    } catch (...) {
        return 0;
    }
    return length;
}

struct TEGifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};
// Lets the unique_ptr free the colour map made by GifMakeMapObject.
struct TMapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// Writes a single full-screen frame. The bytes build up in a local vector and are appended to
// `out` only after the file closes, so a failure partway leaves `out` unchanged.
void WriteGif(const TIEBitmap& picture, TCodecWriteContext& ctx, std::vector<std::uint8_t>& out) {
    if (picture.IsEmpty()) Fail("Nothing to write");
    // A GIF stores width and height in 16 bits.
    if (picture.Width() > 65535 || picture.Height() > 65535) Fail("Picture too large for GIF");
    TIEBitmap holder;
    const TIEBitmap& rgb = codec::AsRGB24(picture, holder);
    const int w = rgb.Width(), h = rgb.Height();
    const TIEBitmap* alpha = picture.AlphaPlaneIfAny();
    // Only alpha exactly 0 counts as transparent; any partial alpha is written as opaque.
    auto isTransparent = [&](int x, int y) { return alpha && alpha->GetPixel8(x, y) == 0; };
    bool anyTransparent = false;
    for (int y = 0; y < h && alpha && !anyTransparent; ++y)
        for (int x = 0; x < w; ++x)
            if (isTransparent(x, y)) {
                anyTransparent = true;
                break;
            }

    std::vector<std::uint8_t> indices(std::size_t(w) * std::size_t(h));
    std::vector<GifColorType> colours;
    int transparentIndex = NO_TRANSPARENT_COLOR;

    // Few colours: an exact palette, no quantisation at all.
    const std::size_t room = anyTransparent ? 255 : 256;
    // Maps each colour, packed as red<<16 | green<<8 | blue, to the order in which it first
    // appeared. When transparency is needed, only 255 slots are allowed, so one entry stays free.
    std::map<std::uint32_t, std::uint8_t> exact;
    bool fits = true;
    for (int y = 0; y < h && fits; ++y) {
        const std::uint8_t* c = rgb.Scanline(y);
        for (int x = 0; x < w; ++x, c += 3) {
            if (isTransparent(x, y)) continue;
            const std::uint32_t key = c[2] << 16 | c[1] << 8 | c[0];
            if (exact.count(key)) continue;
            // One more distinct colour than the room allows abandons the exact palette.
            if (exact.size() == room) {
                fits = false;
                break;
            }
            exact.emplace(key, std::uint8_t(exact.size()));
        }
    }
    // Palette entries follow the order of first appearance. The transparent entry, when needed,
    // comes last.
    if (fits) {
        colours.resize(exact.size());
        for (const auto& [key, index] : exact)
            colours[index] = GifColorType{GifByteType(key >> 16), GifByteType(key >> 8), GifByteType(key)};
        if (anyTransparent) {
            transparentIndex = int(colours.size());
            colours.push_back(GifColorType{0, 0, 0});
        }
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* c = rgb.Scanline(y);
            std::uint8_t* d = indices.data() + std::size_t(y) * std::size_t(w);
            for (int x = 0; x < w; ++x, c += 3)
                d[x] = isTransparent(x, y) ? std::uint8_t(transparentIndex) : exact[c[2] << 16 | c[1] << 8 | c[0]];
        }
    } else {
        // libimagequant gets red, green, blue, alpha bytes, with transparent pixels set to all
        // zeros.
        std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* c = rgb.Scanline(y);
            std::uint8_t* d = rgba.data() + std::size_t(y) * std::size_t(w) * 4;
            for (int x = 0; x < w; ++x, c += 3, d += 4) {
                const bool t = isTransparent(x, y);
                d[0] = t ? 0 : c[2];
                d[1] = t ? 0 : c[1];
                d[2] = t ? 0 : c[0];
                d[3] = t ? 0 : 255;
            }
        }
        TLiq liq;
        liq.attr = liq_attr_create();
        if (!liq.attr) Fail("GIF: out of memory");
        liq_set_max_colors(liq.attr, 256);
        // The minimum quality is 0, and the target comes from the settings, clamped to 0..100.
        liq_set_quality(liq.attr, 0, std::clamp(ctx.Params.GIF_Quality, 0, 100));
        liq.image = liq_image_create_rgba(liq.attr, rgba.data(), w, h, 0);
        if (!liq.image) Fail("GIF: cannot quantise the picture");
        if (liq_image_quantize(liq.image, liq.attr, &liq.result) != LIQ_OK) Fail("GIF: cannot quantise the picture");
        // Full dithering applies when the quantised image is remapped.
        liq_set_dithering_level(liq.result, 1.0f);
        if (liq_write_remapped_image(liq.result, liq.image, indices.data(), indices.size()) != LIQ_OK)
            Fail("GIF: cannot quantise the picture");
        const liq_palette* pal = liq_get_palette(liq.result);
        for (unsigned i = 0; i < pal->count; ++i) {
            colours.push_back(GifColorType{pal->entries[i].r, pal->entries[i].g, pal->entries[i].b});
            // The first fully transparent palette entry becomes the transparent index.
            if (anyTransparent && pal->entries[i].a == 0 && transparentIndex == NO_TRANSPARENT_COLOR)
                transparentIndex = int(i);
        }
        // If the quantiser made no transparent entry, one is appended, which needs a free slot
        // below 256.
        if (anyTransparent && transparentIndex == NO_TRANSPARENT_COLOR) {
            if (colours.size() >= 256) Fail("GIF: no palette entry left for transparency");
            transparentIndex = int(colours.size());
            colours.push_back(GifColorType{0, 0, 0});
        }
        // Transparency is decided by the alpha plane alone, never by the quantiser.
        for (int y = 0; y < h; ++y) {
            std::uint8_t* d = indices.data() + std::size_t(y) * std::size_t(w);
            for (int x = 0; x < w; ++x) {
                // Transparency follows the alpha plane. An opaque pixel that was mapped to the
                // transparent entry moves to the opaque entry nearest by squared RGB distance.
                if (isTransparent(x, y)) {
                    d[x] = std::uint8_t(transparentIndex);
                } else if (d[x] == transparentIndex) {
                    // Nearest opaque entry.
                    const std::uint8_t* c = rgb.Scanline(y) + 3 * x;
                    int best = -1;
                    long bestDistance = 0;
                    for (int i = 0; i < int(colours.size()); ++i) {
                        if (i == transparentIndex) continue;
                        const long dr = colours[i].Red - c[2], dg = colours[i].Green - c[1], db = colours[i].Blue - c[0];
                        const long dist = dr * dr + dg * dg + db * db;
                        if (best < 0 || dist < bestDistance) {
                            best = i;
                            bestDistance = dist;
                        }
                    }
                    if (best >= 0) d[x] = std::uint8_t(best);
                }
            }
        }
    }

    // The colour table holds a power of two entries, at least 2. For example, 5 colours give 3
    // bits and a table of 8, padded with black.
    int bits = 1;
    while ((1 << bits) < int(colours.size())) ++bits;
    colours.resize(std::size_t(1) << bits, GifColorType{0, 0, 0});
    std::unique_ptr<ColorMapObject, TMapFree> map(GifMakeMapObject(1 << bits, colours.data()));
    if (!map) Fail("GIF: out of memory");

    int error = 0;
    std::vector<std::uint8_t> bytes;
    {
        std::unique_ptr<GifFileType, TEGifCloser> gif(EGifOpen(&bytes, GifOutput, &error));
        if (!gif) Fail("GIF: cannot start writing");
        // The GIF89a header is chosen only when a transparency extension will be written.
        EGifSetGifVersion(gif.get(), transparentIndex != NO_TRANSPARENT_COLOR);
        if (EGifPutScreenDesc(gif.get(), w, h, bits, 0, map.get()) == GIF_ERROR) Fail("GIF: write error");
        if (transparentIndex != NO_TRANSPARENT_COLOR) {
            GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, transparentIndex};
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR) Fail("GIF: write error");
        }
        if (EGifPutImageDesc(gif.get(), 0, 0, w, h, false, nullptr) == GIF_ERROR) Fail("GIF: write error");
        for (int y = 0; y < h; ++y)
            if (EGifPutLine(gif.get(), indices.data() + std::size_t(y) * std::size_t(w), w) == GIF_ERROR)
                Fail("GIF: write error");
        // The handle is released before the explicit close so the close result can be checked
        // without the deleter closing it again.
        GifFileType* raw = gif.release();
        if (EGifCloseFile(raw, &error) == GIF_ERROR) Fail("GIF: write error");
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Registers the codec during static initialisation. The Sniff function accepts either GIF
// signature.
const bool registered = RegisterCodec({
    .Name = "GIF",
    .IOType = ioGIF,
    .ReadExtensions = {"GIF"},
    .WriteExtensions = {"GIF"},
    .Sniff = [](std::span<const std::uint8_t> head) {
        return codec::StartsWith(head, "GIF87a") || codec::StartsWith(head, "GIF89a");
    },
    .Read = ReadGif,
    .Write = WriteGif,
    .MultiFrame = true,
    .Lossless = false,
    .AlphaKind = 2,
});

}  // namespace
}  // namespace vellumor
