/*
 * Parses the save dialog's fixed type string into a shared list of entries on first use. The other
 * functions use that list to pick the entry to preselect and the extension to append to a bare
 * name, so an entry's 1-based position here matches the dialog's FilterIndex. FolderPart is a
 * plain path helper beside them.
 */
#include "app/SaveDialogRules.h"

#include <algorithm>
#include <cctype>

#include "export/FileTypes.h"

namespace vellumor {

const char* const kSaveDialogFilter =
    "TIFF Bitmap (*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.xif)|*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.xif|"
    "CompuServe Bitmap (*.gif)|*.gif|"
    "JPEG Bitmap (*.jpg;*.jpeg;*.jpe;*.jif)|*.jpg;*.jpeg;*.jpe;*.jif|"
    "PaintBrush (*.pcx)|*.pcx|"
    "Windows Bitmap (*.bmp;*.dib;*.rle)|*.bmp;*.dib;*.rle|"
    "Windows Icon (*.ico)|*.ico|"
    "Portable Network Graphics (*.png)|*.png|"
    "Targa Bitmap (*.tga;*.targa;*.vda;*.icb;*.vst;*.pix)|*.tga;*.targa;*.vda;*.icb;*.vst;*.pix|"
    "Portable Pixmap, GrayMap, BitMap (*.pxm;*.ppm;*.pgm;*.pbm)|*.pxm;*.ppm;*.pgm;*.pbm|"
    "Wireless Bitmap (*.wbmp)|*.wbmp|"
    "JPEG2000 (*.jp2)|*.jp2|"
    "JPEG2000 Code Stream (*.j2k;*.jpc;*.j2c)|*.j2k;*.jpc;*.j2c|"
    "PostScript Level 2 (*.ps;*.eps)|*.ps;*.eps|"
    "Adobe PDF (*.pdf)|*.pdf|"
    "Multipage PCX (*.dcx)|*.dcx|"
    "Photoshop PSD (*.psd)|*.psd";

namespace {

// Keeps empty parts: "a||b" gives {"a", "", "b"}, and a string without the separator gives one
// part, itself.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = s.find(sep, start);
        parts.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The extension with its dot, as the dialog sees it: from the last "." of the file name part.
std::string DottedExtension(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t dot = fileName.find_last_of('.');
    // A dot before the last slash belongs to a folder: "dir.v2/file" has no extension, while
    // "a.b/c.d" gives ".d".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return fileName.substr(dot);
}

}  // namespace

const std::vector<SaveFilterEntry>& SaveDialogFilters() {
    static const std::vector<SaveFilterEntry> entries = [] {
        std::vector<SaveFilterEntry> out;
        const auto parts = Split(kSaveDialogFilter, '|');
        // Takes the parts two at a time, description then patterns, and drops an unpaired last
        // part. Each extension is the text after the pattern's first dot, so "*.jpeg" gives
        // "jpeg".
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
            SaveFilterEntry e{parts[i], parts[i + 1], {}};
            for (const std::string& p : Split(e.Patterns, ';')) e.Extensions.push_back(p.substr(p.find('.') + 1));
            out.push_back(std::move(e));
        }
        return out;
    }();
    return entries;
}

int PreselectedFilterIndex(const std::string& heldFileName) {
    const auto& entries = SaveDialogFilters();
    // Searches the lowered description and patterns for the text and returns the first hit,
    // 1-based, or 0. For example, ".tif" lands on entry 1 and ".bmp" on entry 5.
    auto entryContaining = [&](const std::string& text) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (Lower(entries[i].Description + "|" + entries[i].Patterns).find(text) != std::string::npos)
                return int(i) + 1;
        return 0;
    };
    int index = 1;
    if (!heldFileName.empty()) {
        const std::string ext = Lower(DottedExtension(heldFileName));
        // A name without an extension, or one that no entry contains, falls back to entry 1:
        // "notes" gives 1 and "scan.bmp" gives 5.
        index = ext.empty() ? 0 : entryContaining(ext);
        if (index == 0) index = 1;
    }
    // Overrides the search above: on first use, or when the type lookup reports the held name as
    // PNG, the PNG entry (index 7) is chosen.
    if (heldFileName.empty() || FileTypeFromExtension(heldFileName) == iftPNG) index = entryContaining(".png");
    return index == 0 ? 1 : index;
}

std::string AppendDefaultExtension(const std::string& fileName, int filterIndex) {
    if (!DottedExtension(fileName).empty()) return fileName;
    const auto& entries = SaveDialogFilters();
    if (filterIndex < 1 || filterIndex > int(entries.size())) return fileName;
    const std::string& patterns = entries[filterIndex - 1].Patterns;
    const std::size_t dot = patterns.find('.');
    const std::size_t semi = patterns.find(';');
    // Appends the text from the patterns' first dot up to the first semicolon. "photo" with index
    // 3 reads "*.jpg;*.jpeg;..." and becomes "photo.jpg"; index 7, "*.png", has no semicolon and
    // gives "photo.png".
    return fileName + patterns.substr(dot, semi == std::string::npos ? std::string::npos : semi - dot);
}

std::string FolderPart(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace vellumor
