// Reading and writing a 6000 x 4000 JPEG and PNG through the picture I/O, beside a bare loop of
// the same library with the same settings. The wrapper should cost next to nothing: rows are
// decoded straight into the bitmap and encoded straight from it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "export/CodecRegistry.h"
#include "export/TImageEnIO.h"

namespace {

using namespace vellumor;

// Every file is 6000 x 4000 pixels at 3 bytes each, so a decoded picture is 72,000,000 bytes.
constexpr int kWidth = 6000, kHeight = 4000;

// Photo-like content: smooth gradients with a little noise, so neither coder has it too easy.
const TIEBitmap& Picture() {
    // The static local is built on the first call and then shared by every benchmark. Encoding and
    // the bare writers both read this one bitmap.
    static const TIEBitmap picture = [] {
        TIEBitmap b(kWidth, kHeight, ie24RGB);
        std::uint32_t seed = 12345;
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* row = b.Scanline(y);
            for (int x = 0; x < kWidth; ++x) {
                // A linear congruential step. Shifting right by 29 keeps the top three bits, so
                // the noise is 0 to 7.
                seed = seed * 1664525u + 1013904223u;
                const int noise = int(seed >> 29);
                // The bare coders treat scanlines as B, G, R, so byte 0 is blue there. x / 24
                // steps once every 24 pixels: x = 4800 gives 200 before the noise, and & 255 wraps
                // any sum above 255.
                row[3 * x + 0] = std::uint8_t((x / 24 + noise) & 255);
                row[3 * x + 1] = std::uint8_t((y / 16 + noise) & 255);
                row[3 * x + 2] = std::uint8_t(((x + y) / 40 + noise) & 255);
            }
        }
        return b;
    }();
    return picture;
}

// Encodes the picture with the codec registered for ioType, using default parameters, so both read
// paths decode the same bytes.
std::vector<std::uint8_t> Encode(int ioType) {
    TIOParams params;
    TCodecWriteContext ctx{params, nullptr, {}};
    std::vector<std::uint8_t> out;
    CodecForIOType(ioType)->Write(Picture(), ctx, out);
    return out;
}

// Encoded once, and evaluated before any timing loop starts, because the caller fetches the
// reference before looping.
const std::vector<std::uint8_t>& JpegFile() {
    static const std::vector<std::uint8_t> bytes = Encode(ioJPEG);
    return bytes;
}
const std::vector<std::uint8_t>& PngFile() {
    static const std::vector<std::uint8_t> bytes = Encode(ioPNG);
    return bytes;
}

// Each pass builds a fresh document, so the wrapper's bitmap allocation is timed. DoNotOptimize on
// the bits stops the decode from being optimised away.
void ReadOurs(benchmark::State& state, const std::vector<std::uint8_t>& file) {
    for (auto _ : state) {
        TImageEnView document;
        if (!PictureIO(document).LoadImageBuffer(file.data(), file.size())) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(document.CurrentBitmap().Bits());
    }
}

// The parameters are shared across passes, but the context and output vector are new each pass, so
// vector growth is timed as in the bare writers.
void WriteOurs(benchmark::State& state, int ioType) {
    TIOParams params;
    for (auto _ : state) {
        TCodecWriteContext ctx{params, nullptr, {}};
        std::vector<std::uint8_t> out;
        CodecForIOType(ioType)->Write(Picture(), ctx, out);
        benchmark::DoNotOptimize(out.data());
    }
}

// ----- JPEG -----

void BM_JpegRead_Ours(benchmark::State& state) { ReadOurs(state, JpegFile()); }

void BM_JpegRead_Bare(benchmark::State& state) {
    const auto& file = JpegFile();
    // One output buffer for every pass: the bare loop pays no allocation or page faults at all.
    auto pixels = std::make_unique<std::uint8_t[]>(std::size_t(kWidth) * kHeight * 3);
    for (auto _ : state) {
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr err{};
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&cinfo, TRUE);
        // This libjpeg-turbo colour space makes the decoder emit B, G, R, the bitmap's byte order,
        // so no pass swaps the channels.
        cinfo.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&cinfo);
        // 6000 x 3 = 18,000 bytes. The buffer has no row padding, so row r starts at stride * r.
        const std::size_t stride = std::size_t(cinfo.output_width) * 3;
        while (cinfo.output_scanline < cinfo.output_height) {
            // Several rows a call, so 2 x 2 subsampled files need no spare row buffer.
            JSAMPROW rows[4];
            // Rows are recomputed from output_scanline on each call, so rows the library did not
            // deliver are asked for again. The min clips the last group when the height is not a
            // multiple of 4.
            const JDIMENSION n = std::min<JDIMENSION>(4, cinfo.output_height - cinfo.output_scanline);
            for (JDIMENSION i = 0; i < n; ++i) rows[i] = pixels.get() + stride * (cinfo.output_scanline + i);
            jpeg_read_scanlines(&cinfo, rows, n);
        }
        // Finish comes before destroy. Destroy releases all of the library's memory for this pass.
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.get());
    }
}

