/*
 * A picture of width x height pixels held in pooled memory of rowLen_ bytes per row, with an
 * optional 8-bit gray alpha plane. The plane is itself a TIEBitmap, marked isAlphaPlane_, whose
 * allOpaque_ flag records whether every byte is 255. Allocate, Resize and Assign reuse or replace
 * the pixel block; Allocate drops the plane, Resize resizes it along with the picture, and Assign
 * deep-copies it. Fill and FillRect on a plane keep allOpaque_ current.
 */
#include "imaging/TIEBitmap.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "imaging/Errors.h"
#include "imaging/PixelRows.h"

namespace vellumor {

TIEBitmap::TIEBitmap(int width, int height, TIEPixelFormat format) { Allocate(width, height, format); }

void TIEBitmap::Allocate(int width, int height, TIEPixelFormat format) {
    if (width < 0 || height < 0) throw EImageTooLarge("Invalid picture size");
    // The product is taken in 64 bits so that sizes like 50000 x 50000 cannot overflow int.
    if (std::int64_t(width) * height > kMaxPixels)
        throw EImageTooLarge("Picture of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels is too large");
    const int rowLen = RowLenFor(width, format);
    const std::size_t bytes = std::size_t(rowLen) * height;
    // The old block is reused whenever its total byte count matches, even if the shape differs.
    // Its contents are left as they were.
    if (!(data_ && std::size_t(rowLen_) * height_ == bytes)) {
        data_ = AllocatePixelMemory(bytes);
    }
    width_ = width;
    height_ = height;
    rowLen_ = rowLen;
    format_ = format;
    // ie8p pictures get a 256-entry palette; a palette that already has 256 entries is kept.
    if (format == ie8p && palette_.size() != 256) palette_.assign(256, RGB{});
    // Every Allocate removes the alpha plane.
    alpha_.reset();
}

TIEBitmap& TIEBitmap::AlphaPlane() {
    if (!alpha_) {
        auto plane = std::make_unique<TIEBitmap>();
        plane->isAlphaPlane_ = true;
        plane->Allocate(width_, height_, ie8g);
        // A new plane starts fully opaque, sized to the picture at the moment it is created.
        if (plane->BitsSize()) std::memset(plane->Bits(), 255, plane->BitsSize());
        plane->allOpaque_ = true;
        alpha_ = std::move(plane);
    }
    return *alpha_;
}

void TIEBitmap::SetAlphaPlane(std::unique_ptr<TIEBitmap> plane) {
    if (plane) {
        // Every reader of a plane walks it with the picture's own size.
        if (plane->Width() != width_ || plane->Height() != height_ || plane->PixelFormat() != ie8g)
            throw EVellumorError("Alpha plane does not match the picture");
        plane->isAlphaPlane_ = true;
        // A plane never carries its own plane. Passing null removes the current one.
        plane->alpha_.reset();
    }
    alpha_ = std::move(plane);
}

void TIEBitmap::DropAlphaPlane(bool flatten, TColor color) {
    if (isAlphaPlane_ || !alpha_) return;
    // Only ie24RGB is blended onto the colour; other formats simply lose the plane.
    if (flatten && format_ == ie24RGB) BlendOntoColor(*this, color);
    alpha_.reset();
}

void TIEBitmap::RecheckAllOpaque() {
    // Only the used bytes of each row, (width * bits + 7) / 8, are scanned, so row padding cannot
    // clear the flag.
    const int bytes = (width_ * BitsPerPixel(format_) + 7) / 8;
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = Scanline(y);
        for (int i = 0; i < bytes; ++i) {
            if (row[i] != 255) {
                allOpaque_ = false;
                return;
            }
        }
    }
    allOpaque_ = true;
}

void TIEBitmap::Assign(const TIEBitmap& source) {
    if (this == &source) return;
    const std::size_t bytes = source.BitsSize();
    // Memory is reused when the byte counts match. The plane, palette and metadata are copied as
    // well, with the plane copied deep through a recursive Assign.
    if (!(data_ && BitsSize() == bytes)) {
        data_ = AllocatePixelMemory(bytes);
    }
    width_ = source.width_;
    height_ = source.height_;
    rowLen_ = source.rowLen_;
    format_ = source.format_;
    allOpaque_ = source.allOpaque_;
    if (bytes) std::memcpy(data_.get(), source.data_.get(), bytes);
    if (source.alpha_) {
        if (!alpha_) alpha_ = std::make_unique<TIEBitmap>();
        alpha_->Assign(*source.alpha_);
    } else {
        alpha_.reset();
    }
    isAlphaPlane_ = source.isAlphaPlane_;
    palette_ = source.palette_;
    metadata_ = source.metadata_;
}

