#pragma once
// Small pieces every codec needs: size checks before allocation, a bounds-checked byte reader,
// throttled progress, and format helpers for writers.
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>

#include "export/CodecRegistry.h"
#include "imaging/TIEBitmap.h"

namespace vellumor::codec {

[[noreturn]] void Fail(const std::string& what);

// Refuses a claimed picture size that is zero, negative or over kMaxPixels, before anything is
// allocated for it.
void CheckPictureSize(std::int64_t width, std::int64_t height);

// Reports each whole percent once, so a per-row call costs next to nothing.
class TProgress {
public:
    explicit TProgress(const std::function<void(int)>& callback) : callback_(callback) {}
    void Rows(std::int64_t done, std::int64_t total) {
        if (!callback_ || total <= 0) return;
        Percent(int(done * 100 / total));
    }
    void Percent(int percent) {
        if (!callback_ || percent == last_) return;
        last_ = percent;
        callback_(percent);
    }

private:
    const std::function<void(int)>& callback_;
    int last_ = -1;
};

// Reads little- and big-endian values from a buffer; every read past the end throws.
class TByteReader {
public:
    explicit TByteReader(std::span<const std::uint8_t> data) : data_(data) {}
    std::size_t Size() const { return data_.size(); }
    std::size_t Pos() const { return pos_; }
    std::size_t Remaining() const { return data_.size() - pos_; }
    void Seek(std::size_t pos) {
        if (pos > data_.size()) Fail("Offset outside the file");
        pos_ = pos;
    }
    void Skip(std::size_t n) {
        if (n > Remaining()) Fail("Unexpected end of file");
        pos_ += n;
    }
    std::span<const std::uint8_t> Bytes(std::size_t n) {
        if (n > Remaining()) Fail("Unexpected end of file");
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    std::uint8_t U8() { return Bytes(1)[0]; }
    std::uint16_t U16LE() {
        auto b = Bytes(2);
        return std::uint16_t(b[0] | (b[1] << 8));
    }
    std::uint32_t U32LE() {
        auto b = Bytes(4);
        return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
               (std::uint32_t(b[3]) << 24);
    }
    std::int32_t S32LE() { return std::int32_t(U32LE()); }
    std::uint16_t U16BE() {
        auto b = Bytes(2);
        return std::uint16_t((b[0] << 8) | b[1]);
    }
    std::uint32_t U32BE() {
        auto b = Bytes(4);
        return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) |
               std::uint32_t(b[3]);
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

inline bool StartsWith(std::span<const std::uint8_t> data, std::string_view prefix) {
    return data.size() >= prefix.size() && std::memcmp(data.data(), prefix.data(), prefix.size()) == 0;
}

inline void PutU16LE(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
inline void PutU32LE(std::vector<std::uint8_t>& out, std::uint32_t v) {
    PutU16LE(out, v & 0xFFFF);
    PutU16LE(out, v >> 16);
}

// The picture as ie24RGB: itself when it already is, else a converted copy held in `holder`
// (the alpha plane is not copied).
const TIEBitmap& AsRGB24(const TIEBitmap& picture, TIEBitmap& holder);

// Whether the picture carries an alpha plane with at least one sample below 255.
bool HasTransparency(const TIEBitmap& picture);

// The upper-case extension of a name without its dot ("a.pgm" -> "PGM").
std::string UpperExtension(const std::string& fileName);

// Reads a whole picture with another registered codec (ICO entries hold PNG files).
void ReadWithCodec(int ioType, std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx);

}  // namespace vellumor::codec
