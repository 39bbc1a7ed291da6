// TIFF through libtiff, reading from and writing to memory. Strips and tiles, contiguous and
// separate planes, 1 to 16 bits, gray, palette and RGB are decoded directly; every other
// photometric libtiff knows (YCbCr, CMYK, Lab, ...) goes through its RGBA interface. FrameIndex
// picks the page. An alpha extra sample becomes the alpha plane (premultiplied colour is
// restored). The orientation tag is applied.
//
// Written: one page, RGB with an unassociated alpha sample when the picture has an alpha plane,
// otherwise in the picture's own form (bilevel, gray, palette or RGB).
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "export/codecs/CodecUtil.h"
#include "export/codecs/Exif.h"

namespace vellumor {
namespace {

using codec::Fail;

// Shared state behind the libtiff client handle. data and size are set for reading, out for
// writing, and whether out is null is how every callback tells the two modes apart. pos is the
// single cursor moved by reads, writes and seeks, and error keeps the first libtiff error message.
struct TTiffMemory {
    const std::uint8_t* data = nullptr;  // reading
    std::size_t size = 0;
    std::vector<std::uint8_t>* out = nullptr;  // writing
    std::size_t pos = 0;
    char error[256] = {};
};

// While writing, the size is the current length of the output vector, so it grows as libtiff
// writes; while reading it is the fixed input length.
std::size_t MemorySize(const TTiffMemory& m) { return m.out ? m.out->size() : m.size; }

tmsize_t TiffRead(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<TTiffMemory*>(h);
    // Reads on a writing handle, negative counts and a cursor at or past the end (seeks may leave
    // it beyond) all return 0, which libtiff takes as end of data.
    if (m->out || n < 0 || m->pos >= m->size) return 0;
    // Reads are cut short at the end of the input: with size 100 and pos 90, a request for 16
    // bytes copies 10 and returns 10.
    const std::size_t count = std::min<std::size_t>(std::size_t(n), m->size - m->pos);
    std::memcpy(buf, m->data + m->pos, count);
    m->pos += count;
    return tmsize_t(count);
}

tmsize_t TiffWrite(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<TTiffMemory*>(h);
    if (!m->out || n < 0) return 0;
    try {
        // Writing past the current end grows the vector, and if a seek left a gap, resize fills it
        // with zeros. An allocation failure is reported as a zero-byte write instead of letting
        // the exception pass through libtiff's C code.
        if (m->out->size() < m->pos + std::size_t(n)) m->out->resize(m->pos + std::size_t(n));
    } catch (...) {
        return 0;
    }
    std::memcpy(m->out->data() + m->pos, buf, std::size_t(n));
    m->pos += std::size_t(n);
    return n;
}

toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<TTiffMemory*>(h);
    std::uint64_t base = 0;
    // Any whence other than SEEK_CUR or SEEK_END is treated as SEEK_SET.
    if (whence == SEEK_CUR) base = m->pos;
    else if (whence == SEEK_END) base = MemorySize(*m);
    const std::uint64_t target = base + offset;
    // The unsigned sum wraps below base when the offset is huge, so target < base catches
    // overflow; targets over 2^40 bytes are refused too. Both return (toff_t)-1, libtiff's failure
    // value. Positions past the end are allowed.
    if (target < base || target > (std::uint64_t(1) << 40)) return toff_t(-1);
    m->pos = std::size_t(target);
    return target;
}

int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return MemorySize(*static_cast<TTiffMemory*>(h)); }

// Mapping is offered only for reading, where the input buffer can be handed out as it is;
// returning 0 for a writing handle makes libtiff go through the read callback instead.
int TiffMap(thandle_t h, void** base, toff_t* size) {
    auto* m = static_cast<TTiffMemory*>(h);
    if (m->out) return 0;
    *base = const_cast<std::uint8_t*>(m->data);
    *size = m->size;
    return 1;
}
void TiffUnmap(thandle_t, void*, toff_t) {}

// Only the first error is kept. vsnprintf truncates the message part to 199 characters and the
// whole line to 255.
int TiffOnError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* m = static_cast<TTiffMemory*>(user);
    if (m && !m->error[0]) {
        char text[200];
        std::vsnprintf(text, sizeof text, fmt, ap);
        std::snprintf(m->error, sizeof m->error, "%s: %s", module ? module : "TIFF", text);
    }
    return 1;
}
// Warnings are dropped, so only errors can make a read or write fail through mem.error.
int TiffOnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TTiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TTiffPtr = std::unique_ptr<TIFF, TTiffCloser>;