void BM_JpegWrite_Ours(benchmark::State& state) { WriteOurs(state, ioJPEG); }

void BM_JpegWrite_Bare(benchmark::State& state) {
    const TIEBitmap& picture = Picture();
    for (auto _ : state) {
        jpeg_compress_struct cinfo{};
        jpeg_error_mgr err{};
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&cinfo, &buffer, &size);
        cinfo.image_width = kWidth;
        cinfo.image_height = kHeight;
        cinfo.input_components = 3;
        // Set before jpeg_set_defaults, because libjpeg derives the default settings from the
        // input colour space.
        cinfo.in_color_space = JCS_EXT_BGR;
        jpeg_set_defaults(&cinfo);
        // Uses the wrapper's default quality, so both writers produce comparable files.
        jpeg_set_quality(&cinfo, TIOParams{}.JPEG_Quality, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            // JSAMPROW is non-const, but the compressor only reads the row.
            JSAMPROW row = const_cast<std::uint8_t*>(picture.Scanline(int(cinfo.next_scanline)));
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        std::vector<std::uint8_t> out(buffer, buffer + size);  // the same final copy ours makes
        // jpeg_mem_dest allocates the buffer with malloc, so free is the matching release.
        std::free(buffer);
        benchmark::DoNotOptimize(out.data());
    }
}

// ----- PNG -----

struct TPngSource {
    // A read cursor over the file: each libpng request copies n bytes from pos and advances it.
    const std::vector<std::uint8_t>* data;
    std::size_t pos;
};

void BM_PngRead_Ours(benchmark::State& state) { ReadOurs(state, PngFile()); }

void BM_PngRead_Bare(benchmark::State& state) {
    const auto& file = PngFile();
    auto pixels = std::make_unique<std::uint8_t[]>(std::size_t(kWidth) * kHeight * 3);
    for (auto _ : state) {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        TPngSource src{&file, 0};
        // A captureless lambda converts to the plain function pointer libpng needs. The cursor
        // comes back through png_get_io_ptr.
        png_set_read_fn(png, &src, [](png_structp p, png_bytep out, png_size_t n) {
            auto* s = static_cast<TPngSource*>(png_get_io_ptr(p));
            std::memcpy(out, s->data->data() + s->pos, n);
            s->pos += n;
        });
        png_read_info(png, info);
        // Read transforms must be set before png_read_update_info, so that the row size and layout
        // it reports include them.
        png_set_bgr(png);
        png_read_update_info(png, info);
        const std::size_t stride = png_get_rowbytes(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        // Each row is decoded straight into its final place in the shared buffer.
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels.get() + stride * y, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.get());
    }
}

void BM_PngWrite_Ours(benchmark::State& state) { WriteOurs(state, ioPNG); }

void BM_PngWrite_Bare(benchmark::State& state) {
    const TIEBitmap& picture = Picture();
    for (auto _ : state) {
        std::vector<std::uint8_t> out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(
            png, &out,
            [](png_structp p, png_bytep data, png_size_t n) {
                auto* o = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
                o->insert(o->end(), data, data + n);
            },
            [](png_structp) {});
        // Uses the wrapper's default compression level, to match its output.
        png_set_compression_level(png, TIOParams{}.PNG_Compression);
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // The rows are handed over as B, G, R. The file still stores them as R, G, B.
        png_set_bgr(png);
        for (int y = 0; y < kHeight; ++y) png_write_row(png, const_cast<std::uint8_t*>(picture.Scanline(y)));
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

// Each bare loop is registered beside its wrapper counterpart. Every run lasts at least 2 seconds
// and reports in milliseconds.
BENCHMARK(BM_JpegRead_Bare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JpegRead_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JpegWrite_Bare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_JpegWrite_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PngRead_Bare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PngRead_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PngWrite_Bare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PngWrite_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Defines main, which parses the benchmark command-line flags and runs every registered benchmark.
BENCHMARK_MAIN();
