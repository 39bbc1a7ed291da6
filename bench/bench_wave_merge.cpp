// Speed of the wave, the layer merge, flattening and keying on camera-sized pictures, next to a
// plain memcpy of the same bytes as the yardstick.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/MergeLayers.h"
#include "imaging/ParallelRows.h"
#include "imaging/TImageEnProc.h"
#include "imaging/TImageEnView.h"

namespace vellumor {
namespace {

constexpr int kW = 6000, kH = 4000;

// A photo-like 24-bit picture with a soft alpha ramp, as the reflection layer carries.
void FillPicture(TIEBitmap& b, bool withAlpha) {
    for (int y = 0; y < b.Height(); ++y) {
        std::uint8_t* p = b.Scanline(y);
        for (int x = 0; x < b.Width(); ++x, p += 3) {
            p[0] = std::uint8_t(x * 7 + y);
            p[1] = std::uint8_t(x ^ y);
            p[2] = std::uint8_t(x + y * 3);
        }
    }
    if (withAlpha) {
        TIEBitmap& plane = b.AlphaPlane();
        for (int y = 0; y < b.Height(); ++y)
            std::memset(plane.Scanline(y), 255 - int(std::int64_t(y) * 255 / b.Height()), std::size_t(b.Width()));
        plane.SetAllOpaque(false);
    }
}

void WaveColourAndAlpha(benchmark::State& state) {
    SetRowThreads(int(state.range(0)));
    TImageEnView view;
    view.CurrentBitmap().Allocate(kW, kH, ie24RGB);
    FillPicture(view.CurrentBitmap(), true);
    // The work does not depend on the pixel values, so waving the same picture again is a fair
    // repeat.
    for (auto _ : state) view.Processor().Wave(10, 30, 0, false);
    SetRowThreads(0);
}
// Argument: row threads (1 = single-threaded, 0 = one per core).
BENCHMARK(WaveColourAndAlpha)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Layer 0: the picture on a canvas twice as high, lower half transparent; layer 1: the
// reflection in that lower half with a fading alpha.
void MergeReflectionDocument(benchmark::State& state) {
    SetRowThreads(int(state.range(0)));
    TIEImageLayer lower, upper;
    lower.Image().Allocate(kW, 2 * kH, ie24RGB);
    FillPicture(lower.Image(), false);
    TIEBitmap& lowerPlane = lower.Image().AlphaPlane();
    for (int y = 0; y < 2 * kH; ++y) std::memset(lowerPlane.Scanline(y), y < kH ? 255 : 0, std::size_t(kW));
    lowerPlane.SetAllOpaque(false);
    upper.Image().Allocate(kW, kH, ie24RGB);
    FillPicture(upper.Image(), true);
    upper.PosY = kH;
    TIEBitmap target;  // reused, as the save does
    for (auto _ : state) MergeLayers(lower, upper, nullptr, target);
    SetRowThreads(0);
}
BENCHMARK(MergeReflectionDocument)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// An opaque upper layer with a half-transparent band over a partly transparent lower layer: the
// full blend formula on every overlapping pixel.
void MergeGeneralBlend(benchmark::State& state) {
    TIEImageLayer lower, upper;
    lower.Image().Allocate(kW, 2 * kH, ie24RGB);
    FillPicture(lower.Image(), true);
    upper.Image().Allocate(kW, kH, ie24RGB);
    FillPicture(upper.Image(), true);
    upper.PosY = kH / 2;
    TIEBitmap target;
    for (auto _ : state) MergeLayers(lower, upper, nullptr, target);
}
BENCHMARK(MergeGeneralBlend)->Unit(benchmark::kMillisecond)->UseRealTime();

// Yardstick for the merge: copying the result's colour and alpha bytes (6000 x 8000).
void MemcpyMergeResult(benchmark::State& state) {
    const std::size_t bytes = std::size_t(TIEBitmap::RowLenFor(kW, ie24RGB)) * 2 * kH + std::size_t(kW) * 2 * kH;
    std::vector<std::uint8_t> src(bytes, 1), dst(bytes, 2);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MemcpyMergeResult)->Unit(benchmark::kMillisecond)->UseRealTime();

void DropAlphaPlaneFlatten(benchmark::State& state) {
    SetRowThreads(int(state.range(0)));
    TIEBitmap b(kW, kH, ie24RGB);
    FillPicture(b, true);
    const TIEBitmap plane = *b.AlphaPlaneIfAny();
    for (auto _ : state) {
        state.PauseTiming();
        b.SetAlphaPlane(std::make_unique<TIEBitmap>(plane));
        state.ResumeTiming();
        b.DropAlphaPlane(true, MakeColor(240, 240, 240));
    }
    SetRowThreads(0);
}
BENCHMARK(DropAlphaPlaneFlatten)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void SetAlphaForColorRangeKeying(benchmark::State& state) {
    SetRowThreads(int(state.range(0)));
    TImageEnView view;
    view.CurrentBitmap().Allocate(kW, kH, ie24RGB);
    FillPicture(view.CurrentBitmap(), false);
    const RGB key{0, 0, 0};
    for (auto _ : state) view.Processor().SetAlphaForColorRange(0, key, key);
    SetRowThreads(0);
}
BENCHMARK(SetAlphaForColorRangeKeying)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Yardstick for flattening and keying: copying the 6000 x 4000 picture's colour bytes.
void MemcpyBitmap(benchmark::State& state) {
    const std::size_t bytes = std::size_t(TIEBitmap::RowLenFor(kW, ie24RGB)) * kH;
    std::vector<std::uint8_t> src(bytes, 1), dst(bytes, 2);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MemcpyBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vellumor

BENCHMARK_MAIN();
