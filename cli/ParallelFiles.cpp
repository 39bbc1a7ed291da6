/*
 * Runs count indexed jobs on a pool whose calling thread is one of the workers. Workers pull
 * indexes from a shared atomic counter, so each index runs once, and they report through done
 * under one mutex.
 */
#include "cli/ParallelFiles.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace vellumor {

void RunFilesInParallel(int count, int threads, const std::function<void(int)>& work,
                        const std::function<void(int index, const std::string* error)>& done) {
    std::atomic<int> next{0};
    std::mutex reportLock;
    auto worker = [&] {
        for (int i = next++; i < count; i = next++) {
            std::string error;
            bool failed = false;
            try {
                work(i);
            } catch (const std::exception& e) {
                failed = true;
                error = e.what();
            } catch (...) {
                failed = true;
                error = "Unknown error";
            }
            std::lock_guard<std::mutex> lock(reportLock);
            done(i, failed ? &error : nullptr);
        }
    };
    // Thread counts below 1 become 1 and never exceed count; for 3 files and 8 threads, 2 threads
    // are spawned. A count of 0 gives one worker that finds nothing to do.
    const int n = std::clamp(threads, 1, std::max(count, 1));
    std::vector<std::thread> pool;
    pool.reserve(std::size_t(n - 1));
    for (int t = 1; t < n; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
}

}  // namespace vellumor
