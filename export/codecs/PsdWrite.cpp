/*
 * Writes a picture or layered document as PSD, or as the large-document PSB variant when the file
 * name ends in .PSB. Each non-empty document layer is resampled to its display size, and its
 * transparency and opacity are folded into one alpha channel. The whole document is also merged
 * into one flat image; without a document, the single picture serves as both its only layer and
 * the flat image. WritePsd emits, in order, the header, a resolution resource, the layer section
 * and the flat image. Sections sized only after they are written reserve a length slot through
 * TLengthField and patch it once their content is complete, and all channel data is PackBits RLE.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "export/codecs/CodecBytes.h"
#include "export/codecs/CodecUtil.h"
#include "export/codecs/Psd.h"
#include "imaging/MergeLayers.h"
#include "imaging/TImageEnView.h"

namespace vellumor::psd {
namespace {

using namespace codec;

[[noreturn]] void Bad(const std::string& why) { Fail("PSD: " + why); }

// One layer as stored: its place on the canvas, its colours at the layer's display size, and the
// alpha a reader should use for it.
struct TLayerOut {
    std::int64_t x = 0, y = 0;  // canvas position, truncated toward zero as the merge does
    TIEBitmap colour;           // ie24RGB
    // Width x height bytes, row-major, already passed through the layer's effective alpha table.
    std::vector<std::uint8_t> alpha;
    std::string name;
    bool hidden = false;
};

// Maps destination index d to the source index whose centre lies nearest,
// floor((2d+1)*src/(2*dst)); for dst 4 and src 2 the results are 0, 0, 1, 1. The result stays
// below src because 2d+1 < 2*dst, and 64-bit products keep large sizes from overflowing.
inline int NearestIndex(int d, int dst, int src) {
    return int((2 * std::int64_t(d) + 1) * src / (2 * std::int64_t(dst)));
}

// NaN fails the self-comparison and gives 0; the clamp keeps the later int64 conversion defined.
// Truncation turns -2.7 into -2, not -3.
std::int64_t CanvasCoord(double pos) {
    if (!(pos == pos)) return 0;
    return std::int64_t(std::trunc(std::clamp(pos, -1e9, 1e9)));
}

// Our display draws a layer's alpha sample a as min(a, Transparency) x Opacity (fraction dropped);
// storing exactly that as the layer's transparency, with full layer opacity, makes other readers
// compose the same picture.
std::vector<std::uint8_t> EffectiveAlphaTable(const TIELayer& layer) {
    const int t = std::clamp(layer.Transparency, 0, 255);
    // A negative or NaN opacity counts as 0, and one above 1 counts as 1.
    const double o = layer.Opacity >= 0 ? std::min(layer.Opacity, 1.0) : 0.0;
    std::vector<std::uint8_t> table(256);
    // With Transparency 128 and Opacity 0.5, a sample of 200 becomes min(200, 128) x 0.5 = 64.
    for (int a = 0; a < 256; ++a) table[a] = std::uint8_t(std::min(255.0, std::trunc(std::min(a, t) * o)));
    return table;
}

// Fills l with the bitmap resampled by nearest neighbour to the layer's display size, or to the
// bitmap's own size when layer is null. It also sets the alpha and, for a layer, the canvas
// position and hidden flag; without a layer these keep their defaults.
void PrepareLayer(const TIEBitmap& bitmap, const TIELayer* layer, TLayerOut& l) {
    const int w = layer ? layer->Width() : bitmap.Width();
    const int h = layer ? layer->Height() : bitmap.Height();
    TIEBitmap converted;
    const TIEBitmap& c24 = AsRGB24(bitmap, converted);
    const TIEBitmap* plane = bitmap.AlphaPlaneIfAny();
    std::vector<std::uint8_t> table(256);
    // Identity table for a bare picture, whose alpha is stored unchanged.
    for (int a = 0; a < 256; ++a) table[a] = std::uint8_t(a);
    if (layer) table = EffectiveAlphaTable(*layer);

    l.colour.Allocate(w, h, ie24RGB);
    // Without an alpha plane every pixel counts as sample 255, so the layer's transparency and
    // opacity still apply.
    l.alpha.assign(std::size_t(w) * h, table[255]);
    // At equal sizes whole rows are copied; otherwise each destination pixel picks its source
    // pixel through NearestIndex.
    const bool sameSize = w == bitmap.Width() && h == bitmap.Height();
    for (int y = 0; y < h; ++y) {
        const int sy = sameSize ? y : NearestIndex(y, h, bitmap.Height());
        const std::uint8_t* src = c24.Scanline(sy);
        std::uint8_t* dst = l.colour.Scanline(y);
        std::uint8_t* a = l.alpha.data() + std::size_t(y) * w;
        if (sameSize) {
            std::memcpy(dst, src, std::size_t(w) * 3);
            if (plane)
                for (int x = 0; x < w; ++x) a[x] = table[plane->Scanline(y)[x]];
        } else {
            for (int x = 0; x < w; ++x) {
                const int sx = NearestIndex(x, w, bitmap.Width());
                std::memcpy(dst + 3 * x, src + 3 * sx, 3);
                if (plane) a[x] = table[plane->Scanline(sy)[sx]];
            }
        }
    }
    if (layer) {
        l.x = CanvasCoord(layer->PosX);
        l.y = CanvasCoord(layer->PosY);
        l.hidden = !layer->Visible;
    }
}

// Copies the placement, visibility, alpha, crop, operation and stored size, so the copy is
// positioned and drawn like the original. Callers assign the bitmap separately.
void CopyLayerProperties(const TIELayer& from, TIELayer& to) {
    to.PosX = from.PosX;
    to.PosY = from.PosY;
    to.Visible = from.Visible;
    to.Transparency = from.Transparency;
    to.Opacity = from.Opacity;
    to.Cropped = from.Cropped;
    to.Operation = from.Operation;
    to.SetWidth(from.StoredWidth());
    to.SetHeight(from.StoredHeight());
}

// The document's picture as our display shows it: layer 0, with every further layer merged over
// it in turn. Returns the merge and where its top-left corner lies on the canvas.
TIEBitmap MergeDocument(const TImageEnView& doc, std::int64_t& originX, std::int64_t& originY) {
    // Accumulates the merge so far; each pass merges the next layer over it.
    TIEImageLayer lower;
    const TIELayer& first = doc.LayerAt(0);
    // A layer without a bitmap leaves the image empty but still contributes its settings.
    if (first.Bitmap()) lower.Image().Assign(*first.Bitmap());
    CopyLayerProperties(first, lower);
    // The merge's origin starts at layer 0 and moves up or left only as uncropped layers extend
    // it.
    originX = CanvasCoord(first.PosX);
    originY = CanvasCoord(first.PosY);
    TIEBitmap target;
    for (int i = 1; i < doc.LayerCount(); ++i) {
        const TIELayer& layer = doc.LayerAt(i);
        TIEImageLayer upper;
        if (layer.Bitmap()) upper.Image().Assign(*layer.Bitmap());
        CopyLayerProperties(layer, upper);
        // MergeLayers writes the combined picture into target.
        MergeLayers(lower, upper, nullptr, target);
        if (!upper.Cropped) {
            originX = std::min(originX, CanvasCoord(upper.PosX));
            originY = std::min(originY, CanvasCoord(upper.PosY));
        }
        // The result becomes the new lower layer; target is reset because its contents were moved
        // away.
        lower.Image() = std::move(target);
        target = TIEBitmap();
        // The accumulated image already carries every earlier layer's alpha, so it is placed at
        // the origin with neutral settings to avoid applying them twice.
        lower.PosX = double(originX);
        lower.PosY = double(originY);
        lower.Visible = true;
        lower.Transparency = 255;
        lower.Opacity = 1.0;
        lower.SetWidth(0);
        lower.SetHeight(0);
    }
    // With one layer the loop never runs and layer 0's bitmap comes back unmerged.
    return std::move(lower.Image());
}

// High 32 bits first, as for every big-endian field here.
void PutU64BE(std::vector<std::uint8_t>& out, std::uint64_t v) {
    PutU32BE(out, std::uint32_t(v >> 32));
    PutU32BE(out, std::uint32_t(v));
}

// A length field written before its content: 4 bytes, or 8 in the large-document variant.
class TLengthField {
public:
    // Appends a zero placeholder of 4 or 8 bytes and remembers where it lies. Close must be called
    // after the content is written, while out is still alive, to patch in the real length.
    TLengthField(std::vector<std::uint8_t>& out, bool wide) : out_(out), at_(out.size()), wide_(wide) {
        if (wide) PutU64BE(out, 0);
        else PutU32BE(out, 0);
    }
    // Bytes written since the field.
    std::size_t ContentSize() const { return out_.size() - at_ - (wide_ ? 8 : 4); }
    void Close() {
        const std::uint64_t length = ContentSize();
        // A 4-byte field cannot hold 4 GiB or more, so the write fails instead of storing a
        // truncated length.
        if (!wide_ && length > 0xFFFFFFFFu) Bad("document too large for the format");
        if (wide_) {
            PatchU32BE(out_, at_, std::uint32_t(length >> 32));
            PatchU32BE(out_, at_ + 4, std::uint32_t(length));
        } else {
            PatchU32BE(out_, at_, std::uint32_t(length));
        }
    }

private:
    std::vector<std::uint8_t>& out_;
    std::size_t at_;
    bool wide_;
};

// Channel rows of a picture: 0, 1, 2 = red, green, blue of an ie24RGB bitmap; 3 = alpha bytes.
void ChannelRow(const TIEBitmap& colour, const std::uint8_t* alpha, int channel, int y, std::uint8_t* row) {
    // Alpha rows are width bytes each, starting at y x width.
    const int w = colour.Width();
    if (channel == 3) {
        std::memcpy(row, alpha + std::size_t(y) * w, std::size_t(w));
        return;
    }
    // ie24RGB keeps bytes in blue, green, red order, so red (channel 0) sits at offset 2 and blue
    // at 0.
    const std::uint8_t* src = colour.Scanline(y) + (2 - channel);
    for (int x = 0; x < w; ++x) row[x] = src[3 * x];
}

// RLE rows of one channel: the per-row byte counts and the rows themselves.
void EncodeChannel(const TIEBitmap& colour, const std::uint8_t* alpha, int channel, bool wide,
                   std::vector<std::uint8_t>& counts, std::vector<std::uint8_t>& rows) {
    // Appends to counts and rows without clearing them, so callers may collect several channels in
    // one pair.
    std::vector<std::uint8_t> row(std::size_t(colour.Width()));
    for (int y = 0; y < colour.Height(); ++y) {
        ChannelRow(colour, alpha, channel, y, row.data());
        const std::size_t before = rows.size();
        PackBitsRow(row.data(), row.size(), rows);
        const std::size_t n = rows.size() - before;
        // Each row's packed length is stored as 4 bytes in PSB and 2 bytes in PSD.
        if (wide) PutU32BE(counts, std::uint32_t(n));
        else PutU16BE(counts, unsigned(n));
    }
}

// Decodes UTF-8 into UTF-16. A bad lead byte, a sequence cut short by the end of the string, a bad
// continuation byte or a code point above 0x10FFFF each emit U+FFFD and skip one byte.
std::u16string Utf16(const std::string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte decides how many continuation bytes follow: 110xxxxx needs one, 1110xxxx
        // two and 11110xxx three.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        std::uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        // More than extra bytes must remain, counting the lead byte itself.
        bool ok = extra >= 0 && s.size() - i > std::size_t(std::max(extra, 0));
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d >> 6) != 2) ok = false;
            else cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok || cp > 0x10FFFF) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        i += std::size_t(extra) + 1;
        // U+1F600 becomes 0xF600 after the subtraction, then 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

void PutLayerName(std::vector<std::uint8_t>& out, const std::string& name) {
    // The classic field holds up to 255 single-byte characters; anything outside ASCII goes in
    // the Unicode name block that follows.
    std::string ascii;
    for (char16_t c : Utf16(name)) {
        if (ascii.size() == 255) break;
        // Each UTF-16 unit gives one character; anything outside printable ASCII becomes '?'.
        ascii.push_back(c >= 0x20 && c < 0x7F ? char(c) : '?');
    }
    const std::size_t start = out.size();
    // Length byte, then the characters; the loop after them pads the whole field to a multiple of
    // 4.
    PutU8(out, unsigned(ascii.size()));
    PutBytes(out, ascii.data(), ascii.size());
    while ((out.size() - start) % 4) PutU8(out, 0);

    const std::u16string wide = Utf16(name);
    // Additional layer information block with key luni, holding the full Unicode name.
    PutBytes(out, "8BIMluni", 8);
    // Block length = 4-byte unit count + 2 bytes per unit, plus 2 when the count is odd so the
    // block stays a multiple of 4; three units give 4 + 6 + 2 = 12.
    PutU32BE(out, std::uint32_t(4 + 2 * wide.size() + (wide.size() % 2 ? 2 : 0)));
    PutU32BE(out, std::uint32_t(wide.size()));
    for (char16_t c : wide) PutU16BE(out, c);
    if (wide.size() % 2) PutU16BE(out, 0);
}

}  // namespace

// PackBits: a run of 2 to 128 equal bytes becomes header 1 - run and the byte; otherwise 1 to 128
// literal bytes follow header count - 1. For A B C C C the output is 01 A B FE C.
void PackBitsRow(const std::uint8_t* src, std::size_t n, std::vector<std::uint8_t>& out) {
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && run < 128 && src[i + run] == src[i]) ++run;
        if (run >= 2) {
            // A run of 128 gives header 0x81, and a run of 2 gives 0xFF.
            out.push_back(std::uint8_t(1 - int(run)));
            out.push_back(src[i]);
            i += run;
            continue;
        }
        // A literal stretch, ended by the start of a run of three or by the 128-byte limit.
        const std::size_t start = i;
        while (i < n && i - start < 128) {
            // A literal stretch never starts on a repeat, because the run check above took it, so
            // it always holds at least one byte.
            if (i + 2 < n && src[i] == src[i + 1] && src[i] == src[i + 2]) break;
            ++i;
        }
        out.push_back(std::uint8_t(i - start - 1));
        out.insert(out.end(), src + start, src + i);
    }
}

void WritePsd(const TIEBitmap& picture, TCodecWriteContext& ctx, std::vector<std::uint8_t>& out) {
    // The extension alone selects PSB, with its wider lengths, row counts and size limit.
    const bool psb = UpperExtension(ctx.FileName) == "PSB";
    std::vector<TLayerOut> layers;
    TIEBitmap merged;
    std::int64_t originX = 0, originY = 0;

    const TImageEnView* doc = ctx.Document;
    if (doc) {
        for (int i = 0; i < doc->LayerCount(); ++i) {
            const TIELayer& layer = doc->LayerAt(i);
            const TIEBitmap* bitmap = layer.Bitmap();
            // Layers without pixels get no record, though the default names still count them by
            // document index.
            if (!bitmap || bitmap->IsEmpty()) continue;
            TLayerOut& l = layers.emplace_back();
            PrepareLayer(*bitmap, &layer, l);
            l.name = layer.Name.empty() ? "Layer " + std::to_string(i + 1) : layer.Name;
        }
        if (layers.empty()) Bad("empty picture");
        // LayerCount includes skipped layers, so a document with one drawable layer and an empty
        // one still goes through MergeDocument.
        if (doc->LayerCount() > 1) {
            merged = MergeDocument(*doc, originX, originY);
        } else {
            // A lone layer is its own merge, drawn with its display alpha (none when hidden).
            const TLayerOut& l = layers[0];
            merged.Assign(l.colour);
            bool opaque = true;
            TIEBitmap& plane = merged.AlphaPlane();
            for (int y = 0; y < merged.Height(); ++y) {
                std::uint8_t* a = plane.Scanline(y);
                for (int x = 0; x < merged.Width(); ++x) {
                    // A hidden lone layer is stored in the flat image as fully transparent.
                    a[x] = l.hidden ? 0 : l.alpha[std::size_t(y) * merged.Width() + x];
                    opaque = opaque && a[x] == 255;
                }
            }
            // A fully opaque result drops its plane, so the flat image gets 3 channels and the
            // layer count stays positive.
            if (opaque) merged.SetAlphaPlane(nullptr);
            originX = l.x;
            originY = l.y;
        }
    } else {
        if (picture.IsEmpty()) Bad("empty picture");
        TLayerOut& l = layers.emplace_back();
        PrepareLayer(picture, nullptr, l);
        l.name = "Layer 1";
        merged.Assign(l.colour);
        // The alpha plane is copied unchanged, matching the identity table PrepareLayer used.
        if (const TIEBitmap* plane = picture.AlphaPlaneIfAny()) merged.SetAlphaPlane(std::make_unique<TIEBitmap>(*plane));
    }

    const int width = merged.Width(), height = merged.Height();
    // Only the flat image's size is checked; PSD allows 30000 pixels a side and PSB 300000.
    const int maxSide = psb ? 300000 : 30000;
    if (width > maxSide || height > maxSide)
        Bad("picture of " + std::to_string(width) + " x " + std::to_string(height) + " is too large for the format");
    // Merged transparency goes in a fourth channel, announced by a negative layer count.
    std::vector<std::uint8_t> mergedAlpha;
    // Copied into one contiguous buffer so ChannelRow can read alpha rows as width-byte slices.
    if (const TIEBitmap* plane = merged.AlphaPlaneIfAny()) {
        mergedAlpha.resize(std::size_t(width) * height);
        for (int y = 0; y < height; ++y) std::memcpy(mergedAlpha.data() + std::size_t(y) * width, plane->Scanline(y), std::size_t(width));
    }
    const bool mergedHasAlpha = !mergedAlpha.empty();
    const int mergedChannels = mergedHasAlpha ? 4 : 3;

    // Header.
    PutBytes(out, "8BPS", 4);
    // Version 1 marks PSD and 2 marks PSB, followed by 6 reserved zero bytes.
    PutU16BE(out, psb ? 2 : 1);
    out.insert(out.end(), 6, 0);
    PutU16BE(out, unsigned(mergedChannels));
    PutU32BE(out, std::uint32_t(height));
    PutU32BE(out, std::uint32_t(width));
    PutU16BE(out, 8);
    PutU16BE(out, 3);  // RGB
    PutU32BE(out, 0);  // no colour mode data

    // Image resources: the resolution, when the picture has one.
    {
        // The resources section keeps a 4-byte length even in PSB.
        TLengthField resources(out, false);
        const double dpiX = picture.Metadata().dpiX, dpiY = picture.Metadata().dpiY;
        // Resolution is stored as 16.16 fixed point, so it must be positive and below 32768.
        if (dpiX > 0 && dpiY > 0 && dpiX < 32768 && dpiY < 32768) {
            PutBytes(out, "8BIM", 4);
            // Resource 0x03ED holds resolution info; its 16 bytes are, for each axis, the
            // fixed-point value plus two unit words.
            PutU16BE(out, 0x03ED);
            PutU16BE(out, 0);  // empty name, padded
            PutU32BE(out, 16);
            for (double dpi : {dpiX, dpiY}) {
                // 72 dpi is stored as 72 x 65536 = 4718592.
                PutU32BE(out, std::uint32_t(std::lround(dpi * 65536)));
                PutU16BE(out, 1);  // pixels per inch
                PutU16BE(out, 1);  // shown in inches
            }
        }
        resources.Close();
    }

    // Layer and mask information.
    {
        // Both the section length and the layer info length grow to 8 bytes in PSB.
        TLengthField section(out, psb);
        TLengthField layerInfo(out, psb);
        const int count = int(layers.size());
        // The count is stored as a signed 16-bit value.
        if (count > 32767) Bad("too many layers");
        // Three layers with merged alpha give -3, written as 0xFFFD.
        PutU16BE(out, unsigned(std::uint16_t(std::int16_t(mergedHasAlpha ? -count : count))));

        // Channel data first, so the records can give their lengths.
        std::vector<std::vector<std::vector<std::uint8_t>>> channelData(layers.size());
        // Transparency (-1) comes first, then red, green, blue; id -1 maps to ChannelRow's alpha
        // channel 3.
        static constexpr int kChannelIds[4] = {-1, 0, 1, 2};
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const TLayerOut& l = layers[i];
            for (int id : kChannelIds) {
                std::vector<std::uint8_t> counts, rows;
                EncodeChannel(l.colour, l.alpha.data(), id < 0 ? 3 : id, psb, counts, rows);
                std::vector<std::uint8_t>& data = channelData[i].emplace_back();
                // Each channel's data opens with its own compression word, which counts toward the
                // length in the record.
                PutU16BE(data, 1);  // RLE
                data.insert(data.end(), counts.begin(), counts.end());
                data.insert(data.end(), rows.begin(), rows.end());
            }
        }

        for (std::size_t i = 0; i < layers.size(); ++i) {
            const TLayerOut& l = layers[i];
            // Bounds are relative to the flat image's origin; a layer at (10, 5) with origin (-2,
            // 0) gets top 5 and left 12.
            const std::int64_t top = l.y - originY, left = l.x - originX;
            const std::int64_t bottom = top + l.colour.Height(), right = left + l.colour.Width();
            for (std::int64_t v : {top, left, bottom, right})
                if (v < INT32_MIN || v > INT32_MAX) Bad("layer position out of range");
            PutU32BE(out, std::uint32_t(std::int32_t(top)));
            PutU32BE(out, std::uint32_t(std::int32_t(left)));
            PutU32BE(out, std::uint32_t(std::int32_t(bottom)));
            PutU32BE(out, std::uint32_t(std::int32_t(right)));
            PutU16BE(out, 4);
            for (int c = 0; c < 4; ++c) {
                PutU16BE(out, std::uint16_t(std::int16_t(kChannelIds[c])));
                // Channel lengths take 8 bytes in PSB and 4 in PSD.
                if (psb) PutU64BE(out, channelData[i][c].size());
                else PutU32BE(out, std::uint32_t(channelData[i][c].size()));
            }
            PutBytes(out, "8BIMnorm", 8);
            PutU8(out, 255);                    // opacity: the alpha already carries it
            PutU8(out, 0);                      // base clipping
            PutU8(out, l.hidden ? 0x02 : 0x00);  // bit 1: hidden
            // Filler byte.
            PutU8(out, 0);
            // The extra data length is 4 bytes in both variants.
            TLengthField extra(out, false);
            PutU32BE(out, 0);  // no layer mask
            PutU32BE(out, 0);  // no blending ranges
            PutLayerName(out, l.name);
            extra.Close();
        }
        // Channel data follows all records, in the same layer and channel order as the records
        // list it.
        for (const auto& channels : channelData)
            for (const auto& data : channels) out.insert(out.end(), data.begin(), data.end());
        while (layerInfo.ContentSize() % 4) PutU8(out, 0);
        // Closed after the padding so the stored length includes it.
        layerInfo.Close();
        PutU32BE(out, 0);  // no global layer mask
        section.Close();
    }

    // The merged picture: RLE, every channel's row counts first, then the rows.
    PutU16BE(out, 1);
    std::vector<std::uint8_t> counts, rows;
    // Channels go in the order red, green, blue, then alpha; alpha is only requested when
    // mergedAlpha holds data.
    for (int c = 0; c < mergedChannels; ++c) EncodeChannel(merged, mergedAlpha.data(), c, psb, counts, rows);
    out.insert(out.end(), counts.begin(), counts.end());
    out.insert(out.end(), rows.begin(), rows.end());
}

}  // namespace vellumor::psd
