#pragma once
// Byte appenders for the writers of the hand-written formats (PCX, DCX, Targa, WBMP, PSD), beside
// the readers' helpers in CodecUtil.h.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellumor::codec {

inline void PutU8(std::vector<std::uint8_t>& out, unsigned v) { out.push_back(std::uint8_t(v)); }
inline void PutU16BE(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}
inline void PutU32BE(std::vector<std::uint8_t>& out, std::uint32_t v) {
    PutU16BE(out, v >> 16);
    PutU16BE(out, v & 0xFFFF);
}
inline void PutBytes(std::vector<std::uint8_t>& out, const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}
// Overwrites a big-endian 32-bit value written earlier (section lengths known only afterwards).
inline void PatchU32BE(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = std::uint8_t(v >> 24);
    out[at + 1] = std::uint8_t(v >> 16);
    out[at + 2] = std::uint8_t(v >> 8);
    out[at + 3] = std::uint8_t(v);
}

}  // namespace vellumor::codec
