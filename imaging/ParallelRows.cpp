/*
 * Splits a row count into contiguous bands, one per thread, and runs band 0 on the caller and the
 * rest on new threads. It then joins them all and rethrows the first captured exception in band
 * order.
 */
#include "imaging/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace vellumor {
namespace {
std::atomic<int> configuredThreads{0};
// Below this many rows the thread start costs more than it saves.
constexpr int kMinRowsPerThread = 64;
}  // namespace

void SetRowThreads(int threads) { configuredThreads = std::max(0, threads); }

int RowThreads() {
    const int t = configuredThreads.load();
    if (t > 0) return t;
    // hardware_concurrency may report 0, so at least one thread is returned.
    return std::max(1u, std::thread::hardware_concurrency());
}

void ParallelRowBands(int rows, const std::function<void(int, int)>& band) {
    if (rows <= 0) return;
    // Each thread gets at least 64 rows, and fewer than 128 rows run on the calling thread alone.
    const int threads = std::min(RowThreads(), std::max(1, rows / kMinRowsPerThread));
    if (threads <= 1) {
        band(0, rows);
        return;
    }
    std::vector<std::thread> pool;
    std::vector<std::exception_ptr> errors(threads);
    pool.reserve(threads - 1);
    // 200 rows on 8 cores give 3 bands: 0..66, 66..133 and 133..200. The 64-bit product keeps rows
    // * i from overflowing.
    auto bandOf = [&](int i) { return std::pair{int(std::int64_t(rows) * i / threads), int(std::int64_t(rows) * (i + 1) / threads)}; };
    for (int i = 1; i < threads; ++i) {
        pool.emplace_back([&, i] {
            try {
                auto [b, e] = bandOf(i);
                band(b, e);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        });
    }
    try {
        auto [b, e] = bandOf(0);
        band(b, e);
    } catch (...) {
        errors[0] = std::current_exception();
    }
    // Joining comes before any rethrow because the band lambdas hold references into this frame,
    // and destroying a joinable std::thread would call std::terminate.
    for (auto& t : pool) t.join();
    for (auto& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace vellumor
