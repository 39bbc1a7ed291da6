// JPEG through libjpeg-turbo. Gray files arrive as ie8g, colour as ie24RGB decoded straight into
// the bitmap's rows, CMYK and YCCK converted to ie24RGB. The Exif orientation is applied. The
// writer stores colour only (any alpha plane was flattened by the save before it gets here).
//
// libjpeg reports errors by longjmp; as with PNG, the setjmp functions keep only trivially
// destructible locals and everything else lives in the job object of the caller.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <vector>

#include "export/codecs/CodecUtil.h"
#include "export/codecs/Exif.h"

namespace vellumor {
namespace {

// Error manager handed to libjpeg through cinfo.err. pub comes first so the callbacks can cast
// cinfo->err back to the whole struct. jump is the setjmp target of DecodeJpeg or EncodeJpeg, and
// message receives the text that ReadJpeg and WriteJpeg put into their failure.
struct TJpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool headerRead;  // stray bytes between header segments mean a damaged header
};

// Replaces libjpeg's default exit: it formats the pending message into the struct's buffer, then
// jumps back to the setjmp in DecodeJpeg or EncodeJpeg, which then returns false.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// libjpeg only warns about a truncated or corrupt stream and fills the rest with gray; such a
// file is refused instead of shown half-grey.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
    // libjpeg passes -1 for warnings and 0 or more for trace output, so only warnings are
    // examined.
    if (level >= 0) return;
    switch (cinfo->err->msg_code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_MUST_RESYNC:
            // JpegErrorExit never returns, so this case cannot fall into the next one.
            JpegErrorExit(cinfo);
        case JWRN_EXTRANEOUS_DATA:
            // Extra bytes are tolerated once the header has been read; before that they stop the
            // decode.
            if (!reinterpret_cast<TJpegError*>(cinfo->err)->headerRead) JpegErrorExit(cinfo);
            break;
        default:
            break;
    }
}

// Used as output_message so nothing is printed; the text still reaches err.message through
// format_message.
void JpegSilent(j_common_ptr) {}

// Everything the decode needs that has a destructor lives here, so a longjmp out of DecodeJpeg
// leaves nothing to unwind. created tells the destructor whether cinfo holds state to release.
struct TJpegReadJob {
    std::span<const std::uint8_t> data;
    TIEBitmap* out = nullptr;
    TCodecReadContext* ctx = nullptr;
    jpeg_decompress_struct cinfo{};
    TJpegError err{};
    bool created = false;
    std::vector<std::uint8_t> cmyk;
    int orientation = 1;

    ~TJpegReadJob() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

// Turns one row of 4-byte CMYK into 3-byte BGR by multiplying each colour's remaining light by
// that of K. inverted is saw_Adobe_marker; such data already holds remaining light, and any other
// data is flipped first. Example, inverted, c = 255, k = 128: red = (255 * 128 + 127) / 255 = 128.
void CmykToBgr(const std::uint8_t* cmyk, int width, bool inverted, std::uint8_t* bgr) {
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Here each value is the amount of light left (255 = no ink).
        bgr[0] = std::uint8_t((y * k + 127) / 255);
        bgr[1] = std::uint8_t((m * k + 127) / 255);
        bgr[2] = std::uint8_t((c * k + 127) / 255);
    }
}

bool DecodeJpeg(TJpegReadJob& job) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    cinfo.err = jpeg_std_error(&job.err.pub);
    job.err.pub.error_exit = JpegErrorExit;
    job.err.pub.emit_message = JpegEmitMessage;
    job.err.pub.output_message = JpegSilent;
    // A longjmp from any libjpeg call below lands here with a non-zero value; the job's destructor
    // then releases cinfo.
    if (setjmp(job.err.jump)) return false;
    jpeg_create_decompress(&cinfo);
    job.created = true;
    jpeg_mem_src(&cinfo, job.data.data(), static_cast<unsigned long>(job.data.size()));
    // Keeps APP1 segments of up to 0xFFFF bytes, so the Exif block is still in marker_list after
    // the header is read.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    // From here on, JWRN_EXTRANEOUS_DATA no longer stops the decode.
    job.err.headerRead = true;
    codec::CheckPictureSize(cinfo.image_width, cinfo.image_height);

    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        // Only the first APP1 that begins with the six-byte Exif tag is used, and the tag is
        // stripped before parsing.
        if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0) {
            job.orientation = codec::ExifOrientation({m->data + 6, m->data_length - 6});
            break;
        }
    }

    TIEPixelFormat format = ie24RGB;
    // YCCK is also requested as CMYK output and then goes through CmykToBgr like plain CMYK.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        cinfo.out_color_space = JCS_GRAYSCALE;
        format = ie8g;
    } else if (cmyk) {
        cinfo.out_color_space = JCS_CMYK;
    } else {
        // Other colour spaces are requested in BGR byte order, so rows land in the bitmap without
        // swapping.
        cinfo.out_color_space = JCS_EXT_BGR;
    }
    jpeg_start_decompress(&cinfo);
    // Guards the row writes below: any other component count would make the rows wider or narrower
    // than the buffers they are written into.
    const int expectedComponents = format == ie8g ? 1 : cmyk ? 4 : 3;
    if (cinfo.output_components != expectedComponents) codec::Fail("Unexpected JPEG colour layout");

    TIEBitmap& out = *job.out;
    out.Allocate(int(cinfo.output_width), int(cinfo.output_height), format);
    // CMYK needs a one-row staging buffer of 4 bytes per pixel, because the bitmap holds only 3.
    if (cmyk) job.cmyk.resize(std::size_t(cinfo.output_width) * 4);
    // Unit 1 is dots per inch and unit 2 is dots per centimetre; any other unit leaves the
    // resolution unset. Example: 118 dots/cm gives 118 * 2.54 = 299.72 dpi.
    if (cinfo.density_unit == 1 || cinfo.density_unit == 2) {
        const double scale = cinfo.density_unit == 1 ? 1.0 : 2.54;
        out.Metadata().dpiX = cinfo.X_density * scale;
        out.Metadata().dpiY = cinfo.Y_density * scale;
    }

    codec::TProgress progress(job.ctx->Progress);
    const int height = int(cinfo.output_height);
    while (int(cinfo.output_scanline) < height) {
        const int y = int(cinfo.output_scanline);
        if (cmyk) {
            JSAMPROW row = job.cmyk.data();
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) codec::Fail("JPEG: no rows");
            CmykToBgr(job.cmyk.data(), int(cinfo.output_width), cinfo.saw_Adobe_marker, out.Scanline(y));
        } else {
            JSAMPROW rows[4];
            // Up to four rows are requested at once, straight into the bitmap rows. libjpeg may
            // return fewer, and the loop resumes from output_scanline either way.
            const int n = std::min(4, height - y);
            for (int i = 0; i < n; ++i) rows[i] = out.Scanline(y + i);
            // A zero count means no progress, which would otherwise loop forever.
            if (jpeg_read_scanlines(&cinfo, rows, JDIMENSION(n)) == 0) codec::Fail("JPEG: no rows");
        }
        progress.Rows(cinfo.output_scanline, height);
    }
    // Not finishing the decompression on purpose: a file missing only its end marker has every
    // row and is kept.
    return true;
}

