// One round trip through every codec in the registry, whoever added it: write an odd-sized picture
// with alpha, read it back, and check pixels and alpha by what the codec declares.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "export/CodecRegistry.h"
#include "imaging/TImageEnView.h"
#include "TestPictures.h"

namespace vellumor {
namespace {

using testing::MakeRampPicture;
using testing::ToRGB24;

// Each test instance is one registry name; Codec finds the codec again by that name on every run.
class CodecRoundTrip : public ::testing::TestWithParam<std::string> {
protected:
    const TCodec& Codec() const {
        for (const TCodec& c : Codecs())
            if (c.Name == GetParam()) return c;
        throw std::runtime_error("codec vanished: " + GetParam());
    }
};

TEST_P(CodecRoundTrip, WritesAndReadsBackAnOddSizedPictureWithAlpha) {
    const TCodec& codec = Codec();
    // A codec that lacks either direction is skipped, not failed.
    if (!codec.Read || !codec.Write) GTEST_SKIP() << codec.Name << " only reads or only writes";
    ASSERT_FALSE(codec.WriteExtensions.empty());
    std::string ext = codec.WriteExtensions.front();
    // The first write extension, lowercased, names the file in both the write context and the read
    // context.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));

    // A 24-bit row of 37 pixels is 111 bytes, not a multiple of 4, and neither side is a multiple
    // of 2 or 8, so row padding and partial blocks are exercised.
    constexpr int kWidth = 37, kHeight = 23;
    const TIEBitmap source = MakeRampPicture(kWidth, kHeight, true);
    TImageEnView document;
    // The picture is copied into a view's current bitmap and that bitmap is written, so a writer
    // that looks at the document through the context sees the same picture.
    document.CurrentBitmap() = source;

    TIOParams params;
    TCodecWriteContext writeCtx{params, &document, "roundtrip." + ext};
    std::vector<std::uint8_t> bytes;
    codec.Write(document.CurrentBitmap(), writeCtx, bytes);
    ASSERT_FALSE(bytes.empty());

    TIOParams readParams;
    TIEBitmap result;
    TCodecReadContext readCtx{readParams, {}, "roundtrip." + ext};
    codec.Read(bytes, result, readCtx);
    ASSERT_EQ(result.Width(), kWidth);
    ASSERT_EQ(result.Height(), kHeight);

    // Alpha by the codec's declared treatment.
    const TIEBitmap& sourceAlpha = *source.AlphaPlaneIfAny();
    // A result without an alpha plane counts as 255 everywhere.
    const TIEBitmap* alpha = result.AlphaPlaneIfAny();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int got = alpha ? alpha->GetPixel8(x, y) : 255;
            const int want = sourceAlpha.GetPixel8(x, y);
            // AlphaKind 0 drops alpha and 1 keeps every level. Any other value keeps only full
            // transparency: the source's 128 must come back as 255, and its 0 as 0.
            switch (codec.AlphaKind) {
                case 0: ASSERT_EQ(got, 255) << "colour-only type kept alpha at " << x << "," << y; break;
                case 1: ASSERT_EQ(got, want) << x << "," << y; break;
                default: ASSERT_EQ(got, want == 0 ? 0 : 255) << x << "," << y; break;
            }
        }
    }

    // Colour: exact for lossless types (where the colour survives: not under a transparent entry),
    // close on average for lossy ones that come back in colour.
    const TIEBitmap colour = ToRGB24(result);
    const TIEBitmap want = ToRGB24(source);
    long long errorSum = 0, samples = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (codec.AlphaKind == 2 && sourceAlpha.GetPixel8(x, y) == 0) continue;
            for (int c = 0; c < 3; ++c) {
                const int a = colour.Scanline(y)[3 * x + c], b = want.Scanline(y)[3 * x + c];
                if (codec.Lossless) {
                    ASSERT_EQ(a, b) << "pixel " << x << "," << y << " channel " << c;
                }
                // The sum is gathered for every codec but judged below only for lossy ones.
                errorSum += std::abs(a - b);
                ++samples;
            }
        }
    }
    // Lossy results in any other pixel format skip the mean check.
    const bool colourResult = result.PixelFormat() == ie24RGB || result.PixelFormat() == ie8p;
    if (!codec.Lossless && colourResult) {
        // Divides the summed absolute channel differences by the number of channels compared;
        // integer division rounds the mean down.
        EXPECT_LE(errorSum / samples, 24) << "mean error too large";
    }
}

std::vector<std::string> CodecNames() {
    std::vector<std::string> names;
    for (const TCodec& c : Codecs()) names.push_back(c.Name);
    return names;
}

// gtest test names allow only letters, digits and underscores; the generator keeps letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(EveryCodec, CodecRoundTrip, ::testing::ValuesIn(CodecNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param)
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

}  // namespace
}  // namespace vellumor
