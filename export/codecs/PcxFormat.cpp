/*
 * Reads and writes PaintBrush pictures. ParseHeader checks the 128-byte header and derives the
 * size, and LooksLikePcx reuses it, so sniffing and reading accept the same headers.
 * ReadPcxPicture picks a palette (the 256-colour tail, the header palette or the EGA table) and a
 * pixel format. It then takes each scan line either straight from the body or through
 * TPcxRleReader, and hands it to ConvertLine. WritePcxPicture chooses bits and planes from the
 * pixel format, fills the header, splits each row into planes and compresses every plane with
 * EncodeLine, then appends a palette tail for 8-bit single-plane output.
 */
#include "export/codecs/PcxFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "export/codecs/CodecUtil.h"

namespace vellumor::morecodecs {
namespace {

[[noreturn]] void Bad(const std::string& why) { codec::Fail("PCX: " + why); }

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kPaletteTail = 769;  // 0x0C marker and 256 RGB triples at the end of the file

// Fields decoded from the header. palette16 points into the caller's data, so the header must not
// outlive that buffer.
struct TPcxHeader {
    int version = 0;
    int encoding = 0;
    int bitsPerPixel = 0;
    int planes = 0;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    int hdpi = 0, vdpi = 0;
    const std::uint8_t* palette16 = nullptr;
};

// Lists the bits and planes combinations that ConvertLine can decode; any other combination is
// refused before allocation.
bool SupportedLayout(int bits, int planes) {
    switch (bits) {
        case 1: return planes >= 1 && planes <= 4;
        case 2: case 4: return planes == 1;
        case 8: return planes == 1 || planes == 3 || planes == 4;
        default: return false;
    }
}

TPcxHeader ParseHeader(std::span<const std::uint8_t> data) {
    codec::TByteReader in(data);
    TPcxHeader h;
    // Byte 0 must be 0x0A. It is followed by the version, encoding, bits per pixel, the picture
    // window (xmin, ymin, xmax, ymax), the resolution, the 48-byte 16-colour palette, a reserved
    // byte, the plane count and the bytes per plane line.
    if (in.U8() != 0x0A) Bad("not a PCX picture");
    h.version = in.U8();
    h.encoding = in.U8();
    h.bitsPerPixel = in.U8();
    const int xmin = in.U16LE(), ymin = in.U16LE(), xmax = in.U16LE(), ymax = in.U16LE();
    h.hdpi = in.U16LE();
    h.vdpi = in.U16LE();
    h.palette16 = in.Bytes(48).data();
    in.Skip(1);
    h.planes = in.U8();
    h.bytesPerLine = in.U16LE();
    // Skips the rest of the fixed header, leaving the reader at offset 128.
    in.Skip(kHeaderSize - in.Pos());
    if (h.version != 0 && h.version != 2 && h.version != 3 && h.version != 4 && h.version != 5)
        Bad("unknown version " + std::to_string(h.version));
    if (h.encoding != 0 && h.encoding != 1) Bad("unknown encoding");
    if (!SupportedLayout(h.bitsPerPixel, h.planes))
        Bad("unsupported layout of " + std::to_string(h.bitsPerPixel) + " bits in " + std::to_string(h.planes) +
                " planes");
    if (xmax < xmin || ymax < ymin) Bad("invalid picture window");
    // The window is inclusive: xmin 0 and xmax 639 give a width of 640.
    h.width = xmax - xmin + 1;
    h.height = ymax - ymin + 1;
    codec::CheckPictureSize(h.width, h.height);
    // Each plane line must hold width * bits bits, so 640 pixels at 1 bit need bytesPerLine of at
    // least 80. This also keeps bytesPerLine at least 1, so a scan line is never zero bytes.
    if (std::int64_t(h.bytesPerLine) * 8 < std::int64_t(h.width) * h.bitsPerPixel)
        Bad("bytes per line too small for the width");
    return h;
}

// The 16-colour palette used by pictures of version 3, which carry none of their own.
constexpr std::array<RGB, 16> kEgaPalette = {{
    {0, 0, 0}, {170, 0, 0}, {0, 170, 0}, {170, 170, 0}, {0, 0, 170}, {170, 0, 170}, {0, 85, 170}, {170, 170, 170},
    {85, 85, 85}, {255, 85, 85}, {85, 255, 85}, {255, 255, 85}, {85, 85, 255}, {255, 85, 255}, {85, 255, 255},
    {255, 255, 255},
}};

// Expands the run-length stream line by line. Runs may continue into the next line (some writers
// do that), so the state lives across calls.
class TPcxRleReader {
public:
    explicit TPcxRleReader(std::span<const std::uint8_t> body) : body_(body) {}

