// PNG through libpng. Every colour type and bit depth is read; 16-bit samples keep their high
// byte. Pictures without transparency arrive in their own form (ie1g, ie8g, ie8p, ie24RGB);
// anything with transparency (an alpha channel or a tRNS chunk) arrives as ie24RGB plus an
// alpha plane.
//
// libpng reports errors by longjmp. The functions that call setjmp hold only trivially
// destructible locals; everything with a destructor lives in the caller's job object, so a
// longjmp never skips a destructor.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "export/codecs/CodecUtil.h"

namespace vellumor {
namespace {

// The eight-byte signature checked by both ReadPng and the sniffer.
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// State for one decode. pos is the read offset into data, advanced by PngRead, and error is the
// buffer that libpng's error pointer refers to.
struct TPngReadJob {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
    TIEBitmap* out = nullptr;
    TCodecReadContext* ctx = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<std::uint8_t> buffer;  // BGRA rows when the picture has alpha
    char error[200] = {};

    ~TPngReadJob() {
        // info is passed only once it exists, so a failure between the two create calls still
        // releases the read struct.
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// Copies the message, truncated to 199 characters, into the job's buffer, then longjmps back to
// DecodePng or EncodePng, which return false.
void PngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(error, 200, "%s", message ? message : "PNG error");
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* job = static_cast<TPngReadJob*>(png_get_io_ptr(png));
    // pos never passes data.size(), so the subtraction cannot wrap. A request beyond the end
    // becomes a libpng error.
    if (length > job->data.size() - job->pos) png_error(png, "Unexpected end of file");
    std::memcpy(out, job->data.data() + job->pos, length);
    job->pos += length;
}

// Splits interleaved BGRA pixels into a 3-byte colour row and an alpha row.
void SplitBGRA(const std::uint8_t* bgra, int width, std::uint8_t* colour, std::uint8_t* alpha) {
    for (int x = 0; x < width; ++x, bgra += 4, colour += 3) {
        colour[0] = bgra[0];
        colour[1] = bgra[1];
        colour[2] = bgra[2];
        alpha[x] = bgra[3];
    }
}

// Returns false after a libpng error (message in job.error); C++ exceptions pass through.
bool DecodePng(TPngReadJob& job) {
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job.error, PngError, PngWarning);
    if (!job.png) codec::Fail("Out of memory");
    job.info = png_create_info_struct(job.png);
    if (!job.info) codec::Fail("Out of memory");
    // Every png_error below, including those raised in PngRead, returns here.
    if (setjmp(png_jmpbuf(job.png))) return false;

