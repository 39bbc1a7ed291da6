#pragma once
// The save dialog's type list and its rules, kept free of Qt so they can be checked directly.
#include <string>
#include <vector>

namespace vellumor {

// The type list exactly as the dialog shows it: "Description|patterns|Description|patterns|...".
extern const char* const kSaveDialogFilter;

struct SaveFilterEntry {
    std::string Description;              // "JPEG Bitmap (*.jpg;*.jpeg;*.jpe;*.jif)"
    std::string Patterns;                 // "*.jpg;*.jpeg;*.jpe;*.jif"
    std::vector<std::string> Extensions;  // {"jpg", "jpeg", "jpe", "jif"}
};

// The sixteen entries, in order; FilterIndex n is entry n - 1.
const std::vector<SaveFilterEntry>& SaveDialogFilters();

// The entry the dialog selects when it opens, 1-based. `heldFileName` is the name from the
// dialog's previous use (empty the first time). The entry whose text first contains that name's
// extension is chosen (entry 1 when none does); with no earlier name, or a PNG one, the PNG entry.
int PreselectedFilterIndex(const std::string& heldFileName);

// The name with the selected entry's first extension appended when it has none.
std::string AppendDefaultExtension(const std::string& fileName, int filterIndex);

// The folder part of a path, up to and including its last "/" (empty when there is none).
std::string FolderPart(const std::string& path);

}  // namespace vellumor
