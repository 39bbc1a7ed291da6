#pragma once
// System colours for the window: the platform colour values whose high byte is 0xFF resolve to
// the colours of the application's palette instead of the classic table.
#include <QPalette>

#include "imaging/Color.h"

namespace vellumor {

// The colour of a system colour index in this palette; indices without a palette role take the
// classic value.
TColor PaletteSystemColor(const QPalette& palette, std::uint8_t index);

// Takes a snapshot of the palette (so pixel code on worker threads never touches Qt) and makes it
// the provider behind ResolveColor and SplitColor. Call again when the palette changes.
void InstallPaletteColorProvider(const QPalette& palette);

}  // namespace vellumor