// Each single allocation libtiff makes for this handle is capped at 1 GiB. Errors go to
// TiffOnError with mem as user data, so mem must outlive the returned handle. Returns null when
// libtiff cannot open the stream, and the caller reports that.
TTiffPtr OpenTiff(TTiffMemory& mem, const char* mode) {
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> opts(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    if (!opts) Fail("TIFF: out of memory");
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts.get(), tmsize_t(1) << 30);
    TIFFOpenOptionsSetErrorHandlerExtR(opts.get(), TiffOnError, &mem);
    TIFFOpenOptionsSetWarningHandlerExtR(opts.get(), TiffOnWarning, nullptr);
    return TTiffPtr(TIFFClientOpenExt("memory", mode, &mem, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize,
                                      TiffMap, TiffUnmap, opts.get()));
}

// Prefers the first message libtiff recorded over the generic text passed in.
[[noreturn]] void FailTiff(const TTiffMemory& mem, const char* what) {
    Fail(std::string("TIFF: ") + (mem.error[0] ? mem.error : what));
}

// ----- reading -----

struct TLayout {
    // spp is samples per pixel and bps bits per sample, taken from the page tags. colourChannels
    // is 3 for RGB and 1 otherwise, so an alpha sample sits at that index.
    std::uint32_t width = 0, height = 0;
    std::uint16_t spp = 1, bps = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
    int colourChannels = 1;
    // associated means the colour samples are premultiplied by alpha and must be divided back out.
    bool alpha = false, associated = false;
};

// Undoes premultiplication with rounding: c=64 and a=128 give (16320+64)/128 = 128. Fully
// transparent pixels become black, and results over 255 from inconsistent data are clamped.
std::uint8_t Restore(std::uint8_t c, std::uint8_t a) {
    if (a == 0) return 0;
    return std::uint8_t(std::min(255, (c * 255 + a / 2) / a));
}

// Sample `index` of a decoded row, scaled to 8 bits.
struct TSampleReader {
    int bps;
    // 16-bit samples keep only their high byte. 1, 2 and 4-bit samples are packed most significant
    // bit first and stretched to 0..255: for bps=4, index 3 starts at bit 12, so it is the low
    // nibble of byte 1, and a value of 1 becomes 1*255/15 = 17.
    std::uint8_t operator()(const std::uint8_t* row, std::size_t index) const {
        switch (bps) {
            case 8: return row[index];
            case 16: {
                std::uint16_t v;
                std::memcpy(&v, row + 2 * index, 2);  // libtiff has already put it in host order
                return std::uint8_t(v >> 8);
            }
            default: {
                const std::size_t bit = index * std::size_t(bps);
                const int v = (row[bit >> 3] >> (8 - bps - int(bit & 7))) & ((1 << bps) - 1);
                return std::uint8_t(v * 255 / ((1 << bps) - 1));
            }
        }
    }
    // Same bit extraction without scaling, used for palette indices where the raw value picks the
    // colour map entry.
    int Raw(const std::uint8_t* row, std::size_t index) const {
        if (bps == 8) return row[index];
        const std::size_t bit = index * std::size_t(bps);
        return (row[bit >> 3] >> (8 - bps - int(bit & 7))) & ((1 << bps) - 1);
    }
};

