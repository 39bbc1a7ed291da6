#pragma once
// Pictures and helpers shared by the picture I/O tests.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/CodecRegistry.h"
#include "imaging/PixelConvert.h"
#include "imaging/TIEBitmap.h"

namespace vellumor::testing {

// A smooth colour ramp (so lossy coders stay close) with an alpha pattern holding 0, 128 and 255.
inline TIEBitmap MakeRampPicture(int width, int height, bool withAlpha) {
    TIEBitmap b(width, height, ie24RGB);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = b.Scanline(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x + 0] = std::uint8_t((x + y) * 3);   // blue
            row[3 * x + 1] = std::uint8_t(y * 10);        // green
            row[3 * x + 2] = std::uint8_t(x * 6 + 5);     // red
        }
    }
    if (withAlpha) {
        TIEBitmap& a = b.AlphaPlane();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) a.SetPixel8(x, y, (x + y) % 5 == 0 ? 0 : (x % 7 == 0 ? 128 : 255));
    }
    return b;
}

// The colour of (x, y) as red, green, blue of any readable format.
inline TIEBitmap ToRGB24(const TIEBitmap& b) {
    TIEBitmap copy(b);
    copy.SetAlphaPlane(nullptr);
    if (copy.PixelFormat() != ie24RGB) ConvertPixelFormat(copy, ie24RGB);
    return copy;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A fresh folder below the system's temporary folder, removed with the object.
class TTempFolder {
public:
    TTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellumor-io-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TTempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Reads bytes with the codec of the given type; throws what the reader throws.
inline TIEBitmap ReadAs(int ioType, const std::vector<std::uint8_t>& bytes, int frameIndex = 0,
                        int* imageCount = nullptr) {
    const TCodec* codec = CodecForIOType(ioType);
    if (!codec || !codec->Read) throw std::runtime_error("no reader");
    TIOParams params;
    params.FrameIndex = frameIndex;
    TCodecReadContext ctx{params, {}, {}};
    TIEBitmap out;
    codec->Read(bytes, out, ctx);
    if (imageCount) *imageCount = params.ImageCount;
    return out;
}

inline std::vector<std::uint8_t> WriteAs(int ioType, const TIEBitmap& picture, const std::string& fileName = {},
                                         const TIOParams& params = {}) {
    const TCodec* codec = CodecForIOType(ioType);
    if (!codec || !codec->Write) throw std::runtime_error("no writer");
    TCodecWriteContext ctx{params, nullptr, fileName};
    std::vector<std::uint8_t> out;
    codec->Write(picture, ctx, out);
    return out;
}

// Colour of (x, y) of an ie24RGB bitmap as red, green, blue.
struct TRgb {
    int r, g, b;
    friend bool operator==(const TRgb&, const TRgb&) = default;
};
inline TRgb PixelAt(const TIEBitmap& b, int x, int y) {
    const std::uint8_t* p = b.Scanline(y) + 3 * x;
    return {p[2], p[1], p[0]};
}
inline void SetPixel(TIEBitmap& b, int x, int y, TRgb c) {
    std::uint8_t* p = b.Scanline(y) + 3 * x;
    p[0] = std::uint8_t(c.b);
    p[1] = std::uint8_t(c.g);
    p[2] = std::uint8_t(c.r);
}
inline std::ostream& operator<<(std::ostream& os, const TRgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

inline std::string TestData(const std::string& relative) { return std::string(VELLUMOR_TEST_DATA) + "/" + relative; }

}  // namespace vellumor::testing
