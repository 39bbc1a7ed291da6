// The reflection build on a 6000 x 4000 picture (as read from a JPEG: 24-bit colour, no alpha),
// beside a memcpy of the reflection layer's bytes (colour plus alpha) in the same program.
//
//   BM_FullBuild          stages 1 to 9 (alpha kept)
//   BM_FullBuildRemoved   stages 1 to 9 with the alpha removed (both layers flattened)
//   BM_TransparencySubset stages 4, 5, 6, 7, 9: what a transparency or size change re-runs
//   BM_*Wave              the same with the wave on
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "reflection/Reflection.h"

using namespace vellumor;

namespace {

constexpr int kW = 6000, kH = 4000;

struct Documents {
    TImageEnView source;
    TImageEnView display;
    Documents() {
        TIEBitmap& b = source.CurrentBitmap();
        b.Allocate(kW, kH, ie24RGB);
        for (int y = 0; y < kH; ++y) {
            std::uint8_t* p = b.Scanline(y);
            for (int x = 0; x < kW * 3; ++x) p[x] = std::uint8_t(x * 7 + y * 13);
        }
        display.BlankImage();
        display.AddLayer();
    }
};

Documents& Docs() {
    static Documents docs;
    return docs;
}

// Colour plus alpha of the reflection layer.
std::size_t ReflectionBytes() {
    return std::size_t(TIEBitmap::RowLenFor(kW, ie24RGB)) * kH + std::size_t(TIEBitmap::RowLenFor(kW, ie8g)) * kH;
}

ReflectionParams Params(bool wave, bool keepAlpha) {
    ReflectionParams p;
    p.Side = rsBottom;
    p.Space = 10;
    p.SizePercent = 60;
    p.BeginAlpha = TransparencyToAlpha(10);
    p.EndAlpha = TransparencyToAlpha(100);
    p.WaveEnabled = wave;
    p.KeepAlpha = keepAlpha;
    p.BackgroundColor = MakeColor(20, 30, 40);
    return p;
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<std::uint8_t> src(ReflectionBytes(), 1), dst(ReflectionBytes(), 2);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(src.size()));
}

void Full(benchmark::State& state, bool wave, bool keepAlpha) {
    Documents& d = Docs();
    const ReflectionParams p = Params(wave, keepAlpha);
    for (auto _ : state) {
        BuildReflection(d.display, d.source, p);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(ReflectionBytes()));
}

void Subset(benchmark::State& state, bool wave) {
    Documents& d = Docs();
    const ReflectionParams p = Params(wave, true);
    BuildReflection(d.display, d.source, p);
    for (auto _ : state) {
        RebuildReflectionLayer(d.display, d.source, p);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(ReflectionBytes()));
}

void BM_FullBuild(benchmark::State& state) { Full(state, false, true); }
void BM_FullBuildRemoved(benchmark::State& state) { Full(state, false, false); }
void BM_TransparencySubset(benchmark::State& state) { Subset(state, false); }
void BM_FullBuildWave(benchmark::State& state) { Full(state, true, true); }
void BM_TransparencySubsetWave(benchmark::State& state) { Subset(state, true); }

}  // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullBuild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullBuildRemoved)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TransparencySubset)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullBuildWave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TransparencySubsetWave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
