// JPEG 2000 through OpenJPEG: the JP2 file format and the bare code stream (J2K, JPC, J2C). Either
// reader accepts both forms, told apart by their signatures.
#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "export/CodecRegistry.h"
#include "export/codecs/CodecUtil.h"
#include "imaging/ParallelRows.h"

namespace vellumor {
namespace {

using namespace codec;

[[noreturn]] void Bad(const std::string& why) { Fail("JPEG 2000: " + why); }

constexpr std::uint8_t kJp2Signature[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
constexpr std::uint8_t kCodestreamSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};

// A JP2 file is recognised by its fixed 12-byte opening, and a bare code stream by its fixed
// 4-byte start.
bool IsJp2(std::span<const std::uint8_t> d) {
    return d.size() >= sizeof kJp2Signature && std::memcmp(d.data(), kJp2Signature, sizeof kJp2Signature) == 0;
}
bool IsCodestream(std::span<const std::uint8_t> d) {
    return d.size() >= sizeof kCodestreamSignature &&
           std::memcmp(d.data(), kCodestreamSignature, sizeof kCodestreamSignature) == 0;
}

// The library reports problems through callbacks; the first error is kept for the exception text.
void OnError(const char* msg, void* user) {
    auto* text = static_cast<std::string*>(user);
    // Later errors are ignored, so the exception names the first failure. Trailing newlines and
    // spaces are trimmed from it.
    if (text->empty() && msg) {
        *text = msg;
        while (!text->empty() && (text->back() == '\n' || text->back() == ' ')) text->pop_back();
    }
}
// Warnings and info messages are dropped.
void OnQuiet(const char*, void*) {}

struct TCodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct TStreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct TImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};
using TCodecPtr = std::unique_ptr<opj_codec_t, TCodecDeleter>;
using TStreamPtr = std::unique_ptr<opj_stream_t, TStreamDeleter>;
using TImagePtr = std::unique_ptr<opj_image_t, TImageDeleter>;

// A stream over a read-only buffer.
struct TReadSource {
    std::span<const std::uint8_t> data;
    // pos is the next byte to read. These callbacks never move it past data.size().
    std::size_t pos = 0;
};

OPJ_SIZE_T ReadSource(void* buffer, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<TReadSource*>(user);
    // At the end this returns OPJ_SIZE_T(-1), which OpenJPEG takes as end of stream. Otherwise it
    // copies what is left, up to n. With 10 bytes left and n = 64, it copies 10 and the next call
    // returns -1.
    if (s->pos >= s->data.size()) return OPJ_SIZE_T(-1);
    const std::size_t k = std::min<std::size_t>(n, s->data.size() - s->pos);
    std::memcpy(buffer, s->data.data() + s->pos, k);
    s->pos += k;
    return k;
}
OPJ_OFF_T SkipSource(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<TReadSource*>(user);
    // A backward skip may not pass the start. A forward skip stops at the end and reports how far
    // it went: skipping 100 with 40 left returns 40.
    if (n < 0) {
        if (std::uint64_t(-n) > s->pos) return -1;
        s->pos -= std::size_t(-n);
        return n;
    }
    const std::size_t k = std::min<std::uint64_t>(std::uint64_t(n), s->data.size() - s->pos);
    s->pos += k;
    return OPJ_OFF_T(k);
}
OPJ_BOOL SeekSource(OPJ_OFF_T pos, void* user) {
    auto* s = static_cast<TReadSource*>(user);
    // Seeking to exactly the end is allowed; anything beyond it fails.
    if (pos < 0 || std::uint64_t(pos) > s->data.size()) return OPJ_FALSE;
    s->pos = std::size_t(pos);
    return OPJ_TRUE;
}

// A stream into a growing buffer; the JP2 writer seeks back to fill in box lengths.
struct TWriteTarget {
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
};

OPJ_SIZE_T WriteTarget(void* buffer, OPJ_SIZE_T n, void* user) {
    auto* t = static_cast<TWriteTarget*>(user);
    // Writing goes at pos, not at the end. After a seek back, a box length is overwritten in
    // place, and the buffer grows only when a write runs past its end.
    if (t->pos + n > t->bytes.size()) t->bytes.resize(t->pos + n);
    std::memcpy(t->bytes.data() + t->pos, buffer, n);
    t->pos += n;
    return n;
}
OPJ_OFF_T SkipTarget(OPJ_OFF_T n, void* user) {
    auto* t = static_cast<TWriteTarget*>(user);
    if (n < 0 && std::uint64_t(-n) > t->pos) return -1;
    t->pos = std::size_t(OPJ_OFF_T(t->pos) + n);
    // Skipping past the end grows the buffer, and resize fills the gap with zero bytes.
    if (t->pos > t->bytes.size()) t->bytes.resize(t->pos);
    return n;
}
OPJ_BOOL SeekTarget(OPJ_OFF_T pos, void* user) {
    auto* t = static_cast<TWriteTarget*>(user);
    if (pos < 0) return OPJ_FALSE;
    t->pos = std::size_t(pos);
    // Seeking past the end zero-fills the gap the same way.
    if (t->pos > t->bytes.size()) t->bytes.resize(t->pos);
    return OPJ_TRUE;
}

// Samples of one component brought to 8 bits, addressed by picture pixel (subsampled components
// are stretched to the picture's grid).
class TComponentReader {
public:
    TComponentReader(const opj_image_t& image, const opj_image_comp_t& c) : c_(c) {
        // Zero subsampling and empty components are rejected here, before Column and Row divide by
        // dx and dy or index data.
        if (!c.data || c.w == 0 || c.h == 0 || c.dx == 0 || c.dy == 0) Bad("component without samples");
        if (c.prec < 1 || c.prec > 16) Bad("unsupported sample precision");
        // For 12-bit samples, max_ is 4095. For signed samples the offset moves the range up: at 8
        // bits, -128 becomes 0 and 127 becomes 255.
        max_ = (std::int64_t(1) << c.prec) - 1;
        offset_ = c.sgnd ? (std::int64_t(1) << (c.prec - 1)) : 0;
        x0_ = image.x0;
        y0_ = image.y0;
    }
    // Picture pixel x sits at x0 + x on the reference grid. Dividing by dx and subtracting the
    // component's x0 gives its column, which is then clamped. With image x0 0, dx 2 and component
    // x0 0, pixel 5 reads column 2.
    int Column(int x) const { return Clamp(std::int64_t(x0_ + std::uint32_t(x)) / c_.dx - c_.x0, c_.w); }
    int Row(int y) const { return Clamp(std::int64_t(y0_ + std::uint32_t(y)) / c_.dy - c_.y0, c_.h); }
    // Samples are row major, with c.w samples per row.
    const OPJ_INT32* RowData(int row) const { return c_.data + std::size_t(row) * c_.w; }
    std::uint8_t To8(OPJ_INT32 raw) const {
        const std::int64_t v = std::clamp<std::int64_t>(std::int64_t(raw) + offset_, 0, max_);
        // Eight-bit samples pass straight through, and other precisions are scaled with rounding.
        // A 12-bit 2048 becomes (2048 * 255 + 2047) / 4095 = 128.
        return max_ == 255 ? std::uint8_t(v) : std::uint8_t((v * 255 + max_ / 2) / max_);
    }
    // This is true when the component lies on the picture grid one to one, so x can index its row
    // directly.
    bool Plain(int width, int height) const {
        return c_.dx == 1 && c_.dy == 1 && c_.x0 == x0_ && c_.y0 == y0_ && int(c_.w) == width && int(c_.h) == height;
    }

private:
    static int Clamp(std::int64_t v, std::uint32_t n) { return int(std::clamp<std::int64_t>(v, 0, std::int64_t(n) - 1)); }
    // The reader refers into the opj image, so it must not outlive that image.
    const opj_image_comp_t& c_;
    std::int64_t max_ = 255, offset_ = 0;
    std::uint32_t x0_ = 0, y0_ = 0;
};

// The value is rounded to the nearest integer and clipped to 0..255 before narrowing.
std::uint8_t Clamp8(double v) { return std::uint8_t(std::clamp(std::nearbyint(v), 0.0, 255.0)); }

void ReadJpeg2000(std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) {
    // The form is chosen from the data's signature, not from the registered type, so both
    // registrations read both forms.
    OPJ_CODEC_FORMAT format;
    if (IsJp2(data)) format = OPJ_CODEC_JP2;
    else if (IsCodestream(data)) format = OPJ_CODEC_J2K;
    else Bad("not a JPEG 2000 file");

    // OnError writes into error. It is declared before codec, so it is destroyed after the codec
    // that points at it.
    std::string error;
    TCodecPtr codec(opj_create_decompress(format));
    if (!codec) Bad("decoder unavailable");
    opj_set_error_handler(codec.get(), OnError, &error);
    opj_set_warning_handler(codec.get(), OnQuiet, nullptr);
    opj_set_info_handler(codec.get(), OnQuiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters)) Bad("decoder set-up failed");
    opj_codec_set_threads(codec.get(), RowThreads());