// Decodes band by band, where a band is one strip or one row of tiles, into per-plane buffers laid
// out exactly like libtiff's scanlines, then converts each row into the bitmap. With separate
// planes each plane has its own buffer holding one sample per pixel; contiguous data uses band[0]
// with all spp samples interleaved.
void ReadDirect(TIFF* tif, const TTiffMemory& mem, const TLayout& L, TIEBitmap& out, codec::TProgress& progress) {
    const int w = int(L.width), h = int(L.height);
    const bool separate = L.planar == PLANARCONFIG_SEPARATE && L.spp > 1;
    const int planes = separate ? L.spp : 1;
    const int unitSamples = separate ? 1 : L.spp;
    // Bytes per row of one plane, rounded up to whole bytes: width 10 with contiguous 8-bit RGB
    // gives 30, width 10 at 1 bit gives 2.
    const std::uint64_t rowBytes = (std::uint64_t(L.width) * unitSamples * L.bps + 7) / 8;

    // Which planes we actually need: colour (or index) channels and alpha.
    const int used = L.colourChannels + (L.alpha ? 1 : 0);
    const bool palette = L.photometric == PHOTOMETRIC_PALETTE;
    const bool gray = L.photometric == PHOTOMETRIC_MINISBLACK || L.photometric == PHOTOMETRIC_MINISWHITE;
    const bool white = L.photometric == PHOTOMETRIC_MINISWHITE;

    // Palette stays indexed and gray without alpha stays gray, 1-bit only when each row holds
    // nothing but that one bit per pixel. Everything else, gray with alpha included, becomes
    // 24-bit colour, with gray copied into all three channels.
    TIEPixelFormat format = ie24RGB;
    if (palette) format = ie8p;
    else if (gray && !L.alpha) format = L.bps == 1 && (L.spp == 1 || separate) ? ie1g : ie8g;
    out.Allocate(w, h, format);
    TIEBitmap* alphaPlane = nullptr;
    if (L.alpha) {
        alphaPlane = &out.AlphaPlane();
        // The opaque flag is cleared before the alpha samples are written and rechecked once all
        // rows are in.
        alphaPlane->SetAllOpaque(false);
    }
    if (palette) {
        std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) Fail("TIFF: palette picture without colour map");
        const int n = 1 << L.bps;
        bool eightBit = true;  // some writers store 8-bit values in the 16-bit map
        // The map counts as 8-bit only if every used entry fits in a byte; otherwise each entry
        // keeps its high byte, so 65535 becomes 255.
        for (int i = 0; i < n; ++i)
            if (r[i] > 255 || g[i] > 255 || b[i] > 255) eightBit = false;
        // The bitmap palette always has 256 entries; those at 1 << bps and above stay zero.
        out.Palette().assign(256, RGB{});
        for (int i = 0; i < n; ++i)
            out.Palette()[i] = eightBit ? RGB{std::uint8_t(b[i]), std::uint8_t(g[i]), std::uint8_t(r[i])}
                                        : RGB{std::uint8_t(b[i] >> 8), std::uint8_t(g[i] >> 8), std::uint8_t(r[i] >> 8)};
    }

    std::uint32_t bandHeight = 0, tileWidth = 0;
    const bool tiled = TIFFIsTiled(tif);
    std::uint64_t tileBytes = 0, tileRowBytes = 0;
    if (tiled) {
        std::uint32_t tw = 0, th = 0;
        // Only tile sizes that are non-zero multiples of 16 are accepted, which also keeps every
        // tile's left edge on a whole byte for sub-byte samples.
        if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &th) || tw == 0 ||
            th == 0 || tw % 16 || th % 16)
            Fail("TIFF: invalid tile size");
        tileWidth = tw;
        bandHeight = std::min(th, L.height);
        tileRowBytes = (std::uint64_t(tw) * unitSamples * L.bps + 7) / 8;
        tileBytes = tileRowBytes * th;
        // The copy below steps through each tile by tileRowBytes, so libtiff's own tile size must
        // match that arithmetic exactly.
        if (tileBytes != std::uint64_t(TIFFTileSize64(tif))) Fail("TIFF: unexpected tile layout");
        if (std::uint64_t(tw) * th > std::uint64_t(kMaxPixels)) Fail("TIFF: tiles too large");
    } else {
        std::uint32_t rps = 0;
        // ROWSPERSTRIP falls back to libtiff's default when absent. bandHeight is clipped to the
        // picture height so that a huge value does not inflate the band buffer.
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rps);
        if (rps == 0) Fail("TIFF: invalid rows per strip");
        bandHeight = std::min(rps, L.height);
        // Band rows are addressed at multiples of rowBytes, which is only right when it equals
        // libtiff's scanline size.
        if (rowBytes != std::uint64_t(TIFFScanlineSize64(tif))) Fail("TIFF: unexpected strip layout");
    }

    // Each band buffer, one per needed plane, is capped at 2 GiB.
    if (rowBytes * bandHeight > (std::uint64_t(1) << 31)) Fail("TIFF: strips or tiles too large");
    std::vector<std::vector<std::uint8_t>> band(static_cast<std::size_t>(planes));
    for (int p = 0; p < planes; ++p)
        if (!separate || p < used) band[std::size_t(p)].resize(std::size_t(rowBytes * bandHeight));
    std::vector<std::uint8_t> tile(tiled ? std::size_t(tileBytes) : 0);
    const TSampleReader sample{L.bps};

    // y0 moves by bandHeight, which equals the rows per strip or the tile height, so each pass
    // reads exactly one strip per plane or one row of tiles; the last band may be shorter.
    for (std::uint32_t y0 = 0; y0 < L.height; y0 += bandHeight) {
        const std::uint32_t rows = std::min(bandHeight, L.height - y0);
        for (int p = 0; p < planes; ++p) {
            if (separate && p >= used) continue;
            std::uint8_t* buf = band[std::size_t(p)].data();
            if (!tiled) {
                // The last strip holds only the remaining rows, so want is sized from rows, not
                // bandHeight; getting fewer bytes back means the data was cut short.
                const tmsize_t want = tmsize_t(rowBytes * rows);
                const tmsize_t got = TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y0, tsample_t(p)), buf, want);
                if (got < want) FailTiff(mem, "strip data missing");
                continue;
            }
            for (std::uint32_t x0 = 0; x0 < L.width; x0 += tileWidth) {
                const ttile_t index = TIFFComputeTile(tif, x0, y0, 0, tsample_t(p));
                if (TIFFReadEncodedTile(tif, index, tile.data(), tmsize_t(tileBytes)) < 0)
                    FailTiff(mem, "tile data missing");
                // Each tile is placed at its byte offset in the band and clipped at the right
                // edge. With width 100 and 64-wide 8-bit RGB tiles, rowBytes is 300 and
                // tileRowBytes 192, so the tile at x0=64 lands at offset 192 and copies 108 bytes
                // per row. Only the band's rows are copied, which drops tile padding below the
                // picture.
                const std::uint64_t offset = std::uint64_t(x0) * unitSamples * L.bps / 8;
                const std::uint64_t bytes = std::min(tileRowBytes, rowBytes - offset);
                for (std::uint32_t r = 0; r < rows; ++r)
                    std::memcpy(buf + r * rowBytes + offset, tile.data() + r * tileRowBytes, std::size_t(bytes));
            }
        }
        for (std::uint32_t r = 0; r < rows; ++r) {
            const int y = int(y0 + r);
            std::uint8_t* d = out.Scanline(y);
            std::uint8_t* a = alphaPlane ? alphaPlane->Scanline(y) : nullptr;
            // Sample c of pixel x.
            auto at = [&](int x, int c) -> std::uint8_t {
                // With separate planes, sample c lives in its own band at position x; contiguous
                // rows interleave the samples, so it sits at x*spp+c.
                if (separate) return sample(band[std::size_t(c)].data() + r * rowBytes, std::size_t(x));
                return sample(band[0].data() + r * rowBytes, std::size_t(x) * L.spp + std::size_t(c));
            };
            if (format == ie1g) {
                const std::uint8_t* s = band[0].data() + r * rowBytes;
                // Packed 1-bit rows are copied byte for byte and inverted when 0 means white,
                // which also flips the unused pad bits at the end of the row.
                for (std::uint64_t i = 0; i < rowBytes; ++i) d[i] = white ? std::uint8_t(~s[i]) : s[i];
            } else if (format == ie8p) {
                for (int x = 0; x < w; ++x) d[x] = std::uint8_t(sample.Raw(band[0].data() + r * rowBytes, std::size_t(x) * L.spp));
            } else if (format == ie8g) {
                for (int x = 0; x < w; ++x) d[x] = white ? std::uint8_t(255 - at(x, 0)) : at(x, 0);
            } else {
                for (int x = 0; x < w; ++x, d += 3) {
                    if (gray) {
                        const std::uint8_t v = white ? std::uint8_t(255 - at(x, 0)) : at(x, 0);
                        d[0] = d[1] = d[2] = v;
                    } else {
                        // The bitmap keeps colour in blue, green, red order, so the RGB samples
                        // are written in reverse.
                        d[0] = at(x, 2);
                        d[1] = at(x, 1);
                        d[2] = at(x, 0);
                    }
                    if (a) {
                        // The alpha sample follows the colour samples, at index 1 for gray and 3
                        // for RGB.
                        a[x] = at(x, L.colourChannels);
                        if (L.associated)
                            for (int c = 0; c < 3; ++c) d[c] = Restore(d[c], a[x]);
                    }
                }
            }
        }
        // Progress is reported once per band, as rows done out of the total.
        progress.Rows(y0 + rows, L.height);
    }
    if (alphaPlane) alphaPlane->RecheckAllOpaque();
}