    // Fills exactly n bytes. A pending run is used first. A byte with both top bits set starts a
    // run, with its length in the low 6 bits and its value in the next byte; any other byte is a
    // literal. A run too long for the line keeps its rest in runLeft_ for the next call. Example:
    // C3 07 gives 07 07 07.
    void NextLine(std::uint8_t* line, std::size_t n) {
        std::size_t i = 0;
        const std::uint8_t* src = body_.data();
        const std::size_t size = body_.size();
        while (i < n) {
            if (runLeft_) {
                const std::size_t k = std::min<std::size_t>(runLeft_, n - i);
                std::memset(line + i, runValue_, k);
                runLeft_ -= int(k);
                i += k;
                continue;
            }
            // Running out of input before n bytes are filled is an error, not a short line.
            if (pos_ >= size) Bad("compressed data ends early");
            const std::uint8_t b = src[pos_++];
            if ((b & 0xC0) != 0xC0) {
                line[i++] = b;
                continue;
            }
            if (pos_ >= size) Bad("compressed data ends early");
            // A count byte of 0xC0 gives an empty run; the loop just reads the next byte.
            runLeft_ = b & 0x3F;
            runValue_ = src[pos_++];
        }
    }

private:
    std::span<const std::uint8_t> body_;
    std::size_t pos_ = 0;
    int runLeft_ = 0;
    std::uint8_t runValue_ = 0;
};

// True only when every entry i is exactly (i, i, i), which lets an 8-bit picture be read as gray.
bool IsGrayRamp(const std::array<RGB, 256>& pal) {
    for (int i = 0; i < 256; ++i)
        if (pal[i].r != i || pal[i].g != i || pal[i].b != i) return false;
    return true;
}

// Decodes row y from one scan line that holds all planes one after another, each bytesPerLine
// long. The switch key is bits * 10 + planes, so 8 bits in 3 planes is 83.
void ConvertLine(const TPcxHeader& h, const std::uint8_t* line, TIEBitmap& out, int y) {
    std::uint8_t* row = out.Scanline(y);
    const int w = h.width;
    const std::size_t bpl = std::size_t(h.bytesPerLine);
    switch (h.bitsPerPixel * 10 + h.planes) {
        case 11: {
            const int bytes = (w + 7) / 8;
            std::memcpy(row, line, std::size_t(bytes));
            // Clears the padding bits of the last byte. For w = 10, 0xFF00 >> 2 truncated to a
            // byte is 0xC0, which keeps the two real pixels.
            if (w % 8) row[bytes - 1] &= std::uint8_t(0xFF00 >> (w % 8));
            break;
        }
        case 12: case 13: case 14:
            for (int x = 0; x < w; ++x) {
                const int shift = 7 - (x & 7);
                int index = 0;
                // Plane p supplies bit p of the palette index, and the first pixel of each byte
                // sits in its top bit.
                for (int p = 0; p < h.planes; ++p) index |= ((line[p * bpl + (x >> 3)] >> shift) & 1) << p;
                row[x] = std::uint8_t(index);
            }
            break;
        case 21:
            // Four 2-bit pixels per byte, the first in the top two bits.
            for (int x = 0; x < w; ++x) row[x] = (line[x >> 2] >> (6 - 2 * (x & 3))) & 3;
            break;
        case 41:
            for (int x = 0; x < w; ++x) row[x] = (x & 1) ? (line[x >> 1] & 0x0F) : (line[x >> 1] >> 4);
            break;
        case 81:
            std::memcpy(row, line, std::size_t(w));
            break;
        case 83: case 84: {
            const std::uint8_t* r = line;
            const std::uint8_t* g = line + bpl;
            const std::uint8_t* b = line + 2 * bpl;
            for (int x = 0; x < w; ++x) {
                // The planes are red, green and blue, and the bitmap stores them as blue, green,
                // red.
                row[3 * x] = b[x];
                row[3 * x + 1] = g[x];
                row[3 * x + 2] = r[x];
            }
            // The fourth plane becomes the alpha plane; its opacity is rechecked after the last
            // row.
            if (h.planes == 4) std::memcpy(out.AlphaPlane().Scanline(y), line + 3 * bpl, std::size_t(w));
            break;
        }
        default: break;
    }
}

// Run-length encodes one plane's line: runs of up to 63, and any byte with both top bits set is
// written as a run so it cannot be taken for a count.
void EncodeLine(const std::uint8_t* src, std::size_t n, std::vector<std::uint8_t>& out) {
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = src[i];
        std::size_t run = 1;
        while (i + run < n && run < 63 && src[i + run] == b) ++run;
        // Example: 05 05 05 07 becomes C3 05 07, and a lone C5 becomes C1 C5.
        if (run > 1 || (b & 0xC0) == 0xC0) {
            out.push_back(std::uint8_t(0xC0 | run));
            out.push_back(b);
        } else {
            out.push_back(b);
        }
        i += run;
    }
}

// Decides whether an ie8p picture fits 1 bit in 4 planes: any index of 16 or more forces 8 bits.
bool UsesOnlyFirst16(const TIEBitmap& picture) {
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* row = picture.Scanline(y);
        for (int x = 0; x < picture.Width(); ++x)
            if (row[x] >= 16) return false;
    }
    return true;
}

