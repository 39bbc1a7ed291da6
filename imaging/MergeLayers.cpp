#include "imaging/MergeLayers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "imaging/Errors.h"
#include "imaging/ParallelRows.h"
#include "imaging/PixelConvert.h"

namespace vellumor {
namespace {

bool IsRowReadable(TIEPixelFormat f) {
    return f == ie1g || f == ie8p || f == ie8g || f == ie16g || f == ie24RGB;
}

// The blend's bytes depend on every double operation rounding to double precision.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must not use extended precision");

// Nearest to v, an exact half going to the even neighbour, then limited to 0..255. Adding and
// removing 2^52 rounds in the default rounding mode (to nearest, ties to even) and is exact for
// 0 <= v < 2^52; the build forbids the optimiser from folding it away (no fast-math).
inline std::uint8_t RoundToByte(double v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    const double r = (v + 0x1p52) - 0x1p52;
    return std::uint8_t(int(r));
}

// Below this a weight could be subnormal, where x * a / a need not come back to x: such weights
// take the full formula.
constexpr double kNormal = 0x1p-900;

bool AllBytesAre(const std::uint8_t* p, int n, std::uint8_t v) {
    unsigned diff = 0;
    for (int i = 0; i < n; ++i) diff |= unsigned(p[i] ^ v);
    return diff == 0;
}

bool NoZeroBytes(const std::uint8_t* p, int n) {
    unsigned least = 255;
    for (int i = 0; i < n; ++i) least = std::min(least, unsigned(p[i]));
    return least != 0;
}

// How a pixel where both layers lie gets its colour.
enum : int { kTakeUpper = 0, kTakeLower = 1, kCoverageOne = 2, kGeneral = 3 };

// Position on the canvas, truncated toward zero; far-off values are pulled in so the geometry
// cannot overflow (the result would be refused as too large anyway).
std::int64_t CanvasCoord(double pos) {
    if (!(pos == pos)) return 0;
    return std::int64_t(std::trunc(std::clamp(pos, -1e12, 1e12)));
}

// Source index of destination index d when `src` samples are spread over `dst` (pixel centres).
inline int NearestIndex(int d, int dst, int src) {
    return int((2 * std::int64_t(d) + 1) * src / (2 * std::int64_t(dst)));
}

// Nearest-neighbour copy of a readable bitmap (and its alpha plane) at a new size, as ie24RGB.
// The merge only ever receives layers whose bitmaps already have the layer's size; this keeps
// other callers consistent without a filter bank.
void ResampleNearest(const TIEBitmap& src, int w, int h, TIEBitmap& out) {
    out.Allocate(w, h, ie24RGB);
    const TIEBitmap* srcPlane = src.AlphaPlaneIfAny();
    TIEBitmap* outPlane = srcPlane ? &out.AlphaPlane() : nullptr;
    const int sw = src.Width(), sh = src.Height();
    std::vector<std::uint8_t> row(std::size_t(sw) * 3 + 3);
    for (int y = 0; y < h; ++y) {
        const int sy = NearestIndex(y, h, sh);
        RowToRGB24(src, sy, row.data());
        std::uint8_t* d = out.Scanline(y);
        for (int x = 0; x < w; ++x) std::memcpy(d + 3 * x, row.data() + 3 * NearestIndex(x, w, sw), 3);
        if (outPlane) {
            const std::uint8_t* a = srcPlane->Scanline(sy);
            std::uint8_t* da = outPlane->Scanline(y);
            for (int x = 0; x < w; ++x) da[x] = a[NearestIndex(x, w, sw)];
        }
    }
    if (outPlane) outPlane->RecheckAllOpaque();
}

void ResampleGrayNearest(const TIEBitmap& src, int w, int h, TIEBitmap& out) {
    out.Allocate(w, h, ie8g);
    const int sw = src.Width(), sh = src.Height();
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = src.Scanline(NearestIndex(y, h, sh));
        std::uint8_t* d = out.Scanline(y);
        for (int x = 0; x < w; ++x) d[x] = s[NearestIndex(x, w, sw)];
    }
}

// A layer as the merge reads it: a bitmap readable as 24-bit rows (the layer's own or a
// temporary), its place on the canvas, and what its alpha samples are.
struct Source {
    const TIEBitmap* bitmap = nullptr;
    TIEBitmap own;  // temporary content when the layer's bitmap cannot be used as it is
    std::int64_t x = 0, y = 0;
    int w = 0, h = 0;
    enum class Alpha { Plane, Opaque, Clear } alpha = Alpha::Clear;
    // A (case where both layers lie) and the clipped byte (case where only this one lies), by
    // alpha sample after the Transparency cap and Opacity factor.
    std::array<double, 256> weight{};
    std::array<std::uint8_t, 256> cut{};
    bool cutIsIdentity = false;

