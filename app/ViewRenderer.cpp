/*
 * Draws a layered document into a QImage, computing only the target's pixels. RenderView converts
 * the target to RGB32 and paints the chessboard, then calls DrawLayer for each layer in index
 * order, so later layers cover earlier ones. For each layer, DrawLayer builds per-column and
 * per-row sample tables with BuildSamples and fetches the bitmap rows it needs through TRowSource.
 * It then blends bilinearly interpolated colour and alpha into the target, with one parallel task
 * per screen row. LayersExtent gives the rectangle that all screen positions are measured from.
 */
#include "app/ViewRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/ParallelRows.h"
#include "imaging/PixelConvert.h"
#include "imaging/PixelRows.h"

namespace vellumor {

// Union of all layer rectangles; with no layers every field is 0. For example, layers at (0,0)
// sized 100x50 and at (-10,20) sized 30x60 give Left -10, Top 0, Width 110, Height 80.
TDocExtent LayersExtent(const TImageEnView& document) {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (int i = 0; i < document.LayerCount(); ++i) {
        const TIELayer& layer = document.LayerAt(i);
        const double l = layer.PosX, t = layer.PosY;
        const double r = l + layer.WidthD(), b = t + layer.HeightD();
        if (!any) {
            left = l, top = t, right = r, bottom = b;
            any = true;
        } else {
            left = std::min(left, l), top = std::min(top, t);
            right = std::max(right, r), bottom = std::max(bottom, b);
        }
    }
    return {left, top, right - left, bottom - top};
}

TChessboardColors ChessboardColors(TColor background) {
    // The ~ flips all 32 bits, so the high byte flips too.
    TColor complement = ~background;
    // The complement of an ordinary colour has 0xFF in its high byte; it is a colour, not a
    // system colour index.
    if (IsSystemColor(complement)) complement &= 0x00FFFFFFu;
    return {SplitColor(background), SplitColor(complement)};
}

namespace {

// Where one screen column (or row) samples a layer: the two neighbouring bitmap pixels and the
// weight of the second in 1/256.
struct TSample {
    // First and Second are bitmap indices in [0, bitmapSize - 1].
    int First = 0;
    int Second = 0;
    // Weight is in 0..255; Second gets Weight/256 of the result and First gets the rest.
    int Weight = 0;
};

// Screen positions [begin, end) whose pixel centres fall inside the layer's span, with their
// samples.
struct TSampleRun {
    int Begin = 0;
    int End = 0;
    std::vector<TSample> Samples;
};

// Example: screenSize 200, origin 0, extentStart 0, scale 2, layerStart 10, layerSize 5,
// bitmapSize 5. This gives first centre 19.5 and last centre 29.5, so the run is [20, 30). At x 20
// the document position is 10.25 and b is -0.25, so the sample is clamped to pixel 0 with weight
// 0. At x 21, b is 0.25, giving First 0, Second 1 and Weight 64.
TSampleRun BuildSamples(int screenSize, double origin, double extentStart, double scale, double layerStart,
                        double layerSize, int bitmapSize) {
    TSampleRun run;
    // A layer with no size, or an empty bitmap, gives an empty run, which the caller skips.
    if (layerSize <= 0 || bitmapSize <= 0) return run;
    // Centre of screen pixel x in document units: extentStart + (x + 0.5 - origin) / scale.
    const double firstCentre = (layerStart - extentStart) * scale + origin - 0.5;
    const double lastCentre = (layerStart + layerSize - extentStart) * scale + origin - 0.5;
    int begin = int(std::ceil(firstCentre));
    int end = int(std::ceil(lastCentre));  // exclusive: centres strictly below the far edge
    // Clamping keeps the run inside the target and makes end never less than begin.
    begin = std::clamp(begin, 0, screenSize);
    end = std::clamp(end, begin, screenSize);
    run.Begin = begin;
    run.End = end;
    run.Samples.resize(std::size_t(end - begin));
    const double toBitmap = double(bitmapSize) / layerSize;
    for (int x = begin; x < end; ++x) {
        const double doc = extentStart + (x + 0.5 - origin) / scale;
        const double b = (doc - layerStart) * toBitmap - 0.5;
        double whole = std::floor(b);
        int weight = int(std::lround((b - whole) * 256.0));
        // A fraction that rounds to 256 moves to the next whole pixel, so Weight stays below 256.
        if (weight >= 256) whole += 1, weight = 0;
        int first = int(whole);
        int second = first + 1;
        // Left of the first pixel centre, the edge pixel is held with no blend.
        if (first < 0) first = second = 0, weight = 0;
        // Right of the last centre, both indices clamp to the last pixel, so the weight no longer
        // matters.
        if (second > bitmapSize - 1) second = bitmapSize - 1;
        if (first > bitmapSize - 1) first = bitmapSize - 1;
        run.Samples[std::size_t(x - begin)] = {first, second, weight};
    }
    return run;
}

// Bitmap rows in blue, green, red order. ie24RGB rows are used in place; any other format is
// converted by the imaging core's own conversion, one needed row at a time.
class TRowSource {
public:
    // For ie24RGB nothing is copied. Otherwise only the distinct rows in neededRows are converted,
    // each copied into a one-row bitmap with the same palette. Deduplication means that no two
    // parallel tasks write the same slot of converted_. That vector is sized to the full height so
    // Row(y) can index it directly.
    TRowSource(const TIEBitmap& bitmap, const std::vector<int>& neededRows) : bitmap_(bitmap) {
        if (bitmap.PixelFormat() == ie24RGB) return;
        converted_.resize(std::size_t(bitmap.Height()));
        const int width = bitmap.Width();
        std::vector<int> rows = neededRows;
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        ParallelRows(int(rows.size()), [&](int i) {
            const int row = rows[std::size_t(i)];
            TIEBitmap one(width, 1, bitmap.PixelFormat());
            one.Palette() = bitmap.Palette();
            std::memcpy(one.Scanline(0), bitmap.Scanline(row), std::size_t(one.RowLen()));
            ConvertPixelFormat(one, ie24RGB);
            converted_[std::size_t(row)].assign(one.Scanline(0), one.Scanline(0) + std::size_t(width) * 3);
        });
    }

