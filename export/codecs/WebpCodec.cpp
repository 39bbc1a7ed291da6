// WebP pictures through libwebp (reading only). An animation is composed frame by frame and the
// frame FrameIndex names is taken.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

#include "export/CodecRegistry.h"
#include "export/codecs/CodecUtil.h"

namespace vellumor {
namespace {

using namespace codec;

// Every failure message is prefixed with the format name, so a caller can tell which reader
// rejected the data.
[[noreturn]] void Bad(const std::string& why) { Fail("WebP: " + why); }

// The RIFF size field in bytes 4 to 7 sits between the two tags and is not checked; twelve bytes
// is the least that holds both tags.
bool LooksLikeWebp(std::span<const std::uint8_t> head) {
    return head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WEBP", 4) == 0;
}

// Rows of blue, green, red, alpha (top row first, `stride` apart) into the picture; the alpha plane
// only when some sample is below 255.
void StoreBgra(const std::uint8_t* rows, int stride, int w, int h, TIEBitmap& out) {
    // The colour picture is always 24-bit; transparency goes only into a separate alpha plane.
    out.Allocate(w, h, ie24RGB);
    bool opaque = true;
    // The scan stops at the first sample below 255, through both this loop condition and the inner
    // break, so only a fully opaque picture has all its alpha bytes read here.
    for (int y = 0; y < h && opaque; ++y)
        for (int x = 0; x < w; ++x)
            if (rows[std::size_t(y) * stride + 4 * x + 3] != 255) {
                opaque = false;
                break;
            }
    TIEBitmap* plane = opaque ? nullptr : &out.AlphaPlane();
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = rows + std::size_t(y) * stride;
        std::uint8_t* dst = out.Scanline(y);
        std::uint8_t* a = plane ? plane->Scanline(y) : nullptr;
        for (int x = 0; x < w; ++x) {
            // The three colour bytes are copied unchanged, so the 24-bit rows keep the blue,
            // green, red order of the source.
            std::memcpy(dst + 3 * x, src + 4 * x, 3);
            if (a) a[x] = src[4 * x + 3];
        }
    }
    // Only reached when the scan above found a sample below 255.
    if (plane) plane->SetAllOpaque(false);
}

void ReadAnimation(std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) Bad("decoder unavailable");
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData webp{data.data(), data.size()};
    // The decoder is owned by a unique_ptr so that every Bad() thrown below still frees it.
    std::unique_ptr<WebPAnimDecoder, decltype(&WebPAnimDecoderDelete)> decoder(WebPAnimDecoderNew(&webp, &options),
                                                                               WebPAnimDecoderDelete);
    if (!decoder) Bad("invalid animation");
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) Bad("invalid animation");
    CheckPictureSize(info.canvas_width, info.canvas_height);
    const int index = ctx.Params.FrameIndex;
    // The index is checked before any decoding: with frame_count 3, only 0, 1 and 2 pass.
    if (index < 0 || std::uint32_t(index) >= info.frame_count) Bad("frame " + std::to_string(index) + " does not exist");
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    // Frames are composed in order, so frame 2 takes three GetNext calls. The canvas belongs to
    // the decoder and stays valid only until the next call or its deletion, which is why StoreBgra
    // runs before the function returns.
    for (int i = 0; i <= index; ++i)
        if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp)) Bad("frame data damaged");
    // The composed canvas is tightly packed BGRA, four bytes a pixel, hence a stride of
    // canvas_width * 4.
    StoreBgra(canvas, int(info.canvas_width) * 4, int(info.canvas_width), int(info.canvas_height), out);
    ctx.Params.ImageCount = int(info.frame_count);
}

void ReadWebp(std::span<const std::uint8_t> data, TIEBitmap& out, TCodecReadContext& ctx) {
    WebPBitstreamFeatures features;
    if (!LooksLikeWebp(data) || WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK)
        Bad("not a WebP picture");
    CheckPictureSize(features.width, features.height);
    // The header size was checked above even for animations; the animation path checks the canvas
    // size again.
    if (features.has_animation) return ReadAnimation(data, out, ctx);
    // A still picture has only frame 0.
    if (ctx.Params.FrameIndex != 0) Bad("frame " + std::to_string(ctx.Params.FrameIndex) + " does not exist");

    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) Bad("decoder unavailable");
    const int w = features.width, h = features.height;
    if (!features.has_alpha) {
        // Straight into the picture: flipped output puts the bottom row first, as the rows lie.
        out.Allocate(w, h, ie24RGB);
        config.options.flip = 1;
        config.output.colorspace = MODE_BGR;
        // With external memory, libwebp writes straight into the picture's bits and allocates
        // nothing, so this path needs no WebPFreeDecBuffer; the stride and size tell it how large
        // that buffer is.
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = out.Bits();
        config.output.u.RGBA.stride = out.RowLen();
        config.output.u.RGBA.size = out.BitsSize();
        if (WebPDecode(data.data(), data.size(), &config) != VP8_STATUS_OK) Bad("picture data damaged");
    } else {
        // Here libwebp allocates its own buffer, which is freed on failure before Bad throws and
        // again after the copy.
        config.output.colorspace = MODE_BGRA;
        const VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
        if (status != VP8_STATUS_OK) {
            WebPFreeDecBuffer(&config.output);
            Bad("picture data damaged");
        }
        // This buffer is top row first and was not flipped; StoreBgra writes rows through
        // Scanline.
        StoreBgra(config.output.u.RGBA.rgba, config.output.u.RGBA.stride, w, h, out);
        WebPFreeDecBuffer(&config.output);
    }
    ctx.Params.ImageCount = 1;
}

// Registered for reading only: no write extensions and no writer, but multi-frame, because
// animations are read by frame index.
const bool registered = RegisterCodec({
    .Name = "WebP",
    .IOType = ioWEBP,
    .ReadExtensions = {"WEBP"},
    .WriteExtensions = {},
    .Sniff = LooksLikeWebp,
    .Read = ReadWebp,
    .Write = {},
    .MultiFrame = true,
    .Lossless = false,
    .AlphaKind = 1,
});

}  // namespace
}  // namespace vellumor
