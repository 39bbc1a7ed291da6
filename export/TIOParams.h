#pragma once
#include <string>

namespace vellumor {

// Parameters of the picture I/O object: what to read, and the writers' options.
struct TIOParams {
    // Reading
    int FrameIndex = 0;  // frame or page of a multi-frame file, 0 = first
    bool PreferEmbeddedPreview = false;
    int PreviewMinWidth = 800;
    int PreviewMinHeight = 800;
    bool MatchRawToPreview = false;
    bool RawDecodeFlag = true;

    // The IOType of the last file read or written through this object (0 = none yet).
    int FileType = 0;
    // Frames in the last file read (1 for single-frame types).
    int ImageCount = 0;

    // Writer options
    int JPEG_Quality = 90;         // 1..100
    int PNG_Compression = 6;       // 0..9 (zlib level)
    int TIFF_Compression = 1;      // see TTIFFCompression
    int GIF_Quality = 100;         // palette quality for the quantizer, 0..100
    int J2000_Rate = 0;            // JPEG 2000 compression ratio; 0 = lossless
    int PS_Compression = 0;        // 0 = lossless (Flate), 1 = JPEG
};

enum TTIFFCompression : int {
    ioTIFF_Uncompressed = 0,
    ioTIFF_LZW = 1,
    ioTIFF_Deflate = 2,
    ioTIFF_PackBits = 3,
    ioTIFF_JPEG = 4,
};

// IOType numbers of the picture I/O (they differ from ImageFileType).
enum TIOFileType : int {
    ioUnknown = 0,
    ioTIFF = 1, ioGIF = 2, ioJPEG = 3, ioPCX = 4, ioBMP = 5, ioICO = 6, ioCUR = 7, ioPNG = 8,
    ioWMF = 9, ioEMF = 10, ioTGA = 11, ioPXM = 12, ioJP2 = 13, ioJ2K = 14, ioWBMP = 16, ioPS = 17,
    ioPDF = 18, ioDCX = 19, ioRAW = 20, ioPSD = 24, ioIEV = 25, ioLYR = 26, ioALL = 27, ioDICOM = 28,
    ioHDP = 29, ioSVG = 31, ioDDS = 32, ioHEIF = 33, ioWEBP = 34,
};

}  // namespace vellumor