void ReadThroughRgba(TIFF* tif, const TTiffMemory& mem, const TLayout& L, TIEBitmap& out) {
    // The orientation is applied by us for every path, so libtiff must leave the rows as stored.
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    char message[1024] = {};
    // TIFFRGBAImageOK fills message with the reason when libtiff's RGBA interface cannot handle
    // the page.
    if (!TIFFRGBAImageOK(tif, message)) Fail(std::string("TIFF: ") + message);
    // One packed 32-bit RGBA value per pixel for the whole page. The final argument of 1 makes
    // libtiff stop at the first damaged block.
    std::vector<std::uint32_t> raster(std::size_t(L.width) * L.height);
    if (!TIFFReadRGBAImageOriented(tif, L.width, L.height, raster.data(), ORIENTATION_TOPLEFT, 1))
        FailTiff(mem, "cannot decode the picture");
    const int w = int(L.width), h = int(L.height);
    out.Allocate(w, h, ie24RGB);
    TIEBitmap* alpha = nullptr;
    if (L.alpha) {
        alpha = &out.AlphaPlane();
        alpha->SetAllOpaque(false);
    }
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* s = raster.data() + std::size_t(y) * L.width;
        std::uint8_t* d = out.Scanline(y);
        for (int x = 0; x < w; ++x, d += 3) {
            // TIFFGetR/G/B/A unpack the channels from libtiff's packed value, and they are stored
            // blue first, as in the direct path.
            const std::uint8_t av = std::uint8_t(TIFFGetA(s[x]));
            d[0] = std::uint8_t(TIFFGetB(s[x]));
            d[1] = std::uint8_t(TIFFGetG(s[x]));
            d[2] = std::uint8_t(TIFFGetR(s[x]));
            if (alpha) {
                // The RGBA interface always hands out premultiplied colour.
                alpha->Scanline(y)[x] = av;
                // Each channel is divided by its alpha; pixels with alpha 0 become black.
                for (int c = 0; c < 3; ++c) d[c] = Restore(d[c], av);
            }
        }
    }
    if (alpha) alpha->RecheckAllOpaque();
}

