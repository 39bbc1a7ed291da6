#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "imaging/ParallelRows.h"
#include "imaging/TImageEnProc.h"

namespace vellumor {
namespace {

// Where one output pixel reads from: the top-left neighbour (already clamped) and the weights of
// the unclamped source point.
struct SourcePoint {
    int ix, iy;
    double fx, fy;
};

// Everything that is constant for one call. All arithmetic stays in doubles in the order written
// below, so every machine (and every thread split) gives the same bits.
class WaveField {
public:
    WaveField(int width, int height, int amplitude, int waveLength, int phase, bool radialScale)
        : w_(width), h_(height), amplitude_(amplitude), radial_(radialScale),
          cx_((width - 1) / 2.0), cy_((height - 1) / 2.0),
          twoWaveLength_(2.0 * waveLength), phi_(phase * std::numbers::pi / 180.0) {
        if (width < height) {
            sx_ = double(height) / double(width);
        } else if (width > height) {
            sy_ = double(width) / double(height);
        }
        s_.resize(std::size_t(width));
    }

    // Fills pts[0..w) for output row y. Not thread-safe: each thread uses its own copy.
    void Row(int y, SourcePoint* pts) {
        const double dy = (y - cy_) * sy_;
        const double dy2 = dy * dy;
        // x and w - 1 - x lie at exactly opposite distances from the centre (cx is a half or whole
        // number, so x - cx is exact), hence give bit-identical r and s: compute each once.
        const int half = (w_ + 1) / 2;
        for (int x = 0; x < half; ++x) {
            const double dx = (x - cx_) * sx_;
            const double r = std::sqrt(dx * dx + dy2);
            const double angle = (r / twoWaveLength_) * kTwoPi + phi_;
            const double sine = std::sin(angle);
            const double s = amplitude_ * (radial_ ? std::fabs(sine) : sine);
            s_[std::size_t(x)] = s;
            s_[std::size_t(w_ - 1 - x)] = s;
        }
        for (int x = 0; x < w_; ++x) {
            const double s = s_[std::size_t(x)];
            double srcX, srcY;
            if (radial_) {
                srcX = cx_ + s * (x - cx_);
                srcY = cy_ + s * (y - cy_);
            } else {
                srcX = x + s / sx_;
                srcY = y + s / sy_;
            }
            pts[x] = SourcePoint{Neighbour(srcX, w_), Neighbour(srcY, h_), Fraction(srcX), Fraction(srcY)};
        }
    }

private:
    static constexpr double kTwoPi = 2.0 * std::numbers::pi;

    // trunc, then at most size - 2, then at least 0 (in that order, so a 1-pixel axis gives 0).
    static int Neighbour(double src, int size) {
        const double t = std::trunc(src);
        int i = t > size - 2 ? size - 2 : (t < 0 ? 0 : int(t));
        return i < 0 ? 0 : i;
    }
    static double Fraction(double src) {
        double f = src - std::trunc(src);
        if (f < 0) f += 1;
        return f;
    }

