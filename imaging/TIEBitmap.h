#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/Color.h"
#include "imaging/PixelMemory.h"
#include "imaging/PixelFormat.h"

namespace vellumor {

// Largest picture we allocate (pixels). A file that claims more is refused before allocation.
inline constexpr std::int64_t kMaxPixels = 250'000'000;

// Where the rows live. Only memory is used.
enum TIELocation : std::uint8_t { ieMemory = 0, ieFile = 1, ieTBitmap = 2 };

// Facts that travel with a picture through Assign; the pipeline does not interpret them.
struct TIEBitmapMetadata {
    double dpiX = 0, dpiY = 0;
    std::vector<std::uint8_t> iccProfile;
};

// A raster picture: rows padded to 4 bytes, stored bottom-up in one block and reached through
// Scanline (row 0 is the top), plus an optional separate 8-bit alpha plane (255 = opaque).
class TIEBitmap {
public:
    TIEBitmap() = default;
    TIEBitmap(int width, int height, TIEPixelFormat format);
    TIEBitmap(const TIEBitmap& other) { Assign(other); }
    TIEBitmap& operator=(const TIEBitmap& other) { if (this != &other) Assign(other); return *this; }
    TIEBitmap(TIEBitmap&&) noexcept = default;
    TIEBitmap& operator=(TIEBitmap&&) noexcept = default;
    ~TIEBitmap() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    TIEPixelFormat PixelFormat() const { return format_; }
    TIELocation Location() const { return ieMemory; }
    int RowLen() const { return rowLen_; }
    static int RowLenFor(int width, TIEPixelFormat format) {
        return int(((std::int64_t(width) * BitsPerPixel(format) + 31) / 32) * 4);
    }
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }

    // Gives the bitmap a new size and format; the content is undefined afterwards. Drops the alpha
    // plane. Throws EImageTooLarge past kMaxPixels or for negative sizes.
    void Allocate(int width, int height, TIEPixelFormat format);

    std::uint8_t* Scanline(int row) { return data_.get() + std::size_t(height_ - 1 - row) * rowLen_; }
    const std::uint8_t* Scanline(int row) const {
        return data_.get() + std::size_t(height_ - 1 - row) * rowLen_;
    }
    // The whole block (bottom row first), rows RowLen apart.
    std::uint8_t* Bits() { return data_.get(); }
    const std::uint8_t* Bits() const { return data_.get(); }
    std::size_t BitsSize() const { return std::size_t(rowLen_) * height_; }

    // Alpha plane: created on first use filled with 255 and AllOpaque set.
    TIEBitmap& AlphaPlane();
    const TIEBitmap* AlphaPlaneIfAny() const { return alpha_.get(); }
    TIEBitmap* AlphaPlaneIfAny() { return alpha_.get(); }
    bool HasAlphaPlane() const { return alpha_ != nullptr; }
    // Without flatten the plane is simply freed; with it, an ie24RGB bitmap is first blended onto
    // the colour by its alpha. Nothing happens on a plane or on a bitmap without one.
    void DropAlphaPlane(bool flatten = false, TColor color = clBlack);
    // Makes `plane` (same size, ie8g; EVellumorError otherwise) the alpha plane, or removes it when null.
    void SetAlphaPlane(std::unique_ptr<TIEBitmap> plane);

    bool IsAlphaPlane() const { return isAlphaPlane_; }
    bool AllOpaque() const { return allOpaque_; }
    void SetAllOpaque(bool value) { allOpaque_ = value; }  // only for code that knows the content
    void RecheckAllOpaque();

    std::uint8_t GetPixel8(int x, int y) const { return Scanline(y)[x]; }
    void SetPixel8(int x, int y, std::uint8_t value) {
        Scanline(y)[x] = value;
        if (value < 255) allOpaque_ = false;
    }

    void Assign(const TIEBitmap& source);
    void Fill(TColor value);  // ie24RGB: a platform colour; 8-bit formats: the byte itself
    void FillRect(int x1, int y1, int x2, int y2, TColor value);
    void MoveBlock(int x1, int y1, int x2, int y2, bool fill, TColor fillValue, int destX, int destY);
    void SetWidth(int width);
    void SetHeight(int height);

    // Palette of an ie8p picture (256 entries).
    std::vector<RGB>& Palette() { return palette_; }
    const std::vector<RGB>& Palette() const { return palette_; }

    TIEBitmapMetadata& Metadata() { return metadata_; }
    const TIEBitmapMetadata& Metadata() const { return metadata_; }

    // Swaps pixel storage, size and format with `other` (not the alpha planes).
    void SwapPixels(TIEBitmap& other) noexcept;

private:
    void Resize(int width, int height);

    int width_ = 0;
    int height_ = 0;
    int rowLen_ = 0;
    TIEPixelFormat format_ = ienull;
    PixelMemory data_;
    std::unique_ptr<TIEBitmap> alpha_;
    bool isAlphaPlane_ = false;
    bool allOpaque_ = false;
    std::vector<RGB> palette_;
    TIEBitmapMetadata metadata_;
};

// Blends an ie24RGB bitmap onto a colour by its alpha plane: every byte c becomes
// k + floor((c - k) * a / 256). Does nothing without a plane.
void BlendOntoColor(TIEBitmap& bitmap, TColor color);

}  // namespace vellumor
