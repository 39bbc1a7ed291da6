/*
 * Implements the picture I/O object attached to a document. Loading reads the whole file into
 * memory, tries the codec chosen by extension and then, if allowed, the one chosen by content.
 * Saving picks a writer by explicit type, extension, last recorded type or JPEG, encodes into a
 * byte buffer, and only then replaces the file through a temporary file and a rename.
 * Params.FileType records the IOType of the last successful read or write, and SaveImageFile falls
 * back on it. PictureIO creates the object on first use and hands it to the view; ReadPictureFile
 * sets preview-preferring raw options and turns any exception into false.
 */
#include "export/TImageEnIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <span>
#include <vector>

#include "export/CodecRegistry.h"
#include "export/FileTypes.h"

namespace vellumor {
namespace {

// ok is reported separately because an empty regular file yields an empty vector that is still a
// successful read.
std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName, bool& ok) {
    std::vector<std::uint8_t> data;
    ok = false;
    // Only regular files: a folder or a device opens fine but has no size to speak of.
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return data;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return data;
    try {
        // A size too large to allocate makes resize throw; that is reported as a failed read
        // instead of escaping.
        data.resize(std::size_t(st.st_size));
    } catch (const std::exception&) {
        return {};
    }
    // A short read counts as failure and returns nothing; a zero-length file skips the read
    // entirely.
    if (!data.empty() && !in.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()))) return {};
    ok = true;
    return data;
}

// Only '/' separates folders here: "a.png" gives ".", "/a.png" gives "/", "dir/a.png" gives "dir".
std::string FolderOf(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return fileName.substr(0, slash);
}

std::string BaseOf(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

[[noreturn]] void ThrowSystem(const std::string& what, const std::string& fileName, int err) {
    throw EPictureIOError(what + " \"" + fileName + "\": " + std::strerror(err));
}

// Writes the bytes beside the target and renames over it only once they are all on disk, so a
// failed save never leaves a half-written file where a good one was.
void WriteFileAtomically(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
    const std::string folder = FolderOf(fileName);
    const std::string base = BaseOf(fileName);
    if (base.empty()) throw EPictureIOError("Cannot create file \"" + fileName + "\": no file name");

    // Keep the permissions of a file being replaced; a new one gets the usual 0666 less umask.
    struct stat existing {};
    const bool replacing = ::stat(fileName.c_str(), &existing) == 0;
    if (replacing && S_ISDIR(existing.st_mode))
        throw EPictureIOError("Cannot create file \"" + fileName + "\": it is a folder");

    std::random_device seed;
    std::mt19937 random(seed());
    std::string tempName;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // The temporary file sits in the target's folder so the final rename stays on one file
        // system; O_EXCL below refuses a name that already exists, and only that case (EEXIST)
        // draws a fresh number, up to 100 attempts.
        tempName = folder + "/." + base + "." + std::to_string(random() % 1000000000u) + ".tmp";
        fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) ThrowSystem("Cannot create file", fileName, errno);
    }
    if (fd < 0) ThrowSystem("Cannot create file", fileName, EEXIST);

    // errno is saved first because close and unlink may overwrite it before the message is built.
    auto failAndRemove = [&](const char* what) {
        const int err = errno;
        ::close(fd);
        ::unlink(tempName.c_str());
        ThrowSystem(what, fileName, err);
    };
    // The mask keeps the replaced file's permission bits, including set-id and sticky bits, and
    // drops the file-type bits.
    if (replacing) ::fchmod(fd, existing.st_mode & 07777);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may store fewer bytes than asked, so the loop continues from `done`; an
        // interrupted call is simply retried.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            failAndRemove("Cannot write file");
        }
        done += std::size_t(n);
    }
    // Flushing before the rename ensures the name never points at bytes that are not yet on disk.
    if (::fsync(fd) != 0) failAndRemove("Cannot write file");
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tempName.c_str());
        ThrowSystem("Cannot write file", fileName, err);
    }
    // rename replaces an existing target in one step, so readers see either the old file or the
    // complete new one.
    if (::rename(tempName.c_str(), fileName.c_str()) != 0) {
        const int err = errno;
        ::unlink(tempName.c_str());
        ThrowSystem("Cannot create file", fileName, err);
    }
}

}  // namespace

TImageEnIO::TImageEnIO(TImageEnView& document) : document_(document) {}