    TReadSource source{data};
    // OPJ_TRUE makes an input stream. Its callbacks read through source, which lives in this
    // frame.
    TStreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!stream) Bad("stream unavailable");
    opj_stream_set_user_data(stream.get(), &source, nullptr);
    // The total length tells the library where the data ends.
    opj_stream_set_user_data_length(stream.get(), data.size());
    opj_stream_set_read_function(stream.get(), ReadSource);
    opj_stream_set_skip_function(stream.get(), SkipSource);
    opj_stream_set_seek_function(stream.get(), SeekSource);

    opj_image_t* raw = nullptr;
    const bool headerOk = opj_read_header(stream.get(), codec.get(), &raw);
    // The image is owned before the check, so a header that fails after allocating it still frees
    // it.
    TImagePtr image(raw);
    if (!headerOk || !image) Bad(error.empty() ? "invalid header" : error);
    if (image->x1 <= image->x0 || image->y1 <= image->y0) Bad("invalid picture size");
    // The differences are taken in 64 bits, and the size is checked before decoding, so no pixel
    // memory is spent on a huge picture.
    const std::int64_t width = std::int64_t(image->x1) - image->x0, height = std::int64_t(image->y1) - image->y0;
    CheckPictureSize(width, height);
    if (image->numcomps < 1 || image->numcomps > 4) Bad("unsupported number of components");
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        Bad(error.empty() ? "decoding failed" : error);

    const int w = int(width), h = int(height);
    const int n = int(image->numcomps);
    std::vector<TComponentReader> comps;
    for (int i = 0; i < n; ++i) comps.emplace_back(*image, image->comps[i]);
    // One component is gray and two are gray plus alpha at index 1. Three are colour. Four are
    // colour with alpha at index 3, unless the colour space is CMYK, in which case the fourth is
    // black and there is no alpha.
    const bool colour = n >= 3;
    const bool hasAlpha = n == 2 || (n == 4 && image->color_space != OPJ_CLRSPC_CMYK);
    const int alphaIndex = colour ? 3 : 1;
    const bool ycc = colour && (image->color_space == OPJ_CLRSPC_SYCC || image->color_space == OPJ_CLRSPC_EYCC);
    const bool cmyk = n == 4 && image->color_space == OPJ_CLRSPC_CMYK;

    out.Allocate(w, h, colour ? ie24RGB : ie8g);
    TIEBitmap* alphaPlane = hasAlpha ? &out.AlphaPlane() : nullptr;
    bool plain = true;
    // The direct path applies only when every component lies on the picture grid.
    for (const auto& c : comps) plain = plain && c.Plain(w, h);

    // Each row writes only its own scanlines and only reads the shared readers, so rows can run in
    // parallel.
    ParallelRows(h, [&](int y) {
        std::uint8_t* dst = out.Scanline(y);
        std::uint8_t* a = alphaPlane ? alphaPlane->Scanline(y) : nullptr;
        const OPJ_INT32* rows[4] = {};
        for (int i = 0; i < n; ++i) rows[i] = comps[i].RowData(comps[i].Row(y));
        auto sample = [&](int i, int x) {
            return comps[i].To8(rows[i][plain ? x : comps[i].Column(x)]);
        };
        for (int x = 0; x < w; ++x) {
            if (!colour) {
                dst[x] = sample(0, x);
            } else if (ycc) {
                // This is full-range YCbCr to RGB with the usual JPEG coefficients. Y 128 with Cb
                // and Cr at 128 gives 128 in all three channels.
                const double Y = sample(0, x), cb = sample(1, x) - 128.0, cr = sample(2, x) - 128.0;
                dst[3 * x + 2] = Clamp8(Y + 1.402 * cr);
                dst[3 * x + 1] = Clamp8(Y - 0.344136 * cb - 0.714136 * cr);
                dst[3 * x] = Clamp8(Y + 1.772 * cb);
            } else if (cmyk) {
                // k is 255 - K, and each channel is (255 - C) * k / 255, rounded. C 0 with K 0
                // gives 255, and K 255 gives 0.
                const int k = 255 - sample(3, x);
                dst[3 * x + 2] = std::uint8_t(((255 - sample(0, x)) * k + 127) / 255);
                dst[3 * x + 1] = std::uint8_t(((255 - sample(1, x)) * k + 127) / 255);
                dst[3 * x] = std::uint8_t(((255 - sample(2, x)) * k + 127) / 255);
            } else {
                // Components are R, G, B, written into the blue-first scanline.
                dst[3 * x + 2] = sample(0, x);
                dst[3 * x + 1] = sample(1, x);
                dst[3 * x] = sample(2, x);
            }
            if (a) a[x] = sample(alphaIndex, x);
        }
    });
    if (alphaPlane) alphaPlane->RecheckAllOpaque();
    // The ICC profile is copied into the metadata only when the file carries one.
    if (image->icc_profile_buf && image->icc_profile_len)
        out.Metadata().iccProfile.assign(image->icc_profile_buf, image->icc_profile_buf + image->icc_profile_len);
    ctx.Params.ImageCount = 1;
}