// Opens the buffer and selects the page given by FrameIndex. It then reads the layout tags and
// uses the direct decoder when that handles the sample layout, falling back to libtiff's RGBA
// interface otherwise. Resolution and orientation are applied after decoding, and ImageCount
// reports the number of pages.
void ReadTiff(std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) {
    TTiffMemory mem;
    mem.data = data.data();
    mem.size = data.size();
    TTiffPtr tif = OpenTiff(mem, "r");
    if (!tif) FailTiff(mem, "not a TIFF file");
    // TIFFNumberOfDirectories walks the page chain, so count is the number of pages.
    const tdir_t count = TIFFNumberOfDirectories(tif.get());
    if (count == 0) Fail("TIFF: no pages");
    const int index = ctx.Params.FrameIndex;
    // FrameIndex counts from 0 and must name an existing page.
    if (index < 0 || index >= int(count)) Fail("TIFF: no page " + std::to_string(index));
    if (!TIFFSetDirectory(tif.get(), tdir_t(index))) FailTiff(mem, "cannot read the page");

    TLayout L;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &L.width) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &L.height))
        Fail("TIFF: no picture size");
    codec::CheckPictureSize(L.width, L.height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &L.spp);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &L.bps);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &L.planar);
    if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &L.photometric))
        L.photometric = L.spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT, orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    // The orientation is read here, before ReadThroughRgba overwrites the tag, and applied once
    // decoding is done.
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    // Real files carry a few colour and extra samples; thousands only inflate the decode buffers.
    if (L.spp == 0 || L.spp > 16) Fail("TIFF: unsupported number of samples");

    L.colourChannels = L.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    // Only the first extra sample is looked at. If it is associated or unassociated alpha it
    // becomes the alpha plane, and any further extra samples are ignored.
    if (TIFFGetField(tif.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0 && extra &&
        (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA)) {
        L.alpha = true;
        L.associated = extra[0] == EXTRASAMPLE_ASSOCALPHA;
    }

    // The direct path takes unsigned samples of 1, 2, 4, 8 or 16 bits with enough samples for the
    // colour channels plus alpha; a palette also needs 8 or fewer bits and a single sample.
    // Anything else, such as float samples or 12-bit data, goes through RGBA.
    const bool bitsOk = L.bps == 1 || L.bps == 2 || L.bps == 4 || L.bps == 8 || L.bps == 16;
    const bool uintSamples = sampleFormat == SAMPLEFORMAT_UINT || sampleFormat == SAMPLEFORMAT_VOID;
    bool direct = bitsOk && uintSamples;
    switch (L.photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE:
            direct = direct && L.spp >= 1 + (L.alpha ? 1 : 0);
            break;
        case PHOTOMETRIC_RGB:
            direct = direct && L.spp >= 3 + (L.alpha ? 1 : 0);
            break;
        case PHOTOMETRIC_PALETTE:
            direct = direct && L.bps <= 8 && L.spp == 1 && !L.alpha;
            break;
        default:
            direct = false;
    }
    codec::TProgress progress(ctx.Progress);
    if (direct) ReadDirect(tif.get(), mem, L, out, progress);
    else ReadThroughRgba(tif.get(), mem, L, out);
    // Some decoders (fax, for one) report damage and still hand out rows made up past it.
    if (mem.error[0]) FailTiff(mem, "damaged picture data");

    float xres = 0, yres = 0;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    if (TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xres) && TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &yres) &&
        xres > 0 && yres > 0 && unit != RESUNIT_NONE) {
        // Centimetre resolutions are converted to dots per inch, so 118.11 per cm becomes about
        // 300 dpi. RESUNIT_NONE gives only an aspect ratio, so no dpi is set for it.
        const double scale = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        out.Metadata().dpiX = xres * scale;
        out.Metadata().dpiY = yres * scale;
    }
    // Applied after the decode, so both paths work on rows as stored and the bitmap is turned
    // exactly once.
    codec::ApplyOrientation(out, orientation);
    ctx.Params.ImageCount = int(count);
}

