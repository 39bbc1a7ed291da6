// Photoshop documents: the merged picture is read; a layered document is written layer by layer.
#include "export/CodecRegistry.h"
#include "export/codecs/Psd.h"

namespace vellumor {
namespace {

const bool registered = RegisterCodec({
    .Name = "PSD",
    .IOType = ioPSD,
    .ReadExtensions = {"PSD", "PSB"},
    .WriteExtensions = {"PSD", "PSB"},
    .Sniff = psd::LooksLikePsd,
    .Read = psd::ReadPsd,
    .Write = psd::WritePsd,
    .MultiFrame = false,
    .Lossless = true,
    .AlphaKind = 1,
});

}  // namespace
}  // namespace vellumor
