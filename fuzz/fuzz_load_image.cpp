// One buffer in, one LoadImageBuffer call: whatever the bytes, no reader may crash, read outside
// the buffer or hang. A first byte below 128 picks a reader by extension (so readers without a
// content signature are reached too); from 128 up the content alone decides. The second byte
// gives the frame index.
#include <cstddef>
#include <cstdint>
#include <string>

#include "export/CodecRegistry.h"
#include "export/TImageEnIO.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto& codecs = vellumor::Codecs();
    std::string hint;
    if (data[0] < 128 && !codecs.empty()) {
        const auto& codec = codecs[data[0] % codecs.size()];
        if (!codec.ReadExtensions.empty()) hint = "x." + codec.ReadExtensions.front();
    }
    vellumor::TImageEnView document;
    vellumor::TImageEnIO& io = vellumor::PictureIO(document);
    if (size < 2) return 0;
    io.Params.FrameIndex = data[1] % 3;
    io.LoadImageBuffer(data + 2, size - 2, hint);
    return 0;
}
