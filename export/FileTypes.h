#pragma once
#include <string>

namespace vellumor {

// ImageFileType codes 0..20 derived from a file name; 1..16 are also the save dialog's entries.
enum ImageFileType : int {
    iftUnknown = 0, iftTIFF = 1, iftGIF = 2, iftJPEG = 3, iftPCX = 4, iftBMP = 5, iftICO = 6, iftPNG = 7,
    iftTGA = 8, iftPXM = 9, iftWBMP = 10, iftJP2 = 11, iftJ2K = 12, iftPS = 13, iftPDF = 14, iftDCX = 15,
    iftPSD = 16, iftIEV = 17, iftLYR = 18, iftALL = 19, iftAVI = 20,
};

int FileTypeFromExtension(const std::string& fileName);

// Whether the name denotes a picture we can read (by extension); video extensions give allowVideo.
bool IsReadableImageFile(const std::string& fileName, bool allowVideo);

// The extension with its dot ("photo.JPG" -> ".JPG"); empty when the name has none or the last
// dot belongs to a folder name.
std::string ExtractFileExt(const std::string& fileName);

// The writer type an extension selects when saving with IOType 0 (exact, case-insensitive);
// ioUnknown for an extension outside the save list.
int SaveIOTypeFromExtension(const std::string& fileName);

}  // namespace vellumor
