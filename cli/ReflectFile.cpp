#include "cli/ReflectFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "export/SavePipeline.h"
#include "export/TImageEnIO.h"
#include "imaging/Errors.h"

namespace vellumor {

namespace {

// The picture reader only says yes or no; say why when the reason is the file itself.
[[noreturn]] void ThrowUnreadable(const std::string& input) {
    std::error_code ec;
    const auto status = std::filesystem::status(input, ec);
    if (!std::filesystem::exists(status)) throw EVellumorError("No such file");
    if (std::filesystem::is_directory(status)) throw EVellumorError("Is a folder, not a picture");
    std::ifstream probe(input, std::ios::binary);
    if (!probe) throw EVellumorError(std::string("Cannot open: ") + std::strerror(errno));
    throw EVellumorError("Not a picture this program can read, or the file is damaged");
}

}  // namespace

void ReflectFile(const std::string& input, const std::string& output, const ReflectionParams& params) {
    TImageEnView source;
    if (!ReadPictureFile(source, input)) ThrowUnreadable(input);

    // The display document as opening a picture leaves it: a cleared layer 0 and the locked
    // reflection layer above it.
    TImageEnView display;
    display.BlankImage();
    const int reflectionLayer = display.AddLayer();
    display.LayerAt(reflectionLayer).Locked = true;
    ReflectionParams p = params;
    p.ReflectionLayer = reflectionLayer;
    BuildReflection(display, source, p);

    SaveReflectionPicture(display, source.CurrentBitmap(), p, output, TIOParams{});
}

}  // namespace vellumor