// Progress still reaches 100 on failure so a progress display always finishes.
bool TImageEnIO::LoadImageFile(const std::string& fileName, bool detectByContent) {
    bool ok = false;
    const std::vector<std::uint8_t> data = ReadWholeFile(fileName, ok);
    if (!ok) {
        if (OnProgress) OnProgress(100);
        return false;
    }
    return LoadFromMemory(data, fileName, detectByContent);
}

bool TImageEnIO::LoadImageBuffer(const void* data, std::size_t size, const std::string& nameHint) {
    // A null pointer is treated as zero bytes whatever size says.
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(data), data ? size : 0);
    return LoadFromMemory(bytes, nameHint, true);
}

bool TImageEnIO::LoadFromMemory(std::span<const std::uint8_t> data, const std::string& fileName,
                                bool detectByContent) {
    // Each attempt reads into its own bitmap and parameters, so a failed read leaves the document
    // and the recorded file type exactly as they were.
    auto attempt = [&](const TCodec* codec) -> bool {
        if (!codec || !codec->Read) return false;
        TIOParams params = Params;
        TIEBitmap picture;
        TCodecReadContext ctx{params, OnProgress, fileName};
        try {
            codec->Read(data, picture, ctx);
        } catch (const std::exception&) {
            return false;
        }
        // A reader that returns without filling the picture counts as a failure, the same as one
        // that throws.
        if (picture.IsEmpty()) return false;
        params.FileType = codec->IOType;
        if (params.ImageCount < 1) params.ImageCount = 1;
        Params = params;
        document_.CurrentBitmap() = std::move(picture);
        document_.Update();
        document_.Notify(TViewChange::ImageChanged);
        return true;
    };

    const std::string ext = ExtractFileExt(fileName);
    const TCodec* byName = ext.size() > 1 ? CodecForReadExtension(ext.substr(1)) : nullptr;
    bool loaded = attempt(byName);
    if (!loaded && detectByContent) {
        const TCodec* byContent = CodecForContent(data);
        // Skipped when content detection points at the reader that has just failed, so it is not
        // tried twice.
        if (byContent && byContent != byName) loaded = attempt(byContent);
    }
    if (OnProgress) OnProgress(100);
    return loaded;
}

void TImageEnIO::SaveImageFile(const std::string& fileName, int ioType) {
    int type = ioType;
    if (type == ioUnknown) {
        type = SaveIOTypeFromExtension(fileName);
        // Fallback order: extension, then the last recorded type, then JPEG. A name "out" with no
        // extension, saved after reading a PNG, is written as PNG; on an object whose FileType is
        // ioUnknown it becomes JPEG.
        if (type == ioUnknown) type = Params.FileType != ioUnknown ? Params.FileType : ioJPEG;
    }
    if (type == ioIEV || type == ioALL)
        throw EPictureIOError("Vector objects can only be saved from a vector-object view");
    if (type == ioLYR) throw EPictureIOError("Layer documents cannot be saved in this format");
    const TCodec* codec = CodecForIOType(type);
    if (!codec || !codec->Write) throw EPictureIOError("No writer for the file type of \"" + fileName + "\"");

    std::vector<std::uint8_t> bytes;
    // The context carries the document as well as the bitmap, so a writer can reach more than the
    // current picture.
    TCodecWriteContext ctx{Params, &document_, fileName};
    try {
        codec->Write(document_.CurrentBitmap(), ctx, bytes);
    } catch (const EVellumorError&) {
        throw;
    } catch (const std::exception& e) {
        throw EPictureIOError(std::string("Cannot write \"") + fileName + "\": " + e.what());
    }
    WriteFileAtomically(fileName, bytes);
    // Recorded only after the file is in place, so a failed save keeps the previous type.
    Params.FileType = type;
}

TImageEnIO& PictureIO(TImageEnView& document) {
    // Reuses an attachment only when it really is a TImageEnIO.
    if (auto* io = dynamic_cast<TImageEnIO*>(document.PictureIOAttachment())) return *io;
    auto io = std::make_unique<TImageEnIO>(document);
    // The reference is taken before the move because the unique_ptr is empty afterwards.
    TImageEnIO& ref = *io;
    document.SetPictureIOAttachment(std::move(io));
    return ref;
}

bool ReadPictureFile(TImageEnView& document, const std::string& fileName) {
    try {
        TImageEnIO& io = PictureIO(document);
        // These options stay set on the document's I/O object after the call.
        io.Params.RawDecodeFlag = true;
        io.Params.MatchRawToPreview = true;
        io.Params.PreferEmbeddedPreview = true;
        return io.LoadImageFile(fileName, true);
    } catch (...) {
        return false;
    }
}

}  // namespace vellumor
