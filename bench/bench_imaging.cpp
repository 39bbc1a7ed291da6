// Imaging core operations on a 6000 x 4000 ie24RGB picture with an alpha plane, beside a plain
// memcpy of the same bytes (colour plus alpha) in the same program.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "imaging/TImageEnProc.h"
#include "imaging/TImageEnView.h"

using namespace vellumor;

namespace {

constexpr int kW = 6000, kH = 4000;

TIEBitmap MakePhoto() {
    TIEBitmap b(kW, kH, ie24RGB);
    for (int y = 0; y < kH; ++y) {
        std::uint8_t* p = b.Scanline(y);
        for (int x = 0; x < kW * 3; ++x) p[x] = std::uint8_t(x * 7 + y * 13);
    }
    TIEBitmap& a = b.AlphaPlane();
    for (int y = 0; y < kH; ++y) std::memset(a.Scanline(y), y & 255, kW);
    a.SetAllOpaque(false);
    return b;
}

const TIEBitmap& Photo() {
    static const TIEBitmap photo = MakePhoto();
    return photo;
}

std::size_t PhotoBytes() { return Photo().BitsSize() + Photo().AlphaPlaneIfAny()->BitsSize(); }

void BM_Memcpy(benchmark::State& state) {
    std::vector<std::uint8_t> src(PhotoBytes(), 1), dst(PhotoBytes(), 2);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(src.size()));
}

void BM_Assign(benchmark::State& state) {
    TIEBitmap target;
    target.Assign(Photo());
    for (auto _ : state) {
        target.Assign(Photo());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(PhotoBytes()));
}

// Operations that change the picture run on a fresh copy each time; the copy is not timed.
template <class Op>
void RunOnCopy(benchmark::State& state, Op op) {
    TImageEnView view;
    for (auto _ : state) {
        state.PauseTiming();
        view.CurrentBitmap().Assign(Photo());
        state.ResumeTiming();
        op(view.Processor());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(PhotoBytes()));
}

void BM_FlipHorizontal(benchmark::State& s) { RunOnCopy(s, [](TImageEnProc& p) { p.Flip(fdHorizontal); }); }
void BM_FlipVertical(benchmark::State& s) { RunOnCopy(s, [](TImageEnProc& p) { p.Flip(fdVertical); }); }
void BM_MakeGray(benchmark::State& s) { RunOnCopy(s, [](TImageEnProc& p) { p.MakeGray(); }); }
void BM_MakeMonochrome(benchmark::State& s) { RunOnCopy(s, [](TImageEnProc& p) { p.MakeMonochrome(); }); }
// The reflection build's canvas step: twice the height, picture kept at the top.
void BM_ResizeCanvas(benchmark::State& s) {
    RunOnCopy(s, [](TImageEnProc& p) { p.ResizeCanvas(kW, 2 * kH, 0, 0, 0); });
}

}  // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Assign)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlipHorizontal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlipVertical)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MakeGray)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MakeMonochrome)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResizeCanvas)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