    // Returns three bytes per pixel in blue, green, red order. For a converted bitmap, only rows
    // listed in neededRows hold data.
    const std::uint8_t* Row(int y) const {
        if (bitmap_.PixelFormat() == ie24RGB) return bitmap_.Scanline(y);
        return converted_[std::size_t(y)].data();
    }

private:
    const TIEBitmap& bitmap_;
    std::vector<std::vector<std::uint8_t>> converted_;
};

// The result is scaled by 256. Nesting two calls scales by 65536, which the (v + 32768) >> 16
// steps below round back to 0..255. For example, Lerp(100, 200, 128) is 38400, which is 150 after
// dividing by 256.
inline int Lerp(int a, int b, int w) { return a * (256 - w) + b * w; }

void DrawLayer(const TIELayer& layer, bool useAlphaChannel, const TDocExtent& extent, double scale, QPointF origin,
               QImage& target) {
    const TIEBitmap* bitmap = layer.Bitmap();
    if (!bitmap || bitmap->IsEmpty() || !layer.Visible) return;
    const TSampleRun cols = BuildSamples(target.width(), origin.x(), extent.Left, scale, layer.PosX, layer.WidthD(),
                                         bitmap->Width());
    const TSampleRun rows = BuildSamples(target.height(), origin.y(), extent.Top, scale, layer.PosY,
                                         layer.HeightD(), bitmap->Height());
    // The layer lies wholly outside the target.
    if (cols.Begin >= cols.End || rows.Begin >= rows.End) return;

    const TIEBitmap* alpha = bitmap->AlphaPlaneIfAny();
    // The alpha plane is used only while the document's alpha drawing is on and the plane has a
    // pixel that is not fully opaque. Otherwise the layer's combined opacity alone applies.
    if (!useAlphaChannel || (alpha && alpha->AllOpaque())) alpha = nullptr;
    const int layerAlpha = std::clamp(int(std::lround(layer.Transparency * layer.Opacity)), 0, 255);

    std::vector<int> neededRows;
    neededRows.reserve(rows.Samples.size() * 2);
    // Each screen row blends two bitmap rows, so both must be available from the row source.
    for (const TSample& s : rows.Samples) neededRows.push_back(s.First), neededRows.push_back(s.Second);
    const TRowSource source(*bitmap, neededRows);

    // Each task writes only its own target scan line, so the parallel writes never overlap.
    ParallelRows(rows.End - rows.Begin, [&](int i) {
        const TSample& ry = rows.Samples[std::size_t(i)];
        const std::uint8_t* top = source.Row(ry.First);
        const std::uint8_t* bottom = source.Row(ry.Second);
        const std::uint8_t* alphaTop = alpha ? alpha->Scanline(ry.First) : nullptr;
        const std::uint8_t* alphaBottom = alpha ? alpha->Scanline(ry.Second) : nullptr;
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(rows.Begin + i));
        for (int x = cols.Begin; x < cols.End; ++x) {
            const TSample& sx = cols.Samples[std::size_t(x - cols.Begin)];
            const std::uint8_t* p00 = top + sx.First * 3;
            const std::uint8_t* p01 = top + sx.Second * 3;
            const std::uint8_t* p10 = bottom + sx.First * 3;
            const std::uint8_t* p11 = bottom + sx.Second * 3;
            int c[3];
            for (int k = 0; k < 3; ++k) {
                const int v = Lerp(Lerp(p00[k], p01[k], sx.Weight), Lerp(p10[k], p11[k], sx.Weight), ry.Weight);
                c[k] = (v + 32768) >> 16;
            }
            int a = layerAlpha;
            if (alphaTop) {
                const int v = Lerp(Lerp(alphaTop[sx.First], alphaTop[sx.Second], sx.Weight),
                                   Lerp(alphaBottom[sx.First], alphaBottom[sx.Second], sx.Weight), ry.Weight);
                // Plane alpha is scaled by the layer alpha with rounding. For example, plane 128
                // with layer 255 gives (32640 + 127) / 255 = 128.
                a = (((v + 32768) >> 16) * layerAlpha + 127) / 255;
            }
            QRgb& d = out[x];
            // Full alpha replaces the pixel. Partial alpha blends it with what earlier layers or
            // the chessboard left there. Zero alpha leaves the pixel untouched. Channels are
            // swapped because the source is blue, green, red.
            if (a >= 255) {
                d = qRgb(c[2], c[1], c[0]);
            } else if (a > 0) {
                const int inv = 255 - a;
                d = qRgb((qRed(d) * inv + c[2] * a + 127) / 255, (qGreen(d) * inv + c[1] * a + 127) / 255,
                         (qBlue(d) * inv + c[0] * a + 127) / 255);
            }
        }
    });
}

// A square whose column index plus row index is even gets the complement, so the top-left square
// is the complement. With size 16, pixel (20,5) is in square (1,0), which is odd, so it gets the
// background.
void DrawChessboard(TColor background, int squareSize, QImage& target) {
    const TChessboardColors colors = ChessboardColors(background);
    const QRgb first = qRgb(colors.Complement.r, colors.Complement.g, colors.Complement.b);
    const QRgb second = qRgb(colors.Background.r, colors.Background.g, colors.Background.b);
    const int width = target.width();
    ParallelRows(target.height(), [&](int y) {
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        const int rowSquare = y / squareSize;
        for (int x = 0; x < width; ++x) out[x] = ((x / squareSize + rowSquare) & 1) == 0 ? first : second;
    });
}

}  // namespace

void RenderView(const TImageEnView& document, const TDocExtent& extent, double zoomPercent, QPointF origin,
                QImage& target, int squareSize) {
    if (target.isNull()) return;
    // The drawing code reads scan lines as QRgb, which needs Format_RGB32.
    if (target.format() != QImage::Format_RGB32) target = target.convertToFormat(QImage::Format_RGB32);
    DrawChessboard(document.Background, std::max(1, squareSize), target);
    // With a zoom of 0 or less, only the chessboard is drawn.
    if (zoomPercent <= 0) return;
    const double scale = zoomPercent / 100.0;
    for (int i = 0; i < document.LayerCount(); ++i)
        DrawLayer(document.LayerAt(i), document.EnableAlphaChannel(), extent, scale, origin, target);
}

}  // namespace vellumor
