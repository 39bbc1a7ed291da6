/*
 * Classifies a file name by its extension in three ways: an ImageFileType code from an ordered
 * table of semicolon-terminated name lists, the writer IOType for saving from an exact table, and
 * whether a registered reader claims the extension. All three start from ExtractFileExt and fold
 * case before they compare, so "a.Jpg" and "a.JPG" classify alike. Each table is scanned from the
 * top and the first row that matches wins, so row order decides between rows that could both
 * match.
 */
#include "export/FileTypes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "export/CodecRegistry.h"

namespace vellumor {
namespace {

// One classification row: Code is returned when Text holds the upper-case extension followed by
// ';'.
struct TTypeRow {
    int Code;
    std::string_view Text;
    bool Contained;  // false: the whole text must be equal
};

// Searched in order; containment deliberately lets the tail of a listed name match as well
// ("FF" is found inside "TIFF;"), which is how names have always been classified here.
constexpr std::array<TTypeRow, 20> kTypeRows{{
    {iftTIFF, "TIF;TIFF;FAX;", true},
    {iftGIF, "GIF;", false},
    {iftJPEG, "JPG;JPEG;JPE;", true},
    {iftPCX, "PCX;", false},
    {iftBMP, "BMP;DIB;RLE;", true},
    {iftICO, "ICO;", false},
    {iftPNG, "PNG;", false},
    {iftTGA, "TGA;TARGA;VDA;ICB;VST;PIX;", true},
    {iftPXM, "PXM;PPM;PGM;PBM;", true},
    {iftWBMP, "WBMP;", false},
    {iftJP2, "JP2;", false},
    {iftJ2K, "J2K;JPC;J2C;", true},
    {iftPS, "PS;EPS;", true},
    {iftPDF, "PDF;", false},
    {iftDCX, "DCX;", false},
    {iftPSD, "PSD;", false},
    {iftIEV, "IEV;", false},
    {iftLYR, "LYR;", false},
    {iftALL, "ALL;", false},
    {iftAVI, "AVI;", false},
}};

// Save extensions and the writer type they select; exact, case-insensitive.
struct TSaveRow {
    std::string_view Ext;
    int IOType;
};

// Scanned linearly by SaveIOTypeFromExtension; several extensions select the same writer, and an
// extension not listed here gives ioUnknown.
constexpr TSaveRow kSaveRows[] = {
    {"TIF", ioTIFF},   {"TIFF", ioTIFF},  {"FAX", ioTIFF},   {"G3F", ioTIFF},   {"G3N", ioTIFF},
    {"XIF", ioTIFF},   {"GIF", ioGIF},    {"JPG", ioJPEG},   {"JPEG", ioJPEG},  {"JPE", ioJPEG},
    {"JIF", ioJPEG},   {"JFIF", ioJPEG},  {"PCX", ioPCX},    {"DCX", ioDCX},    {"BMP", ioBMP},
    {"DIB", ioBMP},    {"RLE", ioBMP},    {"PNG", ioPNG},    {"TGA", ioTGA},    {"TARGA", ioTGA},
    {"VDA", ioTGA},    {"ICB", ioTGA},    {"VST", ioTGA},    {"WIN", ioTGA},    {"PIX", ioTGA},
    {"PXM", ioPXM},    {"PBM", ioPXM},    {"PGM", ioPXM},    {"PPM", ioPXM},    {"ICO", ioICO},
    {"WBMP", ioWBMP},  {"JP2", ioJP2},    {"J2K", ioJ2K},    {"JPC", ioJ2K},    {"J2C", ioJ2K},
    {"PS", ioPS},      {"EPS", ioPS},     {"PDF", ioPDF},    {"PDFA", ioPDF},   {"EPDF", ioPDF},
    {"PSD", ioPSD},    {"PSB", ioPSD},    {"WDP", ioHDP},    {"JXR", ioHDP},    {"HDP", ioHDP},
    {"DDS", ioDDS},    {"DCM", ioDICOM},  {"DIC", ioDICOM},  {"DICOM", ioDICOM}, {"V2", ioDICOM},
    {"ALL", ioALL},    {"IEN", ioLYR},    {"IMAGEEN", ioLYR}, {"LYR", ioLYR},   {"IEV", ioIEV},
    {"SVG", ioSVG},
};

// Stored lower-case with their dot, which is why IsReadableImageFile lowers the extension before
// comparing.
constexpr std::array<std::string_view, 5> kVideoExtensions{".avi", ".mpe", ".mpg", ".mpeg", ".wmv"};

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// find_last_of stops at the last of any of the four characters, so the result is an extension only
// when that character is a dot: "dir.d/file" gives "" while "photo.JPG" gives ".JPG".
std::string ExtractFileExt(const std::string& fileName) {
    // A dot followed by a folder separator or a drive colon belongs to a folder name.
    const std::size_t pos = fileName.find_last_of(".\\/:");
    if (pos == std::string::npos || fileName[pos] != '.') return {};
    return fileName.substr(pos);
}

int FileTypeFromExtension(const std::string& fileName) {
    // The ';' appended below is what lets a whole name match a list: "a.tif" becomes "TIF;", which
    // is found in "TIF;TIFF;FAX;", so iftTIFF is returned.
    std::string ext = Upper(ExtractFileExt(fileName));
    if (ext.empty()) return iftUnknown;
    if (ext.front() == '.') ext.erase(0, 1);
    ext += ';';
    for (const TTypeRow& row : kTypeRows) {
        const bool holds = row.Contained ? row.Text.find(ext) != std::string_view::npos : row.Text == ext;
        if (holds) return row.Code;
    }
    return iftUnknown;
}

bool IsReadableImageFile(const std::string& fileName, bool allowVideo) {
    const std::string ext = Lower(ExtractFileExt(fileName));
    if (std::find(kVideoExtensions.begin(), kVideoExtensions.end(), ext) != kVideoExtensions.end())
        return allowVideo;
    // An empty extension or a bare "." leaves no name to look up.
    if (ext.size() < 2) return false;
    return CodecForReadExtension(ext.substr(1)) != nullptr;
}

int SaveIOTypeFromExtension(const std::string& fileName) {
    std::string ext = Upper(ExtractFileExt(fileName));
    // Covers both the empty extension and a bare dot, so the erase below always leaves at least
    // one character.
    if (ext.size() < 2) return ioUnknown;
    ext.erase(0, 1);
    for (const TSaveRow& row : kSaveRows)
        if (row.Ext == ext) return row.IOType;
    return ioUnknown;
}

}  // namespace vellumor