// ----- writing -----

void WriteTiff(const TIEBitmap& picture, TCodecWriteContext& ctx, std::vector<std::uint8_t>& out) {
    if (picture.IsEmpty()) Fail("Nothing to write");
    TIEBitmap holder;
    const TIEBitmap* alpha = picture.AlphaPlaneIfAny();
    const TIEPixelFormat own = picture.PixelFormat();
    // Bilevel, gray and palette bitmaps without alpha are written in their own form. Everything
    // else is converted to 24-bit colour in holder, which must live as long as src.
    const bool keepOwn = !alpha && (own == ie1g || own == ie8g || own == ie8p);
    const TIEBitmap& src = keepOwn ? picture : codec::AsRGB24(picture, holder);
    const int w = src.Width(), h = src.Height();

    std::vector<std::uint8_t> bytes;
    TTiffMemory mem;
    mem.out = &bytes;
    TTiffPtr tif = OpenTiff(mem, "w");
    if (!tif) FailTiff(mem, "cannot start writing");
    TIFF* t = tif.get();

    // The defaults describe 8-bit RGB; spp becomes 4 when an alpha byte is written after each
    // pixel's colour.
    std::uint16_t spp = 3, bps = 8, photometric = PHOTOMETRIC_RGB;
    if (keepOwn && own == ie1g) {
        spp = 1;
        bps = 1;
        photometric = PHOTOMETRIC_MINISBLACK;
    } else if (keepOwn && own == ie8g) {
        spp = 1;
        photometric = PHOTOMETRIC_MINISBLACK;
    } else if (keepOwn && own == ie8p) {
        spp = 1;
        photometric = PHOTOMETRIC_PALETTE;
    } else if (alpha) {
        spp = 4;
    }
    // LZW is used unless the parameter asks for another scheme, and unknown values also get LZW.
    int compression = COMPRESSION_LZW;
    switch (ctx.Params.TIFF_Compression) {
        case ioTIFF_Uncompressed: compression = COMPRESSION_NONE; break;
        case ioTIFF_Deflate: compression = COMPRESSION_ADOBE_DEFLATE; break;
        case ioTIFF_PackBits: compression = COMPRESSION_PACKBITS; break;
        case ioTIFF_JPEG:
            // JPEG holds only 8-bit gray or colour; everything else stays lossless.
            compression = (bps == 8 && photometric != PHOTOMETRIC_PALETTE && spp != 4) ? COMPRESSION_JPEG
                                                                                      : COMPRESSION_LZW;
            break;
        default: break;
    }

    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(h));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bps);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    if (spp == 4) {
        const std::uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (compression == COMPRESSION_JPEG) {
        // Quality is clamped into 1..100.
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, std::clamp(ctx.Params.JPEG_Quality, 1, 100));
        if (photometric == PHOTOMETRIC_RGB) {
            // RGB data is stored as YCbCr, and JPEGCOLORMODE_RGB lets libtiff accept RGB scanlines
            // and convert them itself. The tag is set here, ahead of the colour mode, and again
            // below with the same value.
            photometric = PHOTOMETRIC_YCBCR;
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        }
    } else if ((compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE) && bps == 8 &&
               photometric != PHOTOMETRIC_PALETTE) {
        // The horizontal predictor stores differences between neighbouring samples, for 8-bit gray
        // or colour under LZW or Deflate only; palette indices and 1-bit data are left as they
        // are.
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    if (photometric == PHOTOMETRIC_PALETTE) {
        // The colour map always has 256 entries per channel. 8-bit values are scaled by 257 so
        // that 255 becomes 65535, and entries past the end of the bitmap's palette are black.
        std::vector<std::uint16_t> r(256), g(256), b(256);
        for (int i = 0; i < 256; ++i) {
            const RGB c = i < int(src.Palette().size()) ? src.Palette()[i] : RGB{};
            r[i] = std::uint16_t(c.r * 257);
            g[i] = std::uint16_t(c.g * 257);
            b[i] = std::uint16_t(c.b * 257);
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    const auto& meta = src.Metadata();
    if (meta.dpiX > 0 && meta.dpiY > 0) {
        // Resolution is always written in inches, the unit of the dpi values kept in the metadata.
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, float(meta.dpiX));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, float(meta.dpiY));
    }
    std::uint32_t rowsPerStrip = TIFFDefaultStripSize(t, 0);
    // JPEG strips are rounded down to a multiple of 16 rows, with at least 16: a default of 37
    // becomes 32, and 10 becomes 16.
    if (compression == COMPRESSION_JPEG) rowsPerStrip = std::max<std::uint32_t>(16, rowsPerStrip - rowsPerStrip % 16);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);

    // Room for one interleaved row, plus a few spare bytes.
    std::vector<std::uint8_t> row(std::size_t(w) * spp + 8);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = src.Scanline(y);
        if (spp == 1) {
            // Single-sample rows are copied as they are: (w+7)/8 packed bytes at 1 bit, w bytes at
            // 8 bits.
            std::memcpy(row.data(), s, std::size_t(bps == 1 ? (w + 7) / 8 : w));
        } else {
            const std::uint8_t* a = alpha ? alpha->Scanline(y) : nullptr;
            std::uint8_t* d = row.data();
            // Colour is turned from the bitmap's blue-first order into RGB, and when alpha is
            // present its byte follows each pixel.
            for (int x = 0; x < w; ++x, s += 3) {
                *d++ = s[2];
                *d++ = s[1];
                *d++ = s[0];
                if (a) *d++ = a[x];
            }
        }
        if (TIFFWriteScanline(t, row.data(), std::uint32_t(y), 0) < 0) FailTiff(mem, "write error");
    }
    // The directory must be written before closing, and closing through reset flushes the rest.
    // Errors raised while closing show up only in mem.error, hence the check after it.
    if (!TIFFWriteDirectory(t)) FailTiff(mem, "write error");
    tif.reset();
    if (mem.error[0]) FailTiff(mem, "write error");
    // bytes is appended to out only after every step has succeeded, so a failed write leaves out
    // as it was.
    out.insert(out.end(), bytes.begin(), bytes.end());
}

const bool registered = RegisterCodec({
    .Name = "TIFF",
    .IOType = ioTIFF,
    .ReadExtensions = {"TIFF", "TIF", "FAX", "G3N", "G3F", "XIF"},
    .WriteExtensions = {"TIF", "TIFF", "FAX", "G3F", "G3N", "XIF"},
    .Sniff = [](std::span<const std::uint8_t> head) {
        // Accepts the two TIFF byte-order marks, II for little-endian and MM for big-endian,
        // followed by 42 for classic TIFF or 43 for BigTIFF in that byte order.
        return head.size() >= 4 && ((head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
                                    (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43)));
    },
    .Read = ReadTiff,
    .Write = WriteTiff,
    .MultiFrame = true,
    .Lossless = true,
    .AlphaKind = 1,
});

}  // namespace
}  // namespace vellumor