    png_set_read_fn(job.png, &job, PngRead);
    png_read_info(job.png, job.info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(job.png, job.info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    codec::CheckPictureSize(width, height);
    // Deflate never expands data more than 1032 times, so a file too small to hold the rows is
    // refused before the picture is allocated.
    const int channels = png_get_channels(job.png, job.info);
    // Example: 1000 x 1000 RGB at 8 bits is 3000000 bytes, so any file smaller than 2906 bytes is
    // refused.
    const std::uint64_t rawBytes = (std::uint64_t(width) * channels * bitDepth + 7) / 8 * height;
    if (rawBytes > std::uint64_t(job.data.size()) * 1032 + 1032) png_error(job.png, "File too small for its picture");

    const bool hasTrns = png_get_valid(job.png, job.info, PNG_INFO_tRNS) != 0;
    // A tRNS chunk counts as transparency even without an alpha channel.
    const bool withAlpha = hasTrns || (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    TIEPixelFormat format = ie24RGB;
    // 16-bit samples are reduced to their high byte for every colour type.
    if (bitDepth == 16) png_set_strip_16(job.png);
    // With transparency, every picture is expanded to 8-bit BGRA. Palette and low-depth gray are
    // expanded, tRNS becomes an alpha channel, and gray is copied into all three colours.
    if (withAlpha) {
        png_set_expand(job.png);
        if (hasTrns) png_set_tRNS_to_alpha(job.png);
        if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(job.png);
        png_set_bgr(job.png);
    } else if (colorType == PNG_COLOR_TYPE_PALETTE) {
        format = ie8p;
        // Packed palette indexes are widened to one byte per pixel.
        if (bitDepth < 8) png_set_packing(job.png);
    } else if (colorType == PNG_COLOR_TYPE_GRAY) {
        if (bitDepth == 1) {
            // 1-bit gray stays packed, matching ie1g's row layout.
            format = ie1g;
        } else {
            format = ie8g;
            if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(job.png);
        }
    } else {
        png_set_bgr(job.png);
    }
    // Returns the number of passes, and each pass reads every row again.
    const int passes = png_set_interlace_handling(job.png);
    png_read_update_info(job.png, job.info);

    const std::size_t rowBytes = png_get_rowbytes(job.png, job.info);
    const std::size_t expected = withAlpha ? std::size_t(width) * 4
                                           : std::size_t(TIEBitmap::RowLenFor(int(width), format));
    // With alpha, the staging rows must be exactly 4 bytes per pixel. Otherwise the decoded row
    // must fit within the bitmap's row length, which may be padded.
    if (withAlpha ? rowBytes != expected : rowBytes > expected) png_error(job.png, "Unexpected row layout");

    TIEBitmap& out = *job.out;
    out.Allocate(int(width), int(height), format);
    if (format == ie8p) {
        png_colorp palette = nullptr;
        int count = 0;
        if (!png_get_PLTE(job.png, job.info, &palette, &count)) png_error(job.png, "Missing palette");
        // Entries beyond the file's palette stay zero.
        out.Palette().assign(256, RGB{});
        for (int i = 0; i < std::min(count, 256); ++i)
            out.Palette()[i] = RGB{palette[i].blue, palette[i].green, palette[i].red};
    }
    if (withAlpha) {
        TIEBitmap& alpha = out.AlphaPlane();
        alpha.SetAllOpaque(false);
        // Interlaced alpha pictures keep every row, because later passes add to rows that earlier
        // passes began; otherwise a single row is reused.
        job.buffer.resize(interlace != PNG_INTERLACE_NONE ? rowBytes * height : rowBytes);
    }

    codec::TProgress progress(job.ctx->Progress);
    const std::int64_t totalRows = std::int64_t(height) * passes;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < int(height); ++y) {
            std::uint8_t* target = out.Scanline(y);
            // Without alpha, libpng writes straight into the bitmap rows, which also keep earlier
            // passes.
            if (withAlpha) target = job.buffer.data() + (passes > 1 ? rowBytes * y : 0);
            png_read_row(job.png, target, nullptr);
            if (withAlpha && passes == 1)
                SplitBGRA(target, int(width), out.Scanline(y), out.AlphaPlane().Scanline(y));
            // Progress counts rows over all passes, so it reaches 100% only after the last pass.
            progress.Rows(std::int64_t(pass) * height + y + 1, totalRows);
        }
    }
    // Interlaced alpha rows are complete only after the last pass, so they are split here instead
    // of row by row.
    if (withAlpha && passes > 1)
        for (int y = 0; y < int(height); ++y)
            SplitBGRA(job.buffer.data() + rowBytes * y, int(width), out.Scanline(y), out.AlphaPlane().Scanline(y));
    // Replaces the not-opaque mark set before reading with the plane's real contents.
    if (withAlpha) out.AlphaPlane().RecheckAllOpaque();
    return true;
}

void ReadPng(std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) {
    if (!codec::StartsWith(data, std::string_view(reinterpret_cast<const char*>(kSignature), 8)))
        codec::Fail("Not a PNG file");
    TPngReadJob job;
    job.data = data;
    job.out = &out;
    job.ctx = &ctx;
    if (!DecodePng(job)) codec::Fail(std::string("PNG: ") + job.error);
    ctx.Params.ImageCount = 1;
}

struct TPngWriteJob {
    const TIEBitmap* colour = nullptr;      // the rows to write (already in the written layout)
    const TIEBitmap* alpha = nullptr;       // alpha plane when written as RGBA
    std::vector<std::uint8_t>* out = nullptr;
    int level = 6;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<std::uint8_t> row;
    // Set by PngWrite when appending throws, so the exception becomes a libpng error instead of
    // passing through libpng's C frames.
    bool outOfMemory = false;
    char error[200] = {};

    ~TPngWriteJob() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* job = static_cast<TPngWriteJob*>(png_get_io_ptr(png));
    try {
        job->out->insert(job->out->end(), data, data + length);
    } catch (...) {
        job->outOfMemory = true;
    }
    if (job->outOfMemory) png_error(png, "Out of memory");
}

void PngFlush(png_structp) {}

bool EncodePng(TPngWriteJob& job) {
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job.error, PngError, PngWarning);
    if (!job.png) codec::Fail("Out of memory");
    job.info = png_create_info_struct(job.png);
    if (!job.info) codec::Fail("Out of memory");
    if (setjmp(png_jmpbuf(job.png))) return false;

