#pragma once
// One file through the whole pipeline: read the picture, build the reflection document as the
// window does after opening it, save it as Save As does.
#include <string>

#include "reflection/Reflection.h"

namespace vellumor {

// Throws EVellumorError (or a standard exception) with the reason when the file cannot be read,
// built or written; an existing output file is then left as it was.
void ReflectFile(const std::string& input, const std::string& output, const ReflectionParams& params);

}  // namespace vellumor
