#pragma once
// One registry line per codec. Each codec file under export/codecs/ registers itself:
//
//   static const bool registered = RegisterCodec({ .Name = "PNG", .IOType = ioPNG, ... });
//
// Readers work on a memory buffer (so one fuzz target covers every reader), throw an
// EVellumorError-derived exception on anything they cannot read, check sizes before they allocate,
// and refuse pictures over kMaxPixels. Writers append the file's bytes to `out` and throw on
// failure.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "export/TIOParams.h"
#include "imaging/Errors.h"
#include "imaging/TIEBitmap.h"

namespace vellumor {

class TImageEnView;

// A file that cannot be read or written.
class EPictureIOError : public EVellumorError {
public:
    using EVellumorError::EVellumorError;
};

struct TCodecReadContext {
    TIOParams& Params;                       // FrameIndex etc.; a reader sets Params.ImageCount
    std::function<void(int percent)> Progress;  // may be empty
    std::string FileName;                    // for readers that need the name (may be empty)
};

struct TCodecWriteContext {
    const TIOParams& Params;
    const TImageEnView* Document;  // the whole layered document (the PSD writer uses its layers)
    std::string FileName = {};     // the target's name, for writers whose variant follows it (PBM/PGM/PPM)
};

using TCodecReader = std::function<void(std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx)>;
using TCodecWriter =
    std::function<void(const TIEBitmap& picture, TCodecWriteContext& ctx, std::vector<std::uint8_t>& out)>;
using TCodecSniffer = std::function<bool(std::span<const std::uint8_t> head)>;

struct TCodec {
    std::string Name;                         // "PNG"
    int IOType = ioUnknown;                   // TIOFileType
    std::vector<std::string> ReadExtensions;  // upper case, without the dot: {"PNG"}
    std::vector<std::string> WriteExtensions;
    TCodecSniffer Sniff;                      // content signature; may be empty
    TCodecReader Read;                        // empty for write-only types
    TCodecWriter Write;                       // empty for read-only types
    bool MultiFrame = false;
    // Pixels written come back exactly (used by the round-trip test).
    bool Lossless = true;
    // How the writer treats the alpha plane: 0 colour only, 1 keeps alpha, 2 keeps alpha 0 as a
    // transparent colour (GIF, ICO).
    int AlphaKind = 0;
};

bool RegisterCodec(TCodec codec);
const std::vector<TCodec>& Codecs();
// Lookups by upper- or lower-case extension (without dot) and by IOType; null when none.
const TCodec* CodecForReadExtension(const std::string& ext);
const TCodec* CodecForWriteExtension(const std::string& ext);
const TCodec* CodecForIOType(int ioType);
const TCodec* CodecForContent(std::span<const std::uint8_t> head);

}  // namespace vellumor