// Gray pictures as one component, everything else as three; J2000_Rate 0 is lossless (reversible
// wavelet), a positive rate the compression ratio of the irreversible one.
void WriteJpeg2000(const TIEBitmap& picture, const TCodecWriteContext& ctx, std::vector<std::uint8_t>& out,
                   OPJ_CODEC_FORMAT format) {
    if (picture.IsEmpty()) Bad("empty picture");
    const int w = picture.Width(), h = picture.Height();
    // One-bit pictures count as gray and are unpacked to 8 bits below.
    const bool gray = picture.PixelFormat() == ie8g || picture.PixelFormat() == ie1g;
    TIEBitmap holder;
    const TIEBitmap* src = &picture;
    if (picture.PixelFormat() == ie1g) {
        holder.Allocate(w, h, ie8g);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                holder.Scanline(y)[x] = ((picture.Scanline(y)[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
        src = &holder;
    } else if (!gray) {
        src = &AsRGB24(picture, holder);
    }
    const int n = gray ? 1 : 3;

    // Three slots are enough because n is 1 or 3. The memset zeroes every field not set in the
    // loop.
    opj_image_cmptparm_t parms[3];
    std::memset(parms, 0, sizeof parms);
    for (int i = 0; i < n; ++i) {
        parms[i].dx = parms[i].dy = 1;
        parms[i].w = OPJ_UINT32(w);
        parms[i].h = OPJ_UINT32(h);
        parms[i].prec = 8;
        parms[i].sgnd = 0;
    }
    TImagePtr image(opj_image_create(OPJ_UINT32(n), parms, gray ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
    if (!image) Bad("out of memory");
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(w);
    image->y1 = OPJ_UINT32(h);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = src->Scanline(y);
        for (int x = 0; x < w; ++x) {
            // Components are row major, w by h. Blue-first scanline bytes are swapped into R, G, B
            // component order.
            const std::size_t i = std::size_t(y) * w + x;
            if (gray) {
                image->comps[0].data[i] = row[x];
            } else {
                image->comps[0].data[i] = row[3 * x + 2];
                image->comps[1].data[i] = row[3 * x + 1];
                image->comps[2].data[i] = row[3 * x];
            }
        }
    }

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    // A single quality layer is written with rate-based allocation. Rate 0 uses the reversible
    // wavelet. A positive rate asks for that compression ratio with the irreversible one, so 20
    // asks for 20:1.
    parameters.tcp_numlayers = 1;
    parameters.cp_disto_alloc = 1;
    const int rate = ctx.Params.J2000_Rate;
    parameters.tcp_rates[0] = rate > 0 ? float(rate) : 0.0f;
    parameters.irreversible = rate > 0 ? 1 : 0;
    // The multiple-component colour transform is used only for three-component pictures.
    parameters.tcp_mct = n == 3 ? 1 : 0;
    // The smallest side must hold every resolution level.
    int levels = 1;
    while (levels < 6 && (std::min(w, h) >> levels) > 0) ++levels;
    parameters.numresolution = levels;

    // Declared before codec so it outlives the codec that writes into it.
    std::string error;
    TCodecPtr codec(opj_create_compress(format));
    if (!codec) Bad("encoder unavailable");
    opj_set_error_handler(codec.get(), OnError, &error);
    opj_set_warning_handler(codec.get(), OnQuiet, nullptr);
    opj_set_info_handler(codec.get(), OnQuiet, nullptr);
    if (!opj_setup_encoder(codec.get(), &parameters, image.get())) Bad(error.empty() ? "encoder set-up failed" : error);

    TWriteTarget target;
    // OPJ_FALSE makes an output stream, and its callbacks write into target.
    TStreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
    if (!stream) Bad("stream unavailable");
    opj_stream_set_user_data(stream.get(), &target, nullptr);
    opj_stream_set_write_function(stream.get(), WriteTarget);
    opj_stream_set_skip_function(stream.get(), SkipTarget);
    opj_stream_set_seek_function(stream.get(), SeekTarget);
    // Start, encode and end must run in this order, and the first library error is reported if any
    // of them fails.
    if (!opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
        !opj_end_compress(codec.get(), stream.get()))
        Bad(error.empty() ? "encoding failed" : error);
    stream.reset();
    // The bytes are appended, so anything already in out is kept.
    out.insert(out.end(), target.bytes.begin(), target.bytes.end());
}

// This registration writes the JP2 file format and sniffs only the JP2 signature.
const bool registeredJp2 = RegisterCodec({
    .Name = "JPEG2000",
    .IOType = ioJP2,
    .ReadExtensions = {"JP2"},
    .WriteExtensions = {"JP2"},
    .Sniff = IsJp2,
    .Read = ReadJpeg2000,
    .Write = [](const TIEBitmap& picture, TCodecWriteContext& ctx,
                std::vector<std::uint8_t>& out) { WriteJpeg2000(picture, ctx, out, OPJ_CODEC_JP2); },
    .MultiFrame = false,
    // Lossless at the default rate of 0.
    .Lossless = true,
    .AlphaKind = 0,
});

// This registration writes the bare code stream and sniffs its signature, but reads through the
// same reader.
const bool registeredJ2k = RegisterCodec({
    .Name = "JPEG2000 code stream",
    .IOType = ioJ2K,
    .ReadExtensions = {"J2K", "JPC", "J2C"},
    .WriteExtensions = {"J2K", "JPC", "J2C"},
    .Sniff = IsCodestream,
    .Read = ReadJpeg2000,
    .Write = [](const TIEBitmap& picture, TCodecWriteContext& ctx,
                std::vector<std::uint8_t>& out) { WriteJpeg2000(picture, ctx, out, OPJ_CODEC_J2K); },
    .MultiFrame = false,
    .Lossless = true,
    .AlphaKind = 0,
});

}  // namespace
}  // namespace vellumor
