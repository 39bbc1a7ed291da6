/*
 * Converts bitmaps between pixel formats by decoding each row to 16-bit gray or to 24-bit colour
 * stored blue, green, red, then encoding it into the target. GateTarget picks an accepted format
 * through a per-format preference list. ConvertPixelFormat builds a bitmap of the target format,
 * fills its rows in parallel bands and swaps the pixels into the original.
 */
#include "imaging/PixelConvert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/ParallelRows.h"
#include "imaging/PixelRows.h"

namespace vellumor {
namespace {

// Preference lists of the gate, indexed by the present format's code.
const std::array<std::vector<TIEPixelFormat>, 11> kPreferences = {{
    {},
    {ie8g, ie16g, ie32f, ie24RGB},
    {ie24RGB, ieCMYK, ieRGB48, ieCIELab},
    {ie16g, ie32f, ie24RGB, ieCMYK, ieRGB48},
    {ie32f, ie8g, ieRGB48, ie24RGB, ieCMYK},
    {ieCMYK, ieCIELab, ieRGB48, ie8p, ie16g, ie8g},
    {ie16g, ie8g, ie24RGB, ieRGB48, ieCIELab},
    {ie24RGB, ieRGB48, ieCIELab, ie8g},
    {ie24RGB, ieCMYK, ieCIELab, ie16g},
    {ie24RGB, ieCMYK, ieRGB48, ie8g},
    {ie24RGB, ieCMYK, ieRGB48, ie8g},
}};

// When both source and target are among these, ConvertPixelFormat keeps to the 16-bit gray path
// and avoids the colour step.
bool IsGray(TIEPixelFormat f) { return f == ie1g || f == ie8g || f == ie16g || f == ie32f; }

// --- decoding one row to 16-bit gray or to 24-bit colour ---

void RowToGray16(const TIEBitmap& b, int y, std::uint16_t* out) {
    // Widens one row of a gray format to 16 bits per sample. out needs w entries, and other
    // formats leave it untouched.
    const std::uint8_t* row = b.Scanline(y);
    const int w = b.Width();
    switch (b.PixelFormat()) {
        case ie1g:
            // Bits are read most significant first, so x = 10 is bit 5 of byte 1, and a set bit
            // becomes 65535.
            for (int x = 0; x < w; ++x) out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 65535 : 0;
            break;
        case ie8g:
            // Multiplying by 257 maps 0..255 exactly onto 0..65535, since 255 * 257 = 65535.
            for (int x = 0; x < w; ++x) out[x] = std::uint16_t(row[x] * 257);
            break;
        case ie16g:
            std::memcpy(out, row, std::size_t(w) * 2);
            break;
        case ie32f:
            for (int x = 0; x < w; ++x) {
                float f;
                std::memcpy(&f, row + 4 * x, 4);
                // Negative values and NaN become 0 and values above 1 are capped at 1. 0.5 gives
                // 32767.5, which nearbyint in the default mode rounds to the even 32768.
                if (!(f > 0)) f = 0;  // also NaN
                out[x] = std::uint16_t(std::nearbyint(std::min(f, 1.0f) * 65535.0f));
            }
            break;
        default: break;
    }
}

std::uint8_t Clamp8(double v) { return std::uint8_t(std::clamp(std::nearbyint(v), 0.0, 255.0)); }

// Cube root above the threshold 216/24389 and a linear segment below it; LabFInv compares the cube
// of its input with the same threshold.
double LabF(double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; }
double LabFInv(double t) { return t * t * t > 216.0 / 24389.0 ? t * t * t : (116.0 * t - 16.0) / (24389.0 / 27.0); }
double SrgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double LinearToSrgb(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }


// --- encoding ---

void Gray16ToRow(const std::uint16_t* in, int w, TIEPixelFormat f, std::uint8_t* row) {
    switch (f) {
        case ie1g:
            // The row is zeroed first because set bits are ORed in; a sample of 32768 or more
            // becomes a set bit.
            std::memset(row, 0, std::size_t(w + 7) / 8);
            for (int x = 0; x < w; ++x)
                if (in[x] >= 32768) row[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
            break;
        case ie8g:
            // The high byte undoes the 257 widening exactly: 200 * 257 = 51400, and 51400 >> 8 =
            // 200.
            for (int x = 0; x < w; ++x) row[x] = std::uint8_t(in[x] >> 8);
            break;
        case ie16g:
            std::memcpy(row, in, std::size_t(w) * 2);
            break;
        case ie32f:
            for (int x = 0; x < w; ++x) {
                const float v = in[x] / 65535.0f;
                std::memcpy(row + 4 * x, &v, 4);
            }
            break;
        default: break;
    }
}

// Encodes one blue, green, red row into the target format; formats not listed leave row untouched.
void RGB24ToRow(const std::uint8_t* in, int w, TIEPixelFormat f, std::uint8_t* row) {
    switch (f) {
        case ie1g: case ie8g: case ie16g: case ie32f: {
            std::vector<std::uint16_t> g(w);
            for (int x = 0; x < w; ++x) g[x] = std::uint16_t(GrayOf(in[3 * x + 2], in[3 * x + 1], in[3 * x]) * 257);
            Gray16ToRow(g.data(), w, f, row);
            break;
        }
        case ie8p:
            // Uniform 6 x 6 x 6 palette (set up by the caller).
            for (int x = 0; x < w; ++x) {
                // Each channel is rounded to one of six steps: 128 gives (640 + 127) / 255 = 3 and
                // 255 gives 5. The index is r * 36 + g * 6 + b.
                const int r = (in[3 * x + 2] * 5 + 127) / 255, g = (in[3 * x + 1] * 5 + 127) / 255,
                          b = (in[3 * x] * 5 + 127) / 255;
                row[x] = std::uint8_t(r * 36 + g * 6 + b);
            }
            break;
        case ie24RGB:
            std::memcpy(row, in, std::size_t(w) * 3);
            break;
        case ie32RGB:
            for (int x = 0; x < w; ++x) {
                std::memcpy(row + 4 * x, in + 3 * x, 3);
                row[4 * x + 3] = 255;
            }
            break;
        case ieRGB48:
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    // Each 8-bit channel is widened by 257 and stored in two bytes in host order,
                    // with the channel order kept.
                    const std::uint16_t v = std::uint16_t(in[3 * x + c] * 257);
                    std::memcpy(row + 6 * x + 2 * c, &v, 2);
                }
            break;
        case ieCMYK:
            for (int x = 0; x < w; ++x) {
                const std::uint8_t r = in[3 * x + 2], g = in[3 * x + 1], b = in[3 * x];
                // K is 255 minus the largest channel d, and C, M and Y are scaled by d. r = 200, g
                // = 100, b = 50 gives K = 55, C = 0, M = 127 and Y = 191, while pure black gets C
                // = M = Y = 0 and K = 255.
                const std::uint8_t k = std::uint8_t(255 - std::max({r, g, b}));
                const int d = 255 - k;
                row[4 * x + 0] = d ? std::uint8_t((d - r) * 255 / d) : 0;
                row[4 * x + 1] = d ? std::uint8_t((d - g) * 255 / d) : 0;
                row[4 * x + 2] = d ? std::uint8_t((d - b) * 255 / d) : 0;
                row[4 * x + 3] = k;
            }
            break;
        case ieCIELab:
            for (int x = 0; x < w; ++x) {
                const double r = SrgbToLinear(in[3 * x + 2] / 255.0), g = SrgbToLinear(in[3 * x + 1] / 255.0),
                             b = SrgbToLinear(in[3 * x] / 255.0);
                // X and Z are divided by the D65 white point, so white gives 1, 1, 1. L is stored
                // scaled from 0..100 to 0..255, and a and b are offset by 128.
                const double X = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
                const double Y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
                const double Z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
                const double fx = LabF(X), fy = LabF(Y), fz = LabF(Z);
                row[3 * x] = Clamp8((116 * fy - 16) * 255.0 / 100.0);
                row[3 * x + 1] = Clamp8(500 * (fx - fy) + 128);
                row[3 * x + 2] = Clamp8(200 * (fy - fz) + 128);
            }
            break;
        default: break;
    }
}

}  // namespace

// Decodes one row of any format into 3 bytes per pixel, blue first. out needs 3 * w bytes, and
// unknown formats give black.
void RowToRGB24(const TIEBitmap& b, int y, std::uint8_t* out) {
    const std::uint8_t* row = b.Scanline(y);
    const int w = b.Width();
    switch (b.PixelFormat()) {
        case ie1g: case ie16g: case ie32f: {
            std::vector<std::uint16_t> gray(std::size_t(w) + 1);
            RowToGray16(b, y, gray.data());
            for (int x = 0; x < w; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = std::uint8_t(gray[x] >> 8);
            break;
        }
        case ie8g:
            for (int x = 0; x < w; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = row[x];
            break;
        case ie8p: {
            const auto& pal = b.Palette();
            for (int x = 0; x < w; ++x) {
                // An index past the end of the palette reads as a value-initialised RGB.
                const RGB c = row[x] < pal.size() ? pal[row[x]] : RGB{};
                out[3 * x] = c.b; out[3 * x + 1] = c.g; out[3 * x + 2] = c.r;
            }
            break;
        }
        case ie24RGB:
            std::memcpy(out, row, std::size_t(w) * 3);
            break;
        case ie32RGB:
            for (int x = 0; x < w; ++x) std::memcpy(out + 3 * x, row + 4 * x, 3);
            break;
        case ieRGB48:
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    std::uint16_t v;
                    std::memcpy(&v, row + 6 * x + 2 * c, 2);
                    out[3 * x + c] = std::uint8_t(v >> 8);
                }
            break;
        case ieCMYK:
            for (int x = 0; x < w; ++x) {
                const int k = row[4 * x + 3];
                // Reverses the encoder up to truncation: C = 0, M = 127, Y = 191 and K = 55 give
                // back red 200, green 100 and blue 50.
                out[3 * x + 2] = std::uint8_t((255 - row[4 * x]) * (255 - k) / 255);
                out[3 * x + 1] = std::uint8_t((255 - row[4 * x + 1]) * (255 - k) / 255);
                out[3 * x + 0] = std::uint8_t((255 - row[4 * x + 2]) * (255 - k) / 255);
            }
            break;
        case ieCIELab:
            for (int x = 0; x < w; ++x) {
                // Undoes the storage scaling of L, a and b, goes back through XYZ, and clamps
                // linear values to 0..1 before gamma encoding.
                const double L = row[3 * x] * 100.0 / 255.0, a = row[3 * x + 1] - 128.0, bb = row[3 * x + 2] - 128.0;
                const double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - bb / 200;
                const double X = 0.95047 * LabFInv(fx), Y = LabFInv(fy), Z = 1.08883 * LabFInv(fz);
                const double r = 3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z;
                const double g = -0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z;
                const double bl = 0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z;
                out[3 * x + 2] = Clamp8(LinearToSrgb(std::clamp(r, 0.0, 1.0)) * 255);
                out[3 * x + 1] = Clamp8(LinearToSrgb(std::clamp(g, 0.0, 1.0)) * 255);
                out[3 * x + 0] = Clamp8(LinearToSrgb(std::clamp(bl, 0.0, 1.0)) * 255);
            }
            break;
        default: std::memset(out, 0, std::size_t(w) * 3); break;
    }
}

TIEPixelFormat GateTarget(TIEPixelFormat present, std::initializer_list<TIEPixelFormat> accepted) {
    // An empty list, or a present format that is already accepted, leaves the format as it is.
    if (accepted.size() == 0 || std::find(accepted.begin(), accepted.end(), present) != accepted.end())
        return present;
    // Otherwise the first accepted entry of the present format's preference list wins. A code past
    // the table, or no accepted entry, falls back to the highest accepted code; the list cannot be
    // empty here.
    if (present < kPreferences.size())
        for (TIEPixelFormat f : kPreferences[present])
            if (std::find(accepted.begin(), accepted.end(), f) != accepted.end()) return f;
    return *std::max_element(accepted.begin(), accepted.end());
}

void ConvertPixelFormat(TIEBitmap& bitmap, TIEPixelFormat target) {
    const TIEPixelFormat source = bitmap.PixelFormat();
    // The same format, or a bitmap with no pixel format, is left as it is.
    if (source == target || source == ienull) return;
    const int w = bitmap.Width(), h = bitmap.Height();
    // Rows go into a new bitmap that is only swapped in at the end, so the bands read the original
    // while each writes its own rows of out.
    TIEBitmap out(w, h, target);
    if (target == ie8p) {
        auto& pal = out.Palette();
        for (int i = 0; i < 216; ++i)
            pal[i] = RGB{std::uint8_t((i % 6) * 51), std::uint8_t((i / 6 % 6) * 51), std::uint8_t((i / 36) * 51)};
    }
    const bool grayPath = IsGray(source) && IsGray(target);
    ParallelRowBands(h, [&](int begin, int end) {
        std::vector<std::uint16_t> gray(std::size_t(w) + 1);
        std::vector<std::uint8_t> rgb(std::size_t(w) * 3 + 3);
        for (int y = begin; y < end; ++y) {
            // Direct path giving the same bytes as the 16-bit path, where 65535 >> 8 = 255: a set
            // bit becomes 255.
            if (source == ie1g && target == ie8g) {
                const std::uint8_t* s = bitmap.Scanline(y);
                std::uint8_t* d = out.Scanline(y);
                for (int x = 0; x < w; ++x) d[x] = ((s[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
            } else if (grayPath) {
                RowToGray16(bitmap, y, gray.data());
                Gray16ToRow(gray.data(), w, target, out.Scanline(y));
            } else {
                RowToRGB24(bitmap, y, rgb.data());
                RGB24ToRow(rgb.data(), w, target, out.Scanline(y));
            }
        }
    });
    bitmap.SwapPixels(out);
    if (target != ie8p) bitmap.Palette().clear();
}

}  // namespace vellumor
