/*
 * Turns platform colour values into plain red, green and blue: system colours go through an
 * installed provider or the built-in classic table, and SplitColor reorders the bytes into the
 * pixel record.
 */
#include "imaging/Color.h"

#include <array>
#include <mutex>

namespace vellumor {
namespace {

// Serialises replacing and copying the provider.
std::mutex providerMutex;
TSystemColorProvider& Provider() {
    static TSystemColorProvider provider;
    return provider;
}

}  // namespace

TColor ClassicSystemColor(std::uint8_t index) {
    // The classic desktop scheme.
    static constexpr std::array<TColor, 31> table = {
        MakeColor(200, 200, 200), MakeColor(0, 0, 0),       MakeColor(153, 180, 209),
        MakeColor(191, 205, 219), MakeColor(240, 240, 240), MakeColor(255, 255, 255),
        MakeColor(100, 100, 100), MakeColor(0, 0, 0),       MakeColor(0, 0, 0),
        MakeColor(0, 0, 0),       MakeColor(180, 180, 180), MakeColor(244, 247, 252),
        MakeColor(171, 171, 171), MakeColor(0, 120, 215),   MakeColor(255, 255, 255),
        MakeColor(240, 240, 240), MakeColor(160, 160, 160), MakeColor(109, 109, 109),
        MakeColor(0, 0, 0),       MakeColor(0, 0, 0),       MakeColor(255, 255, 255),
        MakeColor(105, 105, 105), MakeColor(227, 227, 227), MakeColor(0, 0, 0),
        MakeColor(255, 255, 225), MakeColor(0, 0, 0),       MakeColor(0, 102, 204),
        MakeColor(185, 209, 234), MakeColor(215, 228, 242), MakeColor(0, 120, 215),
        MakeColor(240, 240, 240)};
    // Indices past the table's end give black.
    return index < table.size() ? table[index] : MakeColor(0, 0, 0);
}

void SetSystemColorProvider(TSystemColorProvider provider) {
    std::lock_guard lock(providerMutex);
    Provider() = std::move(provider);
}

TColor ResolveColor(TColor c) {
    // Ordinary colours only lose their high byte.
    if (!IsSystemColor(c)) return c & 0x00FFFFFFu;
    const auto index = static_cast<std::uint8_t>(c & 0xFF);
    // The provider is copied under the lock and called after it is released, so a provider that
    // itself resolves colours or installs another one does not block on the mutex.
    TSystemColorProvider provider;
    {
        std::lock_guard lock(providerMutex);
        provider = Provider();
    }
    return (provider ? provider(index) : ClassicSystemColor(index)) & 0x00FFFFFFu;
}

RGB SplitColor(TColor c) {
    const TColor v = ResolveColor(c);
    // Red sits in the low byte, so MakeColor(1, 2, 3) is 0x030201 and splits into b 3, g 2, r 1.
    return RGB{static_cast<std::uint8_t>((v >> 16) & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
               static_cast<std::uint8_t>(v & 0xFF)};
}

}  // namespace vellumor