    const std::uint8_t* AlphaRow(int row) const { return bitmap->AlphaPlaneIfAny()->Scanline(row); }
};

// Non-image layers, and image layers without content, render as fully transparent black of the
// layer's size.
void RenderTransparent(TIELayer& layer, TIEBitmap& out) {
    out.Allocate(layer.Width(), layer.Height(), ie24RGB);
    out.Fill(clBlack);
    out.AlphaPlane().Fill(0);
}

void PrepareLayer(TIELayer& layer, const TIEBitmap& target, Source& s) {
    TIEBitmap* bitmap = layer.Bitmap();
    if (!bitmap || bitmap->IsEmpty() || bitmap->PixelFormat() == ienull) {
        RenderTransparent(layer, s.own);
        s.bitmap = &s.own;
    } else {
        if (!IsRowReadable(bitmap->PixelFormat()))
            ConvertPixelFormat(*bitmap, GateTarget(bitmap->PixelFormat(), {ie1g, ie8p, ie8g, ie16g, ie24RGB}));
        const int lw = layer.Width(), lh = layer.Height();
        if (bitmap->Width() != lw || bitmap->Height() != lh) {
            ResampleNearest(*bitmap, lw, lh, s.own);
            s.bitmap = &s.own;
        } else if (bitmap == &target) {
            // The result overwrites the target; read from a snapshot.
            s.own.Assign(*bitmap);
            s.bitmap = &s.own;
        } else {
            s.bitmap = bitmap;
        }
    }
    s.x = CanvasCoord(layer.PosX);
    s.y = CanvasCoord(layer.PosY);
    s.w = s.bitmap->Width();
    s.h = s.bitmap->Height();
    if (!layer.Visible) s.alpha = Source::Alpha::Clear;
    else if (s.bitmap->HasAlphaPlane()) s.alpha = Source::Alpha::Plane;
    else s.alpha = Source::Alpha::Opaque;

    const int t = std::clamp(layer.Transparency, 0, 255);
    const double o = layer.Opacity >= 0 ? std::min(layer.Opacity, 1.0) : 0.0;  // NaN gives 0
    s.cutIsIdentity = true;
    for (int a = 0; a < 256; ++a) {
        const int capped = std::min(a, t);
        s.weight[a] = capped / 255.0 * o;
        s.cut[a] = std::uint8_t(std::min(255.0, std::trunc(capped * o)));
        s.cutIsIdentity = s.cutIsIdentity && s.cut[a] == a;
    }
}

// The mask as 8-bit gray samples at the mask layer's size.
struct MaskSource {
    const TIEBitmap* gray = nullptr;
    TIEBitmap own;
    std::int64_t x = 0, y = 0;
    int w = 0, h = 0;
};

void PrepareMask(TIELayer& layer, const TIEBitmap& target, MaskSource& m) {
    const TIEBitmap* bitmap = layer.Bitmap();
    const int lw = layer.Width(), lh = layer.Height();
    if (!bitmap || bitmap->IsEmpty() || bitmap->PixelFormat() == ienull) {
        m.own.Allocate(lw, lh, ie8g);
        m.own.Fill(0);
        m.gray = &m.own;
    } else {
        const TIEBitmap* gray = bitmap;
        TIEBitmap converted;
        if (bitmap->PixelFormat() != ie8g) {
            converted.Assign(*bitmap);
            converted.DropAlphaPlane(false);
            ConvertPixelFormat(converted, ie8g);
            gray = &converted;
        }
        if (gray->Width() != lw || gray->Height() != lh) {
            ResampleGrayNearest(*gray, lw, lh, m.own);
            m.gray = &m.own;
        } else if (gray == &converted) {
            m.own = std::move(converted);
            m.gray = &m.own;
        } else if (gray == &target) {
            m.own.Assign(*gray);
            m.gray = &m.own;
        } else {
            m.gray = gray;
        }
    }
    m.x = CanvasCoord(layer.PosX);
    m.y = CanvasCoord(layer.PosY);
    m.w = m.gray->Width();
    m.h = m.gray->Height();
}

// One layer's part of one result row: its colour and alpha rows, indexed by the layer's column.
struct RowView {
    const std::uint8_t* colour;
    const std::uint8_t* alpha;
    std::int64_t offset;  // result column of the layer's column 0
};

}  // namespace

