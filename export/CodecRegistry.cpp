/*
 * Keeps the list of codecs and finds the one that handles an extension, a file type number or a
 * file's first bytes. Every lookup walks the list in IOType order and returns the first match that
 * has the needed reader or writer.
 */
#include "export/CodecRegistry.h"

#include <algorithm>
#include <cctype>

namespace vellumor {
namespace {

std::vector<TCodec>& Registry() {
    // A function-local static is built on first use, so codecs registering from other files'
    // static initialisers always find it constructed.
    static std::vector<TCodec> codecs;
    return codecs;
}

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool HasExt(const std::vector<std::string>& list, const std::string& ext) {
    // ext is upper-cased before the search, so "png" and "PNG" match the same entry.
    return std::find(list.begin(), list.end(), Upper(ext)) != list.end();
}

}  // namespace

bool RegisterCodec(TCodec codec) {
    Registry().push_back(std::move(codec));
    // Keep a stable order whatever order the codec files' initialisers ran in.
    std::stable_sort(Registry().begin(), Registry().end(),
                     [](const TCodec& a, const TCodec& b) { return a.IOType < b.IOType; });
    return true;
}

const std::vector<TCodec>& Codecs() { return Registry(); }

const TCodec* CodecForReadExtension(const std::string& ext) {
    for (const auto& c : Registry())
        if (c.Read && HasExt(c.ReadExtensions, ext)) return &c;
    return nullptr;
}

const TCodec* CodecForWriteExtension(const std::string& ext) {
    for (const auto& c : Registry())
        if (c.Write && HasExt(c.WriteExtensions, ext)) return &c;
    return nullptr;
}

const TCodec* CodecForIOType(int ioType) {
    for (const auto& c : Registry())
        if (c.IOType == ioType) return &c;
    return nullptr;
}

const TCodec* CodecForContent(std::span<const std::uint8_t> head) {
    for (const auto& c : Registry())
        if (c.Read && c.Sniff && c.Sniff(head)) return &c;
    return nullptr;
}

}  // namespace vellumor