// A non-positive resolution is written as 72. Any other value is rounded and capped at 65535 to
// fit the 16-bit field.
int DpiField(double dpi) { return dpi > 0 ? int(std::min(65535.0, std::nearbyint(dpi))) : 72; }

}  // namespace

// Needs the whole 128-byte header. A header that ParseHeader rejects with an EVellumorError gives
// false instead of an exception.
bool LooksLikePcx(std::span<const std::uint8_t> head) {
    if (head.size() < kHeaderSize || head[0] != 0x0A) return false;
    try {
        ParseHeader(head.first(kHeaderSize));
        return true;
    } catch (const EVellumorError&) {
        return false;
    }
}

void ReadPcxPicture(std::span<const std::uint8_t> data, TIEBitmap& out, const std::function<void(int)>& progress) {
    const TPcxHeader h = ParseHeader(data);
    std::span<const std::uint8_t> body = data.subspan(kHeaderSize);

    std::array<RGB, 256> palette{};
    bool hasPalette256 = false;
    // The 256-colour tail is looked for only in 8-bit single-plane pictures, and only when the
    // byte 769 bytes from the end is 0x0C. The body is then shortened so pixel data never reads
    // into it.
    if (h.bitsPerPixel == 8 && h.planes == 1 && body.size() >= kPaletteTail &&
        data[data.size() - kPaletteTail] == 0x0C) {
        hasPalette256 = true;
        const std::uint8_t* p = data.data() + data.size() - kPaletteTail + 1;
        for (int i = 0; i < 256; ++i) palette[i] = RGB{p[3 * i + 2], p[3 * i + 1], p[3 * i]};
        body = body.first(body.size() - kPaletteTail);
    } else if (h.bitsPerPixel * h.planes <= 4) {
        for (int i = 0; i < 16; ++i) {
            const std::uint8_t* p = h.palette16 + 3 * i;
            palette[i] = h.version == 3 ? kEgaPalette[i] : RGB{p[2], p[1], p[0]};
        }
    }

    // 1 bit in 1 plane becomes ie1g, and 8 bits in 3 or 4 planes become ie24RGB. 8 bits with no
    // tail palette or a gray-ramp one become ie8g. Everything else, including 8 bits with a colour
    // tail, becomes ie8p.
    TIEPixelFormat format = ie8p;
    if (h.bitsPerPixel == 1 && h.planes == 1) format = ie1g;
    else if (h.bitsPerPixel == 8 && h.planes >= 3) format = ie24RGB;
    else if (h.bitsPerPixel == 8 && (!hasPalette256 || IsGrayRamp(palette))) format = ie8g;

    const std::size_t lineBytes = std::size_t(h.planes) * std::size_t(h.bytesPerLine);
    if (h.encoding == 0 && body.size() / lineBytes < std::size_t(h.height)) Bad("pixel data ends early");
    // Every compressed byte yields at most 63 bytes: a file far too short for its size is refused
    // before the picture is allocated.
    if (h.encoding == 1 && body.size() * 63 < lineBytes * std::size_t(h.height))
        Bad("compressed data ends early");

    out.Allocate(h.width, h.height, format);
    if (format == ie8p) std::copy(palette.begin(), palette.end(), out.Palette().begin());
    out.Metadata().dpiX = h.hdpi;
    out.Metadata().dpiY = h.vdpi;

    std::vector<std::uint8_t> line(lineBytes);
    // One reader serves the whole picture, so runs may span lines.
    TPcxRleReader rle(body);
    codec::TProgress rowsDone(progress);
    for (int y = 0; y < h.height; ++y) {
        const std::uint8_t* src;
        if (h.encoding == 1) {
            rle.NextLine(line.data(), lineBytes);
            src = line.data();
        } else {
            src = body.data() + std::size_t(y) * lineBytes;
        }
        ConvertLine(h, src, out, y);
        rowsDone.Rows(y + 1, h.height);
    }
    if (out.HasAlphaPlane()) out.AlphaPlane().RecheckAllOpaque();
}

