// The portable anymap family: P1-P6 read (plain and raw, any maxval up to 65535), written raw as
// PBM, PGM or PPM by the file's extension (PXM and anything else as PPM). Bitmaps arrive as
// ie1g, graymaps as ie8g, pixmaps as ie24RGB.
#include <algorithm>
#include <cctype>
#include <string>

#include "export/codecs/CodecUtil.h"
#include "imaging/PixelRows.h"

namespace vellumor {
namespace {

using codec::Fail;

// Cursor over the whole file. Skip and Here do no bounds checks of their own: ReadPnm compares the
// byte count it needs with Remaining before any raw read, while Number, Bit and EndOfHeader test
// each byte themselves.
class TPnmParser {
public:
    explicit TPnmParser(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t Pos() const { return pos_; }
    std::size_t Remaining() const { return data_.size() - pos_; }
    const std::uint8_t* Here() const { return data_.data() + pos_; }
    void Skip(std::size_t n) { pos_ += n; }

    // A comment runs from '#' up to the line break but not through it; the next pass of the loop
    // consumes the break as whitespace. Stops at the first other byte or at the end of the data.
    void SkipSpaceAndComments() {
        while (pos_ < data_.size()) {
            const std::uint8_t c = data_[pos_];
            if (c == '#') {
                while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
            } else if (std::isspace(c)) {
                ++pos_;
            } else {
                break;
            }
        }
    }

    // Reads decimal digits after any spacing and fails as soon as the running value passes limit,
    // so the 64-bit accumulator never overflows. With limit 65535 the text 65536 fails on its last
    // digit.
    std::uint32_t Number(std::uint32_t limit) {
        SkipSpaceAndComments();
        if (pos_ >= data_.size() || !std::isdigit(data_[pos_])) Fail("PNM: number expected");
        std::uint64_t v = 0;
        while (pos_ < data_.size() && std::isdigit(data_[pos_])) {
            v = v * 10 + (data_[pos_++] - '0');
            if (v > limit) Fail("PNM: value out of range");
        }
        return std::uint32_t(v);
    }

    // A plain bitmap's digits may run together.
    int Bit() {
        // One character per call, so 0110 yields four bits; spacing and comments between bits are
        // skipped first.
        SkipSpaceAndComments();
        if (pos_ >= data_.size()) Fail("PNM: unexpected end of file");
        const std::uint8_t c = data_[pos_++];
        if (c != '0' && c != '1') Fail("PNM: bit expected");
        return c - '0';
    }

    // The single whitespace character that ends a raw header.
    void EndOfHeader() {
        // Only one byte is consumed because the raw samples that follow may themselves have
        // whitespace values.
        if (pos_ >= data_.size() || !std::isspace(data_[pos_])) Fail("PNM: malformed header");
        ++pos_;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

void ReadPnm(std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) {
    // Accepts P1 to P6 only; the kind digit is all that selects the layout below.
    if (data.size() < 3 || data[0] != 'P' || data[1] < '1' || data[1] > '6') Fail("Not a PNM file");
    const int kind = data[1] - '0';
    // P1-P3 are text and P4-P6 binary; P3 and P6 carry three samples per pixel, P1 and P4 one bit
    // per pixel.
    const bool plain = kind <= 3;
    const int channels = (kind == 3 || kind == 6) ? 3 : 1;
    const bool bitmap = kind == 1 || kind == 4;
    TPnmParser p(data);
    p.Skip(2);
    const std::uint32_t width = p.Number(0x7FFFFFFF);
    const std::uint32_t height = p.Number(0x7FFFFFFF);
    // Bitmap headers end after the height; a maxval is read only for the other kinds.
    const std::uint32_t maxval = bitmap ? 1 : p.Number(65535);
    if (maxval == 0) Fail("PNM: maxval must be at least 1");
    codec::CheckPictureSize(width, height);
    // Plain data needs no terminator check, since Number and Bit skip leading spacing themselves.
    if (!plain) p.EndOfHeader();

    const std::uint64_t samples = std::uint64_t(width) * height * channels;
    // Raw samples above 255 take two bytes, high byte first (see the sample lambda).
    const int sampleBytes = maxval > 255 ? 2 : 1;
    // Lower bound on the bytes still to come, checked before allocating. A P4 of 10x2 needs
    // (10+7)/8 = 2 bytes a row, 4 in all; plain text needs at least one character per sample;
    // other raw kinds need samples times sampleBytes.
    const std::uint64_t needed = kind == 4 ? std::uint64_t((width + 7) / 8) * height
                                 : plain   ? samples  // at least one character each
                                           : samples * sampleBytes;
    if (needed > p.Remaining()) Fail("PNM: file too short for its pixels");

    codec::TProgress progress(ctx.Progress);
    const int w = int(width), h = int(height);
    if (bitmap) {
        out.Allocate(w, h, ie1g);
        const std::size_t rowBytes = (width + 7) / 8;
        for (int y = 0; y < h; ++y) {
            std::uint8_t* d = out.Scanline(y);
            if (kind == 4) {
                // Inverting turns the file's black bits into ie1g's white bits; padding bits past
                // the width are inverted too.
                for (std::size_t i = 0; i < rowBytes; ++i) d[i] = std::uint8_t(~p.Here()[i]);  // 1 is black here
                p.Skip(rowBytes);
            } else {
                // Clear the row, then set MSB-first bits for white pixels: x = 10 sets mask 0x20
                // in byte 1.
                std::fill(d, d + rowBytes, std::uint8_t(0));
                for (int x = 0; x < w; ++x)
                    if (!p.Bit()) d[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
            }
            progress.Rows(y + 1, h);
        }
        ctx.Params.ImageCount = 1;
        return;
    }

    // Reads one sample in the file's encoding and rescales it to 0..255 with rounding: maxval 1023
    // and v 512 give (512*255+511)/1023 = 128. With maxval 255 the value passes through unchanged.
    auto sample = [&]() -> std::uint8_t {
        std::uint32_t v;
        if (plain) {
            v = p.Number(65535);
        } else if (sampleBytes == 2) {
            v = (std::uint32_t(p.Here()[0]) << 8) | p.Here()[1];
            p.Skip(2);
        } else {
            v = *p.Here();
            p.Skip(1);
        }
        if (v > maxval) Fail("PNM: sample above maxval");
        return maxval == 255 ? std::uint8_t(v) : std::uint8_t((v * 255 + maxval / 2) / maxval);
    };
    out.Allocate(w, h, channels == 3 ? ie24RGB : ie8g);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* d = out.Scanline(y);
        if (channels == 1) {
            for (int x = 0; x < w; ++x) d[x] = sample();
        } else {
            for (int x = 0; x < w; ++x, d += 3) {
                // The file gives red, green, blue; ie24RGB stores them in the reverse order.
                d[2] = sample();
                d[1] = sample();
                d[0] = sample();
            }
        }
        progress.Rows(y + 1, h);
    }
    ctx.Params.ImageCount = 1;
}

void Append(std::vector<std::uint8_t>& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

// Chooses the variant by the upper-cased extension; each branch appends its header and rows to out
// and returns.
void WritePnm(const TIEBitmap& picture, TCodecWriteContext& ctx, std::vector<std::uint8_t>& out) {
    if (picture.IsEmpty()) Fail("Nothing to write");
    const std::string ext = codec::UpperExtension(ctx.FileName);
    const int w = picture.Width(), h = picture.Height();
    const std::string size = std::to_string(w) + " " + std::to_string(h) + "\n";
    // Holds a converted copy when AsRGB24 needs one, so it must outlive the rgb pointers taken
    // from it below.
    TIEBitmap holder;

    if (ext == "PBM") {
        Append(out, "P4\n" + size);
        const std::size_t rowBytes = std::size_t((w + 7) / 8);
        // Only formats other than ie1g and ie8g go through RGB conversion.
        const TIEBitmap* rgb = picture.PixelFormat() == ie1g || picture.PixelFormat() == ie8g
                                   ? nullptr
                                   : &codec::AsRGB24(picture, holder);
        std::vector<std::uint8_t> row(rowBytes);
        for (int y = 0; y < h; ++y) {
            std::fill(row.begin(), row.end(), std::uint8_t(0));
            for (int x = 0; x < w; ++x) {
                bool white;
                // An ie1g pixel is white when its bit is set; gray and RGB pixels count as white
                // at 128 or above.
                if (picture.PixelFormat() == ie1g) {
                    white = picture.Scanline(y)[x >> 3] & (0x80 >> (x & 7));
                } else if (!rgb) {
                    white = picture.Scanline(y)[x] >= 128;
                } else {
                    const std::uint8_t* c = rgb->Scanline(y) + 3 * x;
                    white = GrayOf(c[2], c[1], c[0]) >= 128;
                }
                // PBM sets bits for black, the reverse of ie1g; bits past the width in the last
                // byte stay 0.
                if (!white) row[std::size_t(x >> 3)] |= std::uint8_t(0x80 >> (x & 7));
            }
            out.insert(out.end(), row.begin(), row.end());
        }
        return;
    }
    if (ext == "PGM") {
        // Maxval is always 255 here, so each sample is one byte.
        Append(out, "P5\n" + size + "255\n");
        const TIEBitmap* rgb = picture.PixelFormat() == ie8g ? nullptr : &codec::AsRGB24(picture, holder);
        for (int y = 0; y < h; ++y) {
            if (!rgb) {
                // Gray rows are copied byte for byte.
                out.insert(out.end(), picture.Scanline(y), picture.Scanline(y) + w);
                continue;
            }
            const std::uint8_t* c = rgb->Scanline(y);
            for (int x = 0; x < w; ++x, c += 3) out.push_back(GrayOf(c[2], c[1], c[0]));
        }
        return;
    }
    // PPM serves PPM, PXM and any other extension.
    Append(out, "P6\n" + size + "255\n");
    const TIEBitmap& rgb = codec::AsRGB24(picture, holder);
    out.reserve(out.size() + std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* c = rgb.Scanline(y);
        for (int x = 0; x < w; ++x, c += 3) {
            // The file order is red, green, blue, which reverses the bitmap's byte order.
            out.push_back(c[2]);
            out.push_back(c[1]);
            out.push_back(c[0]);
        }
    }
}

// Registers during static initialization. Sniffing also requires whitespace right after the kind
// digit, which ReadPnm itself does not check.
const bool registered = RegisterCodec({
    .Name = "PNM",
    .IOType = ioPXM,
    .ReadExtensions = {"PXM", "PPM", "PGM", "PBM"},
    .WriteExtensions = {"PXM", "PPM", "PGM", "PBM"},
    .Sniff = [](std::span<const std::uint8_t> head) {
        return head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' && std::isspace(head[2]);
    },
    .Read = ReadPnm,
    .Write = WritePnm,
    .MultiFrame = false,
    .Lossless = true,
    .AlphaKind = 0,
});

}  // namespace
}  // namespace vellumor
