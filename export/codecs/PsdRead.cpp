/*
 * Decodes the merged picture of a Photoshop document into a TIEBitmap. ReadPsd reads the header
 * through ReadHeader, then the colour table and the resource blocks through ReadResources, and
 * from the layer section only the sign of the layer count. For RLE data it then builds an offset
 * table over the rows of the channels it uses. Rows are decoded in parallel bands: each channel
 * row is used in place or expanded by UnpackBitsRow into a per-band buffer, and ConvertRow turns
 * the channel rows into one output row plus alpha. Resolution and ICC profile go into the metadata
 * last.
 */
#include <algorithm>
#include <cstring>

#include "export/codecs/CodecUtil.h"
#include "export/codecs/Psd.h"
#include "imaging/ParallelRows.h"

namespace vellumor::psd {
namespace {

// Prefixes every error message with PSD.
[[noreturn]] void Bad(const std::string& why) { codec::Fail("PSD: " + why); }

enum TPsdMode : int {
    pmBitmap = 0, pmGrayscale = 1, pmIndexed = 2, pmRGB = 3, pmCMYK = 4, pmMultichannel = 7, pmDuotone = 8, pmLab = 9,
};

// The channels a mode needs before any extra channels; modes not listed need one.
int BaseChannels(int mode) {
    switch (mode) {
        case pmRGB: case pmLab: return 3;
        case pmCMYK: return 4;
        default: return 1;
    }
}

struct TPsdHeader {
    int version = 1;
    int channels = 0;
    int width = 0, height = 0;
    int depth = 0;
    int mode = 0;
};

// Reads the fixed header in file order and checks each field, so later code can rely on these
// ranges.
TPsdHeader ReadHeader(codec::TByteReader& in) {
    TPsdHeader h;
    if (std::memcmp(in.Bytes(4).data(), "8BPS", 4) != 0) Bad("not a Photoshop document");
    h.version = in.U16BE();
    if (h.version != 1 && h.version != 2) Bad("unknown version " + std::to_string(h.version));
    // Six reserved bytes.
    in.Skip(6);
    h.channels = in.U16BE();
    if (h.channels < 1 || h.channels > 56) Bad("invalid channel count");
    const std::uint32_t height = in.U32BE(), width = in.U32BE();
    // The large-document variant allows sides ten times longer.
    const std::uint32_t maxSide = h.version == 1 ? 30000 : 300000;
    if (width == 0 || height == 0 || width > maxSide || height > maxSide) Bad("invalid picture size");
    h.width = int(width);
    h.height = int(height);
    h.depth = in.U16BE();
    if (h.depth != 1 && h.depth != 8 && h.depth != 16 && h.depth != 32) Bad("invalid depth");
    h.mode = in.U16BE();
    switch (h.mode) {
        case pmBitmap: case pmGrayscale: case pmIndexed: case pmRGB: case pmCMYK: case pmMultichannel:
        case pmDuotone: case pmLab: break;
        default: Bad("unknown colour mode " + std::to_string(h.mode));
    }
    // Bitmap mode requires depth 1, and depth 1 requires bitmap mode.
    if ((h.mode == pmBitmap) != (h.depth == 1)) Bad("bitmap mode and 1-bit depth go together");
    if (h.mode == pmIndexed && h.depth != 8) Bad("indexed pictures have 8 bits");
    // Guarantees that every base channel ConvertRow reads exists in the file.
    if (h.channels < BaseChannels(h.mode)) Bad("fewer channels than the colour mode needs");
    return h;
}

struct TResources {
    int transparentIndex = -1;
    double dpiX = 0, dpiY = 0;
    std::vector<std::uint8_t> icc;
};

// Resource blocks are optional extras: a damaged block ends the scan without refusing the picture.
TResources ReadResources(std::span<const std::uint8_t> block) {
    TResources res;
    codec::TByteReader r(block);
    try {
        // Each block holds a signature, an id, a padded Pascal name, a 32-bit size and its data
        // padded to even length; 12 bytes is the smallest block header.
        while (r.Remaining() >= 12) {
            r.Skip(4);  // signature
            const int id = r.U16BE();
            const int nameLength = r.U8();
            // The length byte plus the name is padded to an even count: length 0 skips 1 byte,
            // length 3 skips 3.
            r.Skip(std::size_t(nameLength) + ((nameLength + 1) & 1));  // Pascal name padded to even
            const std::uint32_t size = r.U32BE();
            auto data = r.Bytes(size);
            // Odd-sized data carries one pad byte, which a block at the very end may omit.
            if ((size & 1) && r.Remaining()) r.Skip(1);
            // The ids checked here and below fill the transparent palette index, the resolution
            // and the ICC profile; other blocks are skipped.
            if (id == 0x0417 && size >= 2) res.transparentIndex = (data[0] << 8) | data[1];
            if (id == 0x03ED && size >= 16) {
                codec::TByteReader d(data);
                // Resolutions are 16.16 fixed point, so 0x00480000 gives 72.0.
                res.dpiX = d.U32BE() / 65536.0;
                d.Skip(4);
                res.dpiY = d.U32BE() / 65536.0;
            }
            if (id == 0x040F) res.icc.assign(data.begin(), data.end());
        }
    } catch (const EVellumorError&) {
    }
    return res;
}

// Rounds a big-endian 16-bit sample to 8 bits: 0x8000 (32768) gives 128, and 65535 gives 255.
inline std::uint8_t To8(const std::uint8_t* p) {
    const unsigned v = (unsigned(p[0]) << 8) | p[1];
    return std::uint8_t((v * 255 + 32767) / 65535);
}

// One output row from the channels' rows (`ch[c]` points at channel c's row in file layout).
void ConvertRow(const TPsdHeader& h, const std::uint8_t* const* ch, int alphaChannel, std::uint8_t* dst,
                std::uint8_t* alpha) {
    // The output layout follows the allocated format: packed bits, one byte, or three bytes in
    // blue-green-red order.
    const int w = h.width;
    const bool wide = h.depth == 16;
    auto sample = [wide](const std::uint8_t* row, int x) { return wide ? To8(row + 2 * x) : row[x]; };
    switch (h.mode) {
        case pmBitmap: {
            const int bytes = (w + 7) / 8;
            for (int i = 0; i < bytes; ++i) dst[i] = std::uint8_t(~ch[0][i]);  // 1 is black in the file
            // Clears padding bits after the inversion: w = 10 leaves 2 bits in the last byte, and
            // 0xFF00>>2 truncates to mask 0xC0.
            if (w % 8) dst[bytes - 1] &= std::uint8_t(0xFF00 >> (w % 8));
            break;
        }
        case pmIndexed:
            // Indexed rows are 8-bit palette indices, as ReadHeader requires depth 8 for them.
            std::memcpy(dst, ch[0], std::size_t(w));
            break;
        case pmGrayscale: case pmDuotone:
            if (wide) {
                for (int x = 0; x < w; ++x) dst[x] = To8(ch[0] + 2 * x);
            } else {
                std::memcpy(dst, ch[0], std::size_t(w));
            }
            break;
        case pmRGB:
            if (!wide) {
                const std::uint8_t *r = ch[0], *g = ch[1], *b = ch[2];
                for (int x = 0; x < w; ++x) {
                    dst[3 * x] = b[x];
                    dst[3 * x + 1] = g[x];
                    dst[3 * x + 2] = r[x];
                }
            } else {
                for (int x = 0; x < w; ++x) {
                    dst[3 * x] = To8(ch[2] + 2 * x);
                    dst[3 * x + 1] = To8(ch[1] + 2 * x);
                    dst[3 * x + 2] = To8(ch[0] + 2 * x);
                }
            }
            break;
        case pmCMYK:
            // The file stores 255 for no ink; each colour is its channel times black's.
            for (int x = 0; x < w; ++x) {
                // Example: c = 255 and k = 128 give (255*128+127)/255 = 128.
                const unsigned k = sample(ch[3], x);
                dst[3 * x] = std::uint8_t((sample(ch[2], x) * k + 127) / 255);
                dst[3 * x + 1] = std::uint8_t((sample(ch[1], x) * k + 127) / 255);
                dst[3 * x + 2] = std::uint8_t((sample(ch[0], x) * k + 127) / 255);
            }
            break;
        default: break;
    }
    // Alpha comes from the channel right after the base ones and is scaled like the colour
    // samples.
    if (alpha && alphaChannel >= 0) {
        if (wide) {
            for (int x = 0; x < w; ++x) alpha[x] = To8(ch[alphaChannel] + 2 * x);
        } else {
            std::memcpy(alpha, ch[alphaChannel], std::size_t(w));
        }
    }
}

}  // namespace

// Checks the signature, a zero high byte and version 1 or 2; 26 bytes is the fixed header length.
bool LooksLikePsd(std::span<const std::uint8_t> head) {
    return head.size() >= 26 && std::memcmp(head.data(), "8BPS", 4) == 0 && head[4] == 0 &&
           (head[5] == 1 || head[5] == 2);
}

// Literal runs (control 0..127) copy control+1 bytes, repeat runs (-1..-127) write the next byte
// 1-control times, and -128 is skipped. For example FD 41 writes 41 four times. Source bytes are
// consumed in full even when the output is clipped.
bool UnpackBitsRow(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst) {
    std::size_t i = 0, o = 0;
    const std::size_t n = dst.size(), size = src.size();
    while (o < n) {
        if (i >= size) return false;
        const int c = std::int8_t(src[i++]);
        if (c >= 0) {
            const std::size_t k = std::size_t(c) + 1;
            if (size - i < k) return false;
            std::memcpy(dst.data() + o, src.data() + i, std::min(k, n - o));
            i += k;
            o += std::min(k, n - o);
        } else if (c != -128) {
            if (i >= size) return false;
            const std::size_t k = std::min<std::size_t>(std::size_t(1 - c), n - o);
            std::memset(dst.data() + o, src[i++], k);
            o += k;
        }
    }
    return true;
}

void ReadPsd(std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) {
    codec::TByteReader in(data);
    const TPsdHeader h = ReadHeader(in);
    // Depth 32 passes ReadHeader but is refused here.
    if (h.depth == 32) Bad("32-bit pictures are not supported");
    if (h.mode == pmLab || h.mode == pmMultichannel) Bad("colour mode not supported");
    codec::CheckPictureSize(h.width, h.height);
    const bool psb = h.version == 2;

    const std::uint32_t colourDataLength = in.U32BE();
    auto colourData = in.Bytes(colourDataLength);
    // The table holds 256 entries as three 256-byte runs, read below at offsets 0, 256 and 512.
    if (h.mode == pmIndexed && colourDataLength < 768) Bad("indexed picture without its colour table");
    const std::uint32_t resourcesLength = in.U32BE();
    const TResources res = ReadResources(in.Bytes(resourcesLength));

    // Layer and mask section: only the layer count's sign matters for the merged picture.
    const std::uint64_t layerSectionLength = psb ? (std::uint64_t(in.U32BE()) << 32) | in.U32BE() : in.U32BE();
    if (layerSectionLength > in.Remaining()) Bad("layer section runs past the end of the file");
    const std::size_t layerSectionEnd = in.Pos() + std::size_t(layerSectionLength);
    int layerCount = 0;
    // Enough room for the info length and the 2-byte count: 4+2 bytes, or 8+2 in PSB.
    if (layerSectionLength >= (psb ? 10u : 6u)) {
        const std::uint64_t layerInfoLength = psb ? (std::uint64_t(in.U32BE()) << 32) | in.U32BE() : in.U32BE();
        // A negative count marks the first extra channel as the merged picture's transparency.
        if (layerInfoLength >= 2) layerCount = std::int16_t(in.U16BE());
    }
    // Jumps past the whole section, whatever was read inside it.
    in.Seek(layerSectionEnd);

    const int compression = in.U16BE();
    if (compression != 0 && compression != 1) Bad("unsupported compression " + std::to_string(compression));

    const int base = BaseChannels(h.mode);
    const bool hasAlpha = h.channels > base && layerCount < 0;
    const int used = base + (hasAlpha ? 1 : 0);
    // Bytes per channel row: width 10 gives 2 bytes at depth 1 and 20 bytes at depth 16.
    const std::size_t rowBytes = h.depth == 1 ? (std::size_t(h.width) + 7) / 8 : std::size_t(h.width) * (h.depth / 8);
    const std::size_t rows = std::size_t(h.height);

    // Where each used channel row starts, relative to `pixels`.
    std::span<const std::uint8_t> pixels;
    std::vector<std::uint64_t> rowStart;
    if (compression == 0) {
        // Channels are stored one after another, each rows*rowBytes long, and only the used ones
        // must be present; dividing avoids overflow in the product.
        if (in.Remaining() / rowBytes / rows < std::size_t(used)) Bad("pixel data ends early");
        pixels = in.Bytes(in.Remaining());
    } else {
        // The count table lists every channel's rows, channel by channel, in 2-byte (PSD) or
        // 4-byte (PSB) entries. Offsets add up from the start of the data after the table; only
        // the used channels are summed, which works because they come first.
        const std::size_t countSize = psb ? 4 : 2;
        const std::size_t entries = std::size_t(h.channels) * rows;
        if (in.Remaining() / countSize < entries) Bad("row length table ends early");
        auto table = in.Bytes(entries * countSize);
        rowStart.resize(std::size_t(used) * rows + 1);
        std::uint64_t offset = 0;
        for (std::size_t i = 0; i < std::size_t(used) * rows; ++i) {
            rowStart[i] = offset;
            const std::uint8_t* p = table.data() + i * countSize;
            offset += psb ? (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3]
                          : std::uint32_t((p[0] << 8) | p[1]);
        }
        // The extra final entry lets row i span rowStart[i] to rowStart[i+1].
        rowStart.back() = offset;
        if (offset > in.Remaining()) Bad("compressed rows run past the end of the file");
        pixels = in.Bytes(in.Remaining());
    }

    TIEPixelFormat format = ie24RGB;
    switch (h.mode) {
        case pmBitmap: format = ie1g; break;
        case pmIndexed: format = ie8p; break;
        case pmGrayscale: case pmDuotone: format = ie8g; break;
        default: break;
    }
    out.Allocate(h.width, h.height, format);
    // The colour table becomes the 256-entry palette.
    if (format == ie8p)
        for (int i = 0; i < 256; ++i) out.Palette()[i] = RGB{colourData[512 + i], colourData[256 + i], colourData[i]};
    // A transparent index applies only to indexed pictures and must name a palette entry.
    const bool keyIndex = format == ie8p && res.transparentIndex >= 0 && res.transparentIndex < 256;
    TIEBitmap* alphaPlane = hasAlpha || keyIndex ? &out.AlphaPlane() : nullptr;

    codec::TProgress progress(ctx.Progress);
    // Each band has its own decode buffer. ch holds up to five rows, CMYK plus alpha being the
    // largest case.
    ParallelRowBands(h.height, [&](int y0, int y1) {
        std::vector<std::uint8_t> buffer(compression == 1 ? rowBytes * std::size_t(used) : 0);
        const std::uint8_t* ch[5] = {};
        for (int y = y0; y < y1; ++y) {
            for (int c = 0; c < used; ++c) {
                // Channel-major index: row y of channel c.
                const std::size_t index = std::size_t(c) * rows + std::size_t(y);
                if (compression == 0) {
                    ch[c] = pixels.data() + index * rowBytes;
                } else {
                    std::span<std::uint8_t> dst(buffer.data() + std::size_t(c) * rowBytes, rowBytes);
                    const auto src = pixels.subspan(std::size_t(rowStart[index]),
                                                    std::size_t(rowStart[index + 1] - rowStart[index]));
                    if (!UnpackBitsRow(src, dst)) Bad("compressed row ends early");
                    ch[c] = dst.data();
                }
            }
            std::uint8_t* alpha = alphaPlane ? alphaPlane->Scanline(y) : nullptr;
            ConvertRow(h, ch, hasAlpha ? base : -1, out.Scanline(y), alpha);
            // Pixels equal to the transparent index get alpha 0.
            if (keyIndex) {
                const std::uint8_t* row = out.Scanline(y);
                for (int x = 0; x < h.width; ++x)
                    if (row[x] == res.transparentIndex) alpha[x] = 0;
            }
            // The first band runs on the calling thread, the only one that may report.
            if (y0 == 0) progress.Rows(y + 1, y1);
        }
    });
    if (alphaPlane) alphaPlane->RecheckAllOpaque();
    // Resolution and ICC profile stay 0 or empty when the resource blocks lack them.
    out.Metadata().dpiX = res.dpiX;
    out.Metadata().dpiY = res.dpiY;
    out.Metadata().iccProfile = res.icc;
    ctx.Params.ImageCount = 1;
}

}  // namespace vellumor::psd