    const TIEBitmap& picture = *job.colour;
    const int width = picture.Width(), height = picture.Height();
    png_set_write_fn(job.png, &job, PngWrite, PngFlush);
    png_set_compression_level(job.png, job.level);

    int colorType = PNG_COLOR_TYPE_RGB, bitDepth = 8;
    // Alpha gives 8-bit RGBA, ie1g 1-bit gray, ie8g 8-bit gray and ie8p an 8-bit palette; anything
    // else is 8-bit RGB.
    if (job.alpha) {
        colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    } else if (picture.PixelFormat() == ie1g) {
        colorType = PNG_COLOR_TYPE_GRAY;
        bitDepth = 1;
    } else if (picture.PixelFormat() == ie8g) {
        colorType = PNG_COLOR_TYPE_GRAY;
    } else if (picture.PixelFormat() == ie8p) {
        colorType = PNG_COLOR_TYPE_PALETTE;
    }
    png_set_IHDR(job.png, job.info, png_uint_32(width), png_uint_32(height), bitDepth, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[256];
        // 256 entries are always written, and entries past the bitmap's palette are black.
        for (int i = 0; i < 256; ++i) {
            const RGB c = i < int(picture.Palette().size()) ? picture.Palette()[i] : RGB{};
            palette[i] = png_color{c.r, c.g, c.b};
        }
        png_set_PLTE(job.png, job.info, palette, 256);
    }
    const auto& meta = picture.Metadata();
    // Resolution is stored in pixels per metre: 300 / 0.0254 + 0.5 = 11811.52, truncated to 11811.
    if (meta.dpiX > 0 && meta.dpiY > 0)
        png_set_pHYs(job.png, job.info, png_uint_32(meta.dpiX / 0.0254 + 0.5), png_uint_32(meta.dpiY / 0.0254 + 0.5),
                     PNG_RESOLUTION_METER);
    png_write_info(job.png, job.info);
    // libpng then takes the rows as BGR or BGRA, the order the bitmap uses.
    if (colorType & PNG_COLOR_MASK_COLOR) png_set_bgr(job.png);

    for (int y = 0; y < height; ++y) {
        if (job.alpha) {
            // Interleaves colour and alpha into job.row, which WritePng sized to width * 4.
            const std::uint8_t* c = picture.Scanline(y);
            const std::uint8_t* a = job.alpha->Scanline(y);
            std::uint8_t* d = job.row.data();
            for (int x = 0; x < width; ++x, c += 3, d += 4) {
                d[0] = c[0];
                d[1] = c[1];
                d[2] = c[2];
                d[3] = a[x];
            }
            png_write_row(job.png, job.row.data());
        } else {
            png_write_row(job.png, const_cast<std::uint8_t*>(picture.Scanline(y)));
        }
    }
    png_write_end(job.png, job.info);
    return true;
}

void WritePng(const TIEBitmap& picture, TCodecWriteContext& ctx, std::vector<std::uint8_t>& out) {
    if (picture.IsEmpty()) codec::Fail("Nothing to write");
    TIEBitmap holder;
    TPngWriteJob job;
    job.out = &out;
    job.level = std::clamp(ctx.Params.PNG_Compression, 0, 9);
    const TIEPixelFormat f = picture.PixelFormat();
    // A picture with an alpha plane is converted to ie24RGB and written with its alpha plane
    // interleaved.
    if (picture.HasAlphaPlane()) {
        job.colour = &codec::AsRGB24(picture, holder);
        job.alpha = picture.AlphaPlaneIfAny();
        job.row.resize(std::size_t(picture.Width()) * 4);
    } else if (f == ie1g || f == ie8g || f == ie8p || f == ie24RGB) {
        job.colour = &picture;
    } else {
        job.colour = &codec::AsRGB24(picture, holder);
    }
    if (!EncodePng(job)) codec::Fail(std::string("PNG: ") + job.error);
}

const bool registered = RegisterCodec({
    .Name = "PNG",
    .IOType = ioPNG,
    .ReadExtensions = {"PNG"},
    .WriteExtensions = {"PNG"},
    .Sniff = [](std::span<const std::uint8_t> head) {
        return codec::StartsWith(head, std::string_view(reinterpret_cast<const char*>(kSignature), 8));
    },
    .Read = ReadPng,
    .Write = WritePng,
    .MultiFrame = false,
    .Lossless = true,
    .AlphaKind = 1,
});

}  // namespace
}  // namespace vellumor