// Exchanges size, format, pixels and palette only. The alpha plane, allOpaque_, isAlphaPlane_ and
// metadata stay with each object.
void TIEBitmap::SwapPixels(TIEBitmap& other) noexcept {
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(rowLen_, other.rowLen_);
    std::swap(format_, other.format_);
    std::swap(data_, other.data_);
    std::swap(palette_, other.palette_);
}

void TIEBitmap::Fill(TColor value) {
    if (IsEmpty()) return;
    const int x2 = width_ - 1, y2 = height_ - 1;
    FillRect(0, 0, x2, y2, value);
    // On a plane, the flag follows the fill value's low byte.
    if (isAlphaPlane_) allOpaque_ = (value & 0xFF) == 255;
}

void TIEBitmap::FillRect(int x1, int y1, int x2, int y2, TColor value) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width_ - 1);
    // The corners are ordered, then clipped. With width 10, FillRect(-5, 0, 12, 0) covers columns
    // 0..9.
    y2 = std::min(y2, height_ - 1);
    if (x1 <= x2 && y1 <= y2) {
        const PixelValue pixel = EncodePixel(format_, value);
        // Build one filled row segment, then copy it to every row.
        std::uint8_t* first = Scanline(y1);
        FillPixels(first, format_, x1, x2 - x1 + 1, pixel);
        for (int y = y1 + 1; y <= y2; ++y) CopyPixels(first, x1, Scanline(y), x1, x2 - x1 + 1, format_);
    }
    // A plane rechecks its flag even when the clipped rectangle is empty.
    if (isAlphaPlane_) RecheckAllOpaque();
}

void TIEBitmap::MoveBlock(int x1, int y1, int x2, int y2, bool fill, TColor fillValue, int destX, int destY) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width_ - 1);
    y2 = std::min(y2, height_ - 1);
    if (x1 > x2 || y1 > y2) return;
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    // The block is copied out first, so the fill may clear the source and the destination may
    // overlap it.
    TIEBitmap block(w, h, format_);
    for (int y = 0; y < h; ++y) CopyPixels(Scanline(y1 + y), x1, block.Scanline(y), 0, w, format_);
    if (fill) {
        const PixelValue pixel = EncodePixel(format_, fillValue);
        for (int y = y1; y <= y2; ++y) FillPixels(Scanline(y), format_, x1, w, pixel);
    }
    for (int y = 0; y < h; ++y) {
        const int dy = destY + y;
        if (dy < 0 || dy >= height_) continue;
        int sx = 0, dx = destX, n = w;
        // Clipping: with destX=-3 and w=10, sx=3, n=7 and dx=0. n is then limited to width_ - dx.
        if (dx < 0) { sx = -dx; n += dx; dx = 0; }
        n = std::min(n, width_ - dx);
        if (n > 0) CopyPixels(block.Scanline(y), sx, Scanline(dy), dx, n, format_);
    }
}

void TIEBitmap::Resize(int width, int height) {
    if (width < 0 || height < 0) throw EImageTooLarge("Invalid picture size");
    if (std::int64_t(width) * height > kMaxPixels) throw EImageTooLarge("Picture is too large");
    const int rowLen = RowLenFor(width, format_);
    PixelMemory data = AllocatePixelMemory(std::size_t(rowLen) * height);
    const int keptRows = std::min(height, height_);
    // The top-left overlap of old and new is kept; the new area is left uninitialised.
    const int keptBytes = std::min(rowLen, rowLen_);
    // Row y of the new block lies at (height - 1 - y) * rowLen: rows stay anchored at the top.
    for (int y = 0; y < keptRows; ++y)
        std::memcpy(data.get() + std::size_t(height - 1 - y) * rowLen, Scanline(y), keptBytes);
    data_ = std::move(data);
    width_ = width;
    height_ = height;
    rowLen_ = rowLen;
    allOpaque_ = false;
    // The plane follows the picture's new size, and both allOpaque_ flags are cleared.
    if (alpha_) alpha_->Resize(width, height);
}

void TIEBitmap::SetWidth(int width) { Resize(width, height_); }
void TIEBitmap::SetHeight(int height) { Resize(width_, height); }

}  // namespace vellumor
