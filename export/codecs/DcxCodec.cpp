// Multi-page PCX (DCX): a table of up to 1023 offsets, each to a PCX picture.
#include <algorithm>

#include "export/CodecRegistry.h"
#include "export/codecs/CodecUtil.h"
#include "export/codecs/PcxFormat.h"

namespace vellumor {
namespace {

using namespace codec;

[[noreturn]] void Bad(const std::string& why) { Fail("DCX: " + why); }

constexpr std::uint32_t kDcxMagic = 0x3ADE68B1;
constexpr int kMaxPages = 1023;
// Writers conventionally reserve the whole table: the magic and 1024 offsets.
constexpr std::uint32_t kTableBytes = 4 + 4 * (kMaxPages + 1);

bool LooksLikeDcx(std::span<const std::uint8_t> head) {
    return head.size() >= 8 && head[0] == 0xB1 && head[1] == 0x68 && head[2] == 0xDE && head[3] == 0x3A;
}

std::vector<std::uint32_t> PageOffsets(std::span<const std::uint8_t> data) {
    TByteReader in(data);
    if (in.U32LE() != kDcxMagic) Bad("not a DCX file");
    std::vector<std::uint32_t> offsets;
    for (int i = 0; i < kMaxPages; ++i) {
        if (in.Remaining() < 4) break;  // a table cut short by the first page is allowed
        const std::uint32_t offset = in.U32LE();
        if (offset == 0) break;
        if (offset < 8 || offset >= data.size()) Bad("page offset outside the file");
        offsets.push_back(offset);
    }
    if (offsets.empty()) Bad("no pages");
    return offsets;
}

void ReadDcx(std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) {
    const std::vector<std::uint32_t> offsets = PageOffsets(data);
    const int index = ctx.Params.FrameIndex;
    if (index < 0 || index >= int(offsets.size()))
        Bad("page " + std::to_string(index) + " does not exist");
    // A page ends where the next page in the file begins (its 256-colour palette is at its end).
    const std::uint32_t begin = offsets[index];
    std::uint32_t end = std::uint32_t(data.size());
    for (std::uint32_t o : offsets)
        if (o > begin) end = std::min(end, o);
    morecodecs::ReadPcxPicture(data.subspan(begin, end - begin), out, ctx.Progress);
    ctx.Params.ImageCount = int(offsets.size());
}

void WriteDcx(const TIEBitmap& picture, TCodecWriteContext&, std::vector<std::uint8_t>& out) {
    const std::size_t start = out.size();
    PutU32LE(out, kDcxMagic);
    PutU32LE(out, kTableBytes);
    out.resize(start + kTableBytes, 0);
    morecodecs::WritePcxPicture(picture, out);
}

const bool registered = RegisterCodec({
    .Name = "DCX",
    .IOType = ioDCX,
    .ReadExtensions = {"DCX"},
    .WriteExtensions = {"DCX"},
    .Sniff = LooksLikeDcx,
    .Read = ReadDcx,
    .Write = WriteDcx,
    .MultiFrame = true,
    .Lossless = true,
    .AlphaKind = 0,
});

}  // namespace
}  // namespace vellumor
