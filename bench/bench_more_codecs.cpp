// Reading a 6000 x 4000 PSD (RLE), Targa (uncompressed 24-bit) and PCX (RLE, three planes) through
// the registry, beside what any reader must at least spend: a memcpy of the decoded bytes, and the
// format's own decompression run alone (PackBits rows for PSD, the PCX run-length stream).
// A reader is within budget when it takes at most twice the sum of the two.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "export/CodecRegistry.h"
#include "export/codecs/Psd.h"

namespace {

using namespace vellumor;

constexpr int kWidth = 6000, kHeight = 4000;
constexpr std::size_t kDecodedBytes = std::size_t(kWidth) * kHeight * 3;

// Photo-like content: smooth gradients with a little noise, and flat stretches that the
// run-length coders can shorten.
const TIEBitmap& Picture() {
    static const TIEBitmap picture = [] {
        TIEBitmap b(kWidth, kHeight, ie24RGB);
        std::uint32_t seed = 12345;
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* row = b.Scanline(y);
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = (x / 500) % 2 ? 0 : int(seed >> 30);
                row[3 * x + 0] = std::uint8_t((x / 24 + noise) & 255);
                row[3 * x + 1] = std::uint8_t((y / 16 + noise) & 255);
                row[3 * x + 2] = std::uint8_t(((x + y) / 40 + noise) & 255);
            }
        }
        return b;
    }();
    return picture;
}

const std::vector<std::uint8_t>& File(int ioType) {
    static std::vector<std::uint8_t> files[64];
    std::vector<std::uint8_t>& f = files[ioType];
    if (f.empty()) {
        TIOParams params;
        TCodecWriteContext ctx{params, nullptr, {}};
        CodecForIOType(ioType)->Write(Picture(), ctx, f);
    }
    return f;
}

void Read(benchmark::State& state, int ioType) {
    const std::vector<std::uint8_t>& file = File(ioType);
    TIOParams params;
    TIEBitmap out;
    for (auto _ : state) {
        TCodecReadContext ctx{params, {}, {}};
        CodecForIOType(ioType)->Read(file, out, ctx);
        benchmark::DoNotOptimize(out.Bits());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kDecodedBytes));
    state.counters["file_MB"] = double(file.size()) / 1e6;
}

void BM_ReadPsd(benchmark::State& state) { Read(state, ioPSD); }
void BM_ReadTga(benchmark::State& state) { Read(state, ioTGA); }
void BM_ReadPcx(benchmark::State& state) { Read(state, ioPCX); }

void BM_MemcpyDecodedBytes(benchmark::State& state) {
    std::vector<std::uint8_t> from(kDecodedBytes, 1), to(kDecodedBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kDecodedBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kDecodedBytes));
}

// Every PackBits row of the PSD's merged picture into one planar buffer, one thread.
void BM_PsdPackBitsAlone(benchmark::State& state) {
    const std::vector<std::uint8_t>& file = File(ioPSD);
    // The merged picture's row table is the last thing before the rows: find it from the end of
    // the layer section, which the file's lengths give.
    std::size_t at = 26;
    auto be32 = [&](std::size_t p) {
        return (std::size_t(file[p]) << 24) | (std::size_t(file[p + 1]) << 16) | (std::size_t(file[p + 2]) << 8) |
               file[p + 3];
    };
    at += 4 + be32(at);  // colour data
    at += 4 + be32(at);  // resources
    at += 4 + be32(at);  // layers
    at += 2;             // compression
    const std::size_t rows = std::size_t(kHeight) * 3;
    std::vector<std::size_t> start(rows + 1);
    std::size_t offset = at + rows * 2;
    for (std::size_t i = 0; i < rows; ++i) {
        start[i] = offset;
        offset += (std::size_t(file[at + 2 * i]) << 8) | file[at + 2 * i + 1];
    }
    start[rows] = offset;
    std::vector<std::uint8_t> planes(kDecodedBytes);
    for (auto _ : state) {
        for (std::size_t i = 0; i < rows; ++i)
            psd::UnpackBitsRow(std::span(file.data() + start[i], start[i + 1] - start[i]),
                               std::span(planes.data() + i * kWidth, std::size_t(kWidth)));
        benchmark::DoNotOptimize(planes.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kDecodedBytes));
}

// The PCX run-length stream expanded line after line into one buffer.
void BM_PcxRunLengthAlone(benchmark::State& state) {
    const std::vector<std::uint8_t>& file = File(ioPCX);
    const std::size_t bytesPerLine = std::size_t(file[66] | (file[67] << 8));
    const std::size_t total = bytesPerLine * 3 * kHeight;
    std::vector<std::uint8_t> out(total);
    for (auto _ : state) {
        std::size_t i = 128, o = 0;
        while (o < total) {
            const std::uint8_t b = file[i++];
            if ((b & 0xC0) == 0xC0) {
                const std::size_t n = std::min<std::size_t>(b & 0x3F, total - o);
                std::memset(out.data() + o, file[i++], n);
                o += n;
            } else {
                out[o++] = b;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kDecodedBytes));
}

BENCHMARK(BM_MemcpyDecodedBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTga)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PsdPackBitsAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPsd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcxRunLengthAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPcx)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
