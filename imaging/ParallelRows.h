#pragma once
// Runs a per-row kernel over all rows, split into contiguous bands across the cores. Each row is
// computed exactly as it would be alone, so the result is identical to a single-threaded run.
#include <functional>

namespace vellumor {

// 0 = one thread per core (the default), 1 = single-threaded.
void SetRowThreads(int threads);
int RowThreads();

void ParallelRowBands(int rows, const std::function<void(int begin, int end)>& band);

template <class F>
void ParallelRows(int rows, F&& perRow) {
    ParallelRowBands(rows, [&perRow](int begin, int end) {
        for (int y = begin; y < end; ++y) perRow(y);
    });
}

}  // namespace vellumor