void MergeLayers(TIELayer& lower, TIELayer& upper, TIELayer* mask, TIEBitmap& target,
                 TResampleFilter /*resampleFilter: every filter samples the nearest pixel*/, TColor emptyColor,
                 bool noCrop, bool cropToLower) {
    Source L, U;
    PrepareLayer(lower, target, L);
    PrepareLayer(upper, target, U);
    MaskSource M;
    if (mask) PrepareMask(*mask, target, M);

    // Geometry: move everything so the lower layer (and, without cropping, the upper one) starts
    // at or after the canvas origin.
    const bool crop = cropToLower || (upper.Cropped && !noCrop);
    if (L.x < 0) { U.x -= L.x; M.x -= L.x; L.x = 0; }
    if (L.y < 0) { U.y -= L.y; M.y -= L.y; L.y = 0; }
    if (!crop) {
        if (U.x < 0) { L.x -= U.x; M.x -= U.x; U.x = 0; }
        if (U.y < 0) { L.y -= U.y; M.y -= U.y; U.y = 0; }
    }
    std::int64_t left, top, right, bottom;
    if (crop) {
        left = L.x; top = L.y; right = L.x + L.w; bottom = L.y + L.h;
    } else {
        left = std::min(L.x, U.x);
        top = std::min(L.y, U.y);
        right = std::max(L.x + L.w, U.x + U.w);
        bottom = std::max(L.y + L.h, U.y + U.h);
    }
    const std::int64_t width64 = right - left, height64 = bottom - top;
    if (width64 > std::numeric_limits<int>::max() || height64 > std::numeric_limits<int>::max() ||
        width64 * height64 > kMaxPixels)
        throw EImageTooLarge("Merged picture is too large");
    const int W = int(width64), H = int(height64);

    if (!(target.Width() == W && target.Height() == H && target.PixelFormat() == ie24RGB))
        target.Allocate(W, H, ie24RGB);
    TIEBitmap& plane = target.AlphaPlane();
    plane.SetAllOpaque(false);

    // Substitute rows, built once: EmptyColor with alpha 0 for rows outside a layer, and the
    // constant alpha rows of layers without a plane or not visible.
    const int widest = std::max({L.w, U.w, M.w, 1});
    const RGB empty = SplitColor(emptyColor);
    std::vector<std::uint8_t> emptyRow(std::size_t(widest) * 3);
    for (int x = 0; x < widest; ++x) {
        emptyRow[3 * x] = empty.b; emptyRow[3 * x + 1] = empty.g; emptyRow[3 * x + 2] = empty.r;
    }
    const std::vector<std::uint8_t> clearRow(std::size_t(widest), 0), opaqueRow(std::size_t(widest), 255);

    // Result columns each layer covers, clipped to the result.
    auto span = [W](std::int64_t offset, int w) {
        return std::pair<int, int>{int(std::clamp<std::int64_t>(offset, 0, W)),
                                   int(std::clamp<std::int64_t>(offset + w, 0, W))};
    };
    const std::int64_t lOff = L.x - left, uOff = U.x - left, mOff = M.x - left;
    // (Plain ints rather than structured bindings: the row lambda below captures them.)
    const std::pair<int, int> lSpan = span(lOff, L.w), uSpan = span(uOff, U.w);
    const int l0 = lSpan.first, l1 = lSpan.second, u0 = uSpan.first, u1 = uSpan.second;
    // Column boundaries where the case can change.
    std::array<int, 6> cuts = {0, l0, l1, u0, u1, W};
    std::sort(cuts.begin(), cuts.end());

    // Where both layers lie, the result alpha and the way the colour comes out depend only on the
    // two alpha samples (U's already limited by the mask): work them out once per pair.
    std::vector<std::uint16_t> pairs;
    if (std::max(l0, u0) < std::min(l1, u1)) {
        pairs.resize(256 * 256);
        for (int aU = 0; aU < 256; ++aU)
            for (int aL = 0; aL < 256; ++aL) {
                const double AU = U.weight[aU], AL = L.weight[aL];
                const double w = (1 - AU) * AL;
                const double A = AU + w;
                int kind;
                if (A == 0 || (w == 0 && AU >= kNormal)) {
                    kind = kTakeUpper;  // only U counts: (K * AU) / AU rounds back to K
                } else if (AU == 0 && w >= kNormal) {
                    kind = kTakeLower;  // only L counts: (L * w) / w rounds back to L
                } else if (A == 1) {
                    kind = kCoverageOne;  // dividing by 1 changes nothing
                } else {
                    kind = kGeneral;
                }
                pairs[std::size_t(aU) << 8 | std::size_t(aL)] = std::uint16_t(kind << 8 | RoundToByte(A * 255));
            }
    }
    // Whole-run shortcuts, taken only where the table shows they give the same bytes: over L's
    // alpha 0 every U sample comes out as it is; U's alpha 255 hides L; U's alpha 0 shows L as it
    // is (and U's colour where L's alpha is 0 too).
    bool clearLowerTakesUpper = !pairs.empty(), opaqueUpperCovers = !pairs.empty(),
         clearUpperTakesLower = !pairs.empty() && pairs[0] == (kTakeUpper << 8 | 0);
    for (int a = 0; a < 256 && !pairs.empty(); ++a) {
        clearLowerTakesUpper = clearLowerTakesUpper && pairs[std::size_t(a) << 8] == (kTakeUpper << 8 | a);
        opaqueUpperCovers = opaqueUpperCovers && pairs[std::size_t(255) << 8 | a] == (kTakeUpper << 8 | 255);
        if (a > 0) clearUpperTakesLower = clearUpperTakesLower && pairs[std::size_t(a)] == (kTakeLower << 8 | a);
    }
    std::atomic<bool> transparent{false};

    ParallelRowBands(H, [&](int begin, int end) {
        std::vector<std::uint8_t> lBuf, uBuf;
        std::vector<std::uint8_t> kindRow(static_cast<std::size_t>(W));
        const std::uint16_t* pairTable = pairs.data();
        bool bandTransparent = false;
        std::vector<std::uint8_t> maskRow(static_cast<std::size_t>(W));
        auto view = [&](const Source& s, std::int64_t offset, std::int64_t canvasY, std::vector<std::uint8_t>& buf) {
            const std::int64_t r = canvasY - s.y;
            if (r < 0 || r >= s.h) return RowView{emptyRow.data(), clearRow.data(), offset};
            const int row = int(r);
            const std::uint8_t* colour;
            if (s.bitmap->PixelFormat() == ie24RGB) {
                colour = s.bitmap->Scanline(row);
            } else {
                buf.resize(std::size_t(s.w) * 3);
                RowToRGB24(*s.bitmap, row, buf.data());
                colour = buf.data();
            }
            const std::uint8_t* alpha = s.alpha == Source::Alpha::Plane    ? s.AlphaRow(row)
                                        : s.alpha == Source::Alpha::Opaque ? opaqueRow.data()
                                                                           : clearRow.data();
            return RowView{colour, alpha, offset};
        };

        for (int Y = begin; Y < end; ++Y) {
            const std::int64_t canvasY = top + Y;
            const RowView lv = view(L, lOff, canvasY, lBuf);
            const RowView uv = view(U, uOff, canvasY, uBuf);
            std::uint8_t* out = target.Scanline(Y);
            std::uint8_t* outA = plane.Scanline(Y);

            // With a mask, U's sample is limited by the mask's gray at the same canvas point;
            // outside the mask the limit is 0.
            const std::uint8_t* limit = nullptr;
            if (mask) {
                std::fill(maskRow.begin(), maskRow.end(), 0);
                const std::int64_t mr = canvasY - M.y;
                if (mr >= 0 && mr < M.h) {
                    const auto [m0, m1] = span(mOff, M.w);
                    if (m0 < m1)
                        std::memcpy(maskRow.data() + m0, M.gray->Scanline(int(mr)) + (m0 - mOff), std::size_t(m1 - m0));
                }
                limit = maskRow.data();
            }

            for (int c = 0; c + 1 < int(cuts.size()); ++c) {
                const int x0 = cuts[c], x1 = cuts[c + 1];
                if (x0 >= x1) continue;
                const bool inL = x0 >= l0 && x0 < l1, inU = x0 >= u0 && x0 < u1;
                // Pointers into a layer's rows are formed only where its columns lie.
                const std::uint8_t* lc = inL ? lv.colour + 3 * (x0 - lv.offset) : nullptr;
                const std::uint8_t* la = inL ? lv.alpha + (x0 - lv.offset) : nullptr;
                const std::uint8_t* uc = inU ? uv.colour + 3 * (x0 - uv.offset) : nullptr;
                const std::uint8_t* ua = inU ? uv.alpha + (x0 - uv.offset) : nullptr;
                std::uint8_t* o = out + 3 * std::size_t(x0);
                std::uint8_t* oa = outA + x0;
                const int n = x1 - x0;
                if (inL && inU && !limit && clearLowerTakesUpper && AllBytesAre(la, n, 0)) {
                    // U over a transparent part of L (the reflection on its canvas): U as it is.
                    std::memcpy(o, uc, std::size_t(n) * 3);
                    std::memcpy(oa, ua, std::size_t(n));
                } else if (inL && inU && !limit && opaqueUpperCovers && AllBytesAre(ua, n, 255)) {
                    std::memcpy(o, uc, std::size_t(n) * 3);
                    std::memset(oa, 255, std::size_t(n));
                } else if (inL && inU && !limit && clearUpperTakesLower && AllBytesAre(ua, n, 0)) {
                    // Nothing of U here (also U's rows above or below it): L as it is, except that
                    // where L is transparent too the colour is U's.
                    std::memcpy(o, lc, std::size_t(n) * 3);
                    std::memcpy(oa, la, std::size_t(n));
                    if (!NoZeroBytes(la, n))
                        for (int i = 0; i < n; ++i)
                            if (la[i] == 0) std::memcpy(o + 3 * i, uc + 3 * i, 3);
                } else if (inL && inU) {
                    // First the alpha and the kind of every pixel from the pair table ...
                    std::uint8_t* kinds = kindRow.data();
                    unsigned anyKind = 0, allKinds = 0xFF;
                    if (limit) {
                        const std::uint8_t* lim = limit + x0;
                        for (int i = 0; i < n; ++i) {
                            const std::uint16_t e = pairTable[std::size_t(std::min(ua[i], lim[i])) << 8 | la[i]];
                            oa[i] = std::uint8_t(e);
                            kinds[i] = std::uint8_t(e >> 8);
                        }
                    } else {
                        for (int i = 0; i < n; ++i) {
                            const std::uint16_t e = pairTable[std::size_t(ua[i]) << 8 | la[i]];
                            oa[i] = std::uint8_t(e);
                            kinds[i] = std::uint8_t(e >> 8);
                        }
                    }
                    for (int i = 0; i < n; ++i) {
                        anyKind |= kinds[i];
                        allKinds &= kinds[i];
                    }
                    // ... then the colours: one copy when every pixel takes the same layer's colour
                    // as it is (a reflection over the transparent part of the canvas), else pixel
                    // by pixel.
                    if (anyKind == allKinds && anyKind <= kTakeLower) {
                        std::memcpy(o, anyKind == kTakeUpper ? uc : lc, std::size_t(n) * 3);
                    } else {
                        for (int i = 0; i < n; ++i, o += 3, lc += 3, uc += 3) {
                            switch (kinds[i]) {
                                case kTakeUpper: o[0] = uc[0]; o[1] = uc[1]; o[2] = uc[2]; break;
                                case kTakeLower: o[0] = lc[0]; o[1] = lc[1]; o[2] = lc[2]; break;
                                default: {
                                    const int aU = limit ? std::min(ua[i], limit[x0 + i]) : ua[i];
                                    const double AU = U.weight[aU];
                                    const double w = (1 - AU) * L.weight[la[i]];
                                    const double A = AU + w;
                                    if (kinds[i] == kCoverageOne) {
                                        o[0] = RoundToByte(uc[0] * AU + lc[0] * w);
                                        o[1] = RoundToByte(uc[1] * AU + lc[1] * w);
                                        o[2] = RoundToByte(uc[2] * AU + lc[2] * w);
                                    } else {
                                        o[0] = RoundToByte((uc[0] * AU + lc[0] * w) / A);
                                        o[1] = RoundToByte((uc[1] * AU + lc[1] * w) / A);
                                        o[2] = RoundToByte((uc[2] * AU + lc[2] * w) / A);
                                    }
                                }
                            }
                        }
                    }
                } else if (inL) {
                    std::memcpy(o, lc, std::size_t(n) * 3);
                    if (L.cutIsIdentity) std::memcpy(oa, la, std::size_t(n));
                    else for (int i = 0; i < n; ++i) oa[i] = L.cut[la[i]];
                } else if (inU) {
                    std::memcpy(o, uc, std::size_t(n) * 3);
                    if (limit) {
                        for (int i = 0; i < n; ++i) oa[i] = U.cut[std::min(ua[i], limit[x0 + i])];
                    } else if (U.cutIsIdentity) {
                        std::memcpy(oa, ua, std::size_t(n));
                    } else {
                        for (int i = 0; i < n; ++i) oa[i] = U.cut[ua[i]];
                    }
                } else {
                    for (int i = 0; i < n; ++i, o += 3) { o[0] = empty.b; o[1] = empty.g; o[2] = empty.r; }
                    std::memset(oa, 0, std::size_t(n));
                }
            }
            // The rescan of the plane, done while the row is still in the cache.
            if (!bandTransparent) {
                unsigned all = 255;
                for (int x = 0; x < W; ++x) all &= outA[x];
                bandTransparent = all != 255;
            }
        }
        if (bandTransparent) transparent = true;
    });

    // The result keeps a plane only when something in it is not fully opaque.
    if (transparent) {
        plane.SetAllOpaque(false);
    } else {
        target.DropAlphaPlane(false);
    }
}

}  // namespace vellumor
