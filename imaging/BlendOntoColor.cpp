#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imaging/ParallelRows.h"
#include "imaging/TIEBitmap.h"

namespace vellumor {
namespace {

// k + floor((c - k) * a / 256): the signed product of (c - k) and a * 1024, shifted right by 18.
inline std::uint8_t BlendByte(int c, int k, int m1024) { return std::uint8_t(k + (((c - k) * m1024) >> 18)); }

void BlendPixels(std::uint8_t* p, const std::uint8_t* a, int from, int to, const RGB& k) {
    p += 3 * from;
    for (int x = from; x < to; ++x, p += 3) {
        const int m = a[x] * 1024;
        p[0] = BlendByte(p[0], k.b, m);
        p[1] = BlendByte(p[1], k.g, m);
        p[2] = BlendByte(p[2], k.r, m);
    }
}

#if defined(__SSE2__)
// Sixteen pixels (48 colour bytes) at a time in 16-bit lanes. floor(d * a / 256) is the high half
// of (d * 128) * (a * 2): both factors fit in 16 bits, and pmulhw keeps the top 16 bits of the
// exact 32-bit product, an arithmetic shift that floors toward minus infinity as the scalar rule.
class Blend16 {
public:
    explicit Blend16(const RGB& k) {
        alignas(16) std::int16_t lanes[48];
        for (int i = 0; i < 16; ++i) {
            lanes[3 * i] = k.b;
            lanes[3 * i + 1] = k.g;
            lanes[3 * i + 2] = k.r;
        }
        for (int v = 0; v < 6; ++v) k_[v] = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes + 8 * v));
    }

    void Run(std::uint8_t* p, const std::uint8_t* a) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i alpha = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        // Alpha of pixels 0..7 and 8..15 as words, doubled.
        const __m128i lo = _mm_slli_epi16(_mm_unpacklo_epi8(alpha, zero), 1);
        const __m128i hi = _mm_slli_epi16(_mm_unpackhi_epi8(alpha, zero), 1);
        __m128i spread[6];
        Spread(lo, spread);
        Spread(hi, spread + 3);
        for (int v = 0; v < 3; ++v) {
            __m128i* q = reinterpret_cast<__m128i*>(p + 16 * v);
            const __m128i c = _mm_loadu_si128(q);
            const __m128i c0 = _mm_unpacklo_epi8(c, zero), c1 = _mm_unpackhi_epi8(c, zero);
            const __m128i r0 = Lane(c0, k_[2 * v], spread[2 * v]);
            const __m128i r1 = Lane(c1, k_[2 * v + 1], spread[2 * v + 1]);
            _mm_storeu_si128(q, _mm_packus_epi16(r0, r1));
        }
    }

private:
    static __m128i Lane(__m128i c, __m128i k, __m128i a2) {
        const __m128i d = _mm_slli_epi16(_mm_sub_epi16(c, k), 7);
        return _mm_add_epi16(k, _mm_mulhi_epi16(d, a2));
    }

    // x holds the alpha words of 8 pixels; out receives each three times, in pixel byte order:
    // [a0 a0 a0 a1 a1 a1 a2 a2] [a2 a3 a3 a3 a4 a4 a4 a5] [a5 a5 a6 a6 a6 a7 a7 a7].
    static void Spread(__m128i x, __m128i* out) {
        out[0] = _mm_unpacklo_epi64(_mm_shufflelo_epi16(x, _MM_SHUFFLE(1, 0, 0, 0)),
                                    _mm_shufflelo_epi16(x, _MM_SHUFFLE(2, 2, 1, 1)));
        out[1] = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 2)), _MM_SHUFFLE(1, 0, 0, 0));
        out[2] = _mm_unpackhi_epi64(_mm_shufflehi_epi16(x, _MM_SHUFFLE(2, 2, 1, 1)),
                                    _mm_shufflehi_epi16(x, _MM_SHUFFLE(3, 3, 3, 2)));
    }

    // Background words for the 48 bytes, two vectors per 16 bytes.
    __m128i k_[6];
};
#endif

}  // namespace

void BlendOntoColor(TIEBitmap& bitmap, TColor color) {
    const TIEBitmap* plane = bitmap.AlphaPlaneIfAny();
    if (!plane || bitmap.PixelFormat() != ie24RGB) return;
    const RGB k = SplitColor(color);
    const int w = bitmap.Width();
#if defined(__SSE2__)
    const Blend16 blend16(k);
#endif
    ParallelRows(bitmap.Height(), [&](int y) {
        std::uint8_t* p = bitmap.Scanline(y);
        const std::uint8_t* a = plane->Scanline(y);
        int x = 0;
#if defined(__SSE2__)
        for (; x + 16 <= w; x += 16) blend16.Run(p + 3 * x, a + x);
#endif
        BlendPixels(p, a, x, w, k);
    });
}

}  // namespace vellumor
