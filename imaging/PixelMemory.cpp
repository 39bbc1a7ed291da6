#include "imaging/PixelMemory.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace vellumor {
namespace {

// Freed large blocks are kept for the next picture of a similar size. Every rebuild of the
// reflection frees and allocates pictures of the same sizes; reusing the blocks spares the kernel
// zeroing and mapping fresh pages (tens of thousands of page faults for a 24-megapixel picture).
constexpr std::size_t kPoolThreshold = std::size_t(1) << 20;
constexpr std::size_t kPoolMaxBytes = std::size_t(1) << 30;
constexpr std::size_t kPoolMaxBlocks = 6;

struct Block {
    void* p;
    std::size_t capacity;
};

struct Pool {
    std::mutex mutex;
    std::vector<Block> blocks;
    std::size_t bytes = 0;
    // Capacity of every live pooled-size allocation, by address.
    std::vector<Block> live;
};

Pool& ThePool() {
    static Pool* pool = new Pool;  // never destroyed: bitmaps may be freed during static destruction
    return *pool;
}

}  // namespace

void PixelMemoryDeleter::operator()(std::uint8_t* p) const noexcept {
    if (!p) return;
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    for (std::size_t i = 0; i < pool.live.size(); ++i) {
        if (pool.live[i].p != p) continue;
        const Block block = pool.live[i];
        pool.live[i] = pool.live.back();
        pool.live.pop_back();
        if (block.capacity <= kPoolMaxBytes) {
            pool.blocks.push_back(block);
            pool.bytes += block.capacity;
            // Drop the oldest blocks past the limits.
            while (pool.bytes > kPoolMaxBytes || pool.blocks.size() > kPoolMaxBlocks) {
                pool.bytes -= pool.blocks.front().capacity;
                std::free(pool.blocks.front().p);
                pool.blocks.erase(pool.blocks.begin());
            }
        } else {
            std::free(block.p);
        }
        return;
    }
    std::free(p);
}

PixelMemory AllocatePixelMemory(std::size_t bytes) {
    if (bytes == 0) return PixelMemory();
    if (bytes < kPoolThreshold) {
        void* p = std::malloc(bytes);
        if (!p) throw std::bad_alloc();
        return PixelMemory(static_cast<std::uint8_t*>(p));
    }
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    // The smallest kept block that fits without wasting more than a quarter of it.
    int best = -1;
    for (int i = 0; i < int(pool.blocks.size()); ++i) {
        const std::size_t cap = pool.blocks[i].capacity;
        if (cap >= bytes && cap - bytes <= cap / 4 && (best < 0 || cap < pool.blocks[best].capacity)) best = i;
    }
    Block block;
    if (best >= 0) {
        block = pool.blocks[best];
        pool.blocks.erase(pool.blocks.begin() + best);
        pool.bytes -= block.capacity;
    } else {
        block = {std::malloc(bytes), bytes};
        if (!block.p) throw std::bad_alloc();
    }
    pool.live.push_back(block);
    return PixelMemory(static_cast<std::uint8_t*>(block.p));
}

void TrimPixelMemory() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    for (const Block& b : pool.blocks) std::free(b.p);
    pool.blocks.clear();
    pool.bytes = 0;
}

}  // namespace vellumor