    int w_, h_;
    double amplitude_;
    bool radial_;
    double cx_, cy_;
    double sx_ = 1, sy_ = 1;
    double twoWaveLength_, phi_;
    std::vector<double> s_;
};

// One output row of Bpp-byte pixels from `src` (the picture before the operation). A neighbour
// outside the picture contributes 0; that happens only on a 1-pixel axis (HasRight/HasBelow false).
template <int Bpp, bool HasRight, bool HasBelow>
void InterpolateRow(const TIEBitmap& src, const SourcePoint* pts, std::uint8_t* out) {
    const int w = src.Width();
    const std::uint8_t* bottomRow = src.Scanline(src.Height() - 1);  // lowest address
    const std::size_t rowLen = std::size_t(src.RowLen());
    const int h = src.Height();
    for (int x = 0; x < w; ++x, out += Bpp) {
        const SourcePoint& p = pts[x];
        const std::uint8_t* a = bottomRow + std::size_t(h - 1 - p.iy) * rowLen + std::size_t(p.ix) * Bpp;
        const double gx = 1 - p.fx, fx = p.fx, gy = 1 - p.fy, fy = p.fy;
        for (int c = 0; c < Bpp; ++c) {
            const double v00 = a[c];
            const double v10 = HasRight ? a[Bpp + c] : 0.0;
            const double v01 = HasBelow ? a[c - std::ptrdiff_t(rowLen)] : 0.0;
            const double v11 = HasRight && HasBelow ? a[Bpp + c - std::ptrdiff_t(rowLen)] : 0.0;
            const double top = gx * v00 + fx * v10;
            const double bottom = gx * v01 + fx * v11;
            const double v = gy * top + fy * bottom;
            // v lies in 0..255 up to rounding; the conversion truncates toward zero.
            out[c] = std::uint8_t(v >= 255 ? 255 : int(v));
        }
    }
}

template <int Bpp>
void InterpolateRowBpp(const TIEBitmap& src, const SourcePoint* pts, std::uint8_t* out) {
    const bool right = src.Width() > 1, below = src.Height() > 1;
    if (right && below) InterpolateRow<Bpp, true, true>(src, pts, out);
    else if (right) InterpolateRow<Bpp, true, false>(src, pts, out);
    else if (below) InterpolateRow<Bpp, false, true>(src, pts, out);
    else InterpolateRow<Bpp, false, false>(src, pts, out);
}

void Interpolate(const TIEBitmap& src, const SourcePoint* pts, TIEBitmap& dst, int y) {
    std::uint8_t* out = dst.Scanline(y);
    int used = 0;
    switch (src.PixelFormat()) {
        case ie8g: InterpolateRowBpp<1>(src, pts, out); used = src.Width(); break;
        case ie24RGB: InterpolateRowBpp<3>(src, pts, out); used = src.Width() * 3; break;
        default: InterpolateRowBpp<4>(src, pts, out); used = src.Width() * 4; break;
    }
    // Keep the row padding defined.
    std::memset(out + used, 0, std::size_t(dst.RowLen() - used));
}

}  // namespace

void TImageEnProc::Wave(int amplitude, int waveLength, int phase, bool radialScale) {
    TIEBitmap* bitmap = BeginOperation({ie8g, ie24RGB, ieCMYK, ie32RGB}, [] { return std::string("Wave"); });
    if (!bitmap) return;
    const int w = bitmap->Width(), h = bitmap->Height();
    if (amplitude == 0 || waveLength == 0 || w == 0 || h == 0) {
        EndOperation();
        return;
    }
    TIEBitmap* plane = bitmap->AlphaPlaneIfAny();
    const WaveField field(w, h, amplitude, waveLength, phase, radialScale);

    // The results go to fresh rows that then replace the old ones, so every sample is read from
    // the picture as it was before the operation.
    TIEBitmap out(w, h, bitmap->PixelFormat());
    TIEBitmap outPlane;
    if (plane) outPlane.Allocate(w, h, ie8g);

    if (HasProgressHandler()) {
        // Progress must rise through the alpha pass and then through the colour pass, so run them
        // one after the other, rows in order. The source points are recomputed for the second
        // pass; the arithmetic is the same, so they are bit-identical.
        WaveField rowField = field;
        std::vector<SourcePoint> pts(static_cast<std::size_t>(w));
        auto pass = [&](const TIEBitmap& src, TIEBitmap& dst) {
            for (int y = 0; y < h; ++y) {
                rowField.Row(y, pts.data());
                Interpolate(src, pts.data(), dst, y);
                ReportProgress(int(std::int64_t(y) * 100 / h));
            }
        };
        if (plane) pass(*plane, outPlane);
        pass(*bitmap, out);
    } else {
        // One source point per pixel serves both the colour and the alpha row.
        ParallelRowBands(h, [&](int begin, int end) {
            WaveField rowField = field;
            std::vector<SourcePoint> pts(static_cast<std::size_t>(w));
            for (int y = begin; y < end; ++y) {
                rowField.Row(y, pts.data());
                Interpolate(*bitmap, pts.data(), out, y);
                if (plane) Interpolate(*plane, pts.data(), outPlane, y);
            }
        });
    }

    // Swap the rows in, keeping the bitmap's palette.
    bitmap->SwapPixels(out);
    std::swap(bitmap->Palette(), out.Palette());
    if (plane) {
        plane->SwapPixels(outPlane);
        plane->RecheckAllOpaque();
    }
    EndOperation();
}

}  // namespace vellumor