void ReadJpeg(std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) {
    if (data.size() < 3 || data[0] != 0xFF || data[1] != 0xD8) codec::Fail("Not a JPEG file");
    TJpegReadJob job;
    job.data = data;
    job.out = &out;
    job.ctx = &ctx;
    if (!DecodeJpeg(job)) codec::Fail(std::string("JPEG: ") + job.err.message);
    // Orientation is applied after DecodeJpeg has returned, outside the setjmp frame.
    codec::ApplyOrientation(out, job.orientation);
    ctx.Params.ImageCount = 1;
}

// Write-side counterpart of TJpegReadJob. jpeg_mem_dest fills buffer and size, and the destructor
// frees buffer with std::free.
struct TJpegWriteJob {
    const TIEBitmap* picture = nullptr;
    int quality = 90;
    jpeg_compress_struct cinfo{};
    TJpegError err{};
    bool created = false;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    ~TJpegWriteJob() {
        if (created) jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

bool EncodeJpeg(TJpegWriteJob& job) {
    jpeg_compress_struct& cinfo = job.cinfo;
    cinfo.err = jpeg_std_error(&job.err.pub);
    job.err.pub.error_exit = JpegErrorExit;
    job.err.pub.output_message = JpegSilent;
    if (setjmp(job.err.jump)) return false;
    jpeg_create_compress(&cinfo);
    job.created = true;
    jpeg_mem_dest(&cinfo, &job.buffer, &job.size);

    const TIEBitmap& picture = *job.picture;
    const bool gray = picture.PixelFormat() == ie8g;
    cinfo.image_width = JDIMENSION(picture.Width());
    cinfo.image_height = JDIMENSION(picture.Height());
    cinfo.input_components = gray ? 1 : 3;
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
    // jpeg_set_defaults depends on in_color_space, so the colour fields are set before it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job.quality, TRUE);
    const auto& meta = picture.Metadata();
    // Resolution is stored in dots per inch only when both axes lie strictly between 0 and 65536;
    // otherwise libjpeg's default density stays.
    if (meta.dpiX > 0 && meta.dpiY > 0 && meta.dpiX < 65536 && meta.dpiY < 65536) {
        cinfo.density_unit = 1;
        cinfo.X_density = UINT16(meta.dpiX + 0.5);
        cinfo.Y_density = UINT16(meta.dpiY + 0.5);
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes non-const row pointers but only reads these rows.
        JSAMPROW row = const_cast<std::uint8_t*>(picture.Scanline(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

void WriteJpeg(const TIEBitmap& picture, TCodecWriteContext& ctx, std::vector<std::uint8_t>& out) {
    if (picture.IsEmpty()) codec::Fail("Nothing to write");
    // 65500 is the largest dimension libjpeg accepts.
    if (picture.Width() > 65500 || picture.Height() > 65500) codec::Fail("Picture too large for JPEG");
    TIEBitmap holder;
    TJpegWriteJob job;
    // Gray is written as it is; any other format is converted into holder, which outlives the
    // encode.
    job.picture = picture.PixelFormat() == ie8g ? &picture : &codec::AsRGB24(picture, holder);
    job.quality = std::clamp(ctx.Params.JPEG_Quality, 1, 100);
    if (!EncodeJpeg(job)) codec::Fail(std::string("JPEG: ") + job.err.message);
    // Appends the encoded bytes to out; the buffer itself is freed by the job's destructor.
    out.insert(out.end(), job.buffer, job.buffer + job.size);
}

const bool registered = RegisterCodec({
    .Name = "JPEG",
    .IOType = ioJPEG,
    .ReadExtensions = {"JPEG", "JPG", "JPE", "JIF", "JFIF"},
    .WriteExtensions = {"JPG", "JPEG", "JPE", "JIF", "JFIF"},
    .Sniff = [](std::span<const std::uint8_t> head) {
        // The sniffer also requires the third byte to be 0xFF, which ReadJpeg does not check.
        return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
    },
    .Read = ReadJpeg,
    .Write = WriteJpeg,
    .MultiFrame = false,
    .Lossless = false,
    .AlphaKind = 0,
});

}  // namespace
}  // namespace vellumor
