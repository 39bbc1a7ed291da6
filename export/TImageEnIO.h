#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "export/TIOParams.h"
#include "imaging/TImageEnView.h"

namespace vellumor {

// The picture I/O object attached to a document: reads a file into the document's current
// bitmap and writes it (or, for PSD, the whole layered document).
class TImageEnIO : public TIEViewAttachment {
public:
    explicit TImageEnIO(TImageEnView& document);

    TIOParams Params;
    // Percent while reading, and 100 when the work finishes.
    std::function<void(int percent)> OnProgress;

    // Type by extension, then by content when allowed and the first attempt failed. False when no
    // reader filled the picture; the document is unchanged then.
    bool LoadImageFile(const std::string& fileName, bool detectByContent = true);
    // Reads from memory (type by content; the name only guides the first attempt).
    bool LoadImageBuffer(const void* data, std::size_t size, const std::string& nameHint = {});
    // ioType 0: writer chosen by extension. Throws EPictureIOError when the file cannot be
    // written; an existing file of that name is replaced only when the write succeeded.
    void SaveImageFile(const std::string& fileName, int ioType = 0);

    TImageEnView& Document() { return document_; }

private:
    bool LoadFromMemory(std::span<const std::uint8_t> data, const std::string& fileName, bool detectByContent);

    TImageEnView& document_;
};

// The document's I/O object, created on first use (the view owns it).
TImageEnIO& PictureIO(TImageEnView& document);

// Loads the file into the document's current picture; never throws, false on any failure.
bool ReadPictureFile(TImageEnView& document, const std::string& fileName);

}  // namespace vellumor