void WritePcxPicture(const TIEBitmap& picture, std::vector<std::uint8_t>& out) {
    const int w = picture.Width(), h = picture.Height();
    if (w <= 0 || h <= 0) Bad("empty picture");
    // The header stores width and height minus one in 16 bits, so 65536 is the largest size that
    // fits.
    if (w > 65536 || h > 65536) Bad("picture too large for the format");

    TIEBitmap scratch;
    const TIEBitmap* src = &picture;
    int bits = 8, planes = 3;
    switch (picture.PixelFormat()) {
        case ie1g: bits = 1; planes = 1; break;
        case ie8p:
            // Palette pictures that use only indexes 0 to 15 get 1 bit in 4 planes with the header
            // palette. Others get 8 bits with a tail palette.
            if (UsesOnlyFirst16(picture)) { bits = 1; planes = 4; }
            else { bits = 8; planes = 1; }
            break;
        case ie8g: bits = 8; planes = 1; break;
        // Every other format, ie24RGB included, goes through AsRGB24 into scratch and is written
        // as 8 bits in 3 planes.
        default: src = &codec::AsRGB24(picture, scratch); break;
    }
    // Plane lines are rounded up to an even byte count: 641 pixels at 1 bit give (641 + 15) / 16 *
    // 2 = 82 bytes.
    const int bpl = int(((std::int64_t(w) * bits + 15) / 16) * 2);

    const std::size_t start = out.size();
    out.resize(start + kHeaderSize, 0);
    std::uint8_t* hdr = out.data() + start;
    // Manufacturer 0x0A, version 5 and RLE encoding. The window starts at 0,0 because those bytes
    // stay zero.
    hdr[0] = 0x0A;
    hdr[1] = 5;
    hdr[2] = 1;
    hdr[3] = std::uint8_t(bits);
    auto put16 = [&](int at, int v) {
        hdr[at] = std::uint8_t(v);
        hdr[at + 1] = std::uint8_t(v >> 8);
    };
    put16(8, w - 1);
    put16(10, h - 1);
    put16(12, DpiField(picture.Metadata().dpiX));
    put16(14, DpiField(picture.Metadata().dpiY));
    if (bits == 1 && planes == 1) {
        std::memset(hdr + 19, 255, 3);  // entry 1 white, entry 0 black
    } else if (planes == 4) {
        for (int i = 0; i < 16; ++i) {
            const RGB c = picture.Palette()[i];
            hdr[16 + 3 * i] = c.r;
            hdr[17 + 3 * i] = c.g;
            hdr[18 + 3 * i] = c.b;
        }
    }
    hdr[65] = std::uint8_t(planes);
    put16(66, bpl);
    // Palette type field: 2 for gray pictures, 1 for the rest.
    put16(68, picture.PixelFormat() == ie8g ? 2 : 1);

    std::vector<std::uint8_t> line(std::size_t(planes) * bpl);
    // Reserves space for an assumed 2:1 compression, only to cut down reallocations.
    out.reserve(out.size() + std::size_t(h) * line.size() / 2);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = src->Scanline(y);
        // The line is cleared for each row, so padding bytes are zero and the 4-plane path can OR
        // bits into it.
        std::fill(line.begin(), line.end(), 0);
        if (planes == 3) {
            for (int x = 0; x < w; ++x) {
                // Splits the BGR row into red, green and blue planes, the reverse of ConvertLine's
                // case 83.
                line[x] = row[3 * x + 2];
                line[bpl + x] = row[3 * x + 1];
                line[2 * bpl + x] = row[3 * x];
            }
        } else if (planes == 4) {
            for (int x = 0; x < w; ++x)
                for (int p = 0; p < 4; ++p)
                    if ((row[x] >> p) & 1) line[p * bpl + (x >> 3)] |= std::uint8_t(0x80 >> (x & 7));
        } else if (bits == 1) {
            std::memcpy(line.data(), row, std::size_t(w + 7) / 8);
            if (w % 8) line[(w + 7) / 8 - 1] &= std::uint8_t(0xFF00 >> (w % 8));
        } else {
            std::memcpy(line.data(), row, std::size_t(w));
        }
        // Each plane is compressed on its own, so no run crosses from one plane into the next.
        for (int p = 0; p < planes; ++p) EncodeLine(line.data() + std::size_t(p) * bpl, std::size_t(bpl), out);
    }

    // The tail is 0x0C followed by 256 triples: a gray ramp for ie8g, the bitmap palette for ie8p.
    if (bits == 8 && planes == 1) {
        out.push_back(0x0C);
        for (int i = 0; i < 256; ++i) {
            const RGB c = picture.PixelFormat() == ie8g ? RGB{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)}
                                                         : picture.Palette()[i];
            out.push_back(c.r);
            out.push_back(c.g);
            out.push_back(c.b);
        }
    }
}

}  // namespace vellumor::morecodecs
