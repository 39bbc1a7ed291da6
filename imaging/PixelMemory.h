#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vellumor {

struct PixelMemoryDeleter {
    void operator()(std::uint8_t* p) const noexcept;
};
using PixelMemory = std::unique_ptr<std::uint8_t[], PixelMemoryDeleter>;

// Uninitialised memory for pixel rows. Large blocks come from a small pool of recently freed blocks
// of a similar size when one is there.
PixelMemory AllocatePixelMemory(std::size_t bytes);
// Gives the pooled blocks back to the system.
void TrimPixelMemory();

}  // namespace vellumor
