#pragma once
// Profile-string (INI) files with the semantics of the classic Windows functions: section and key
// names compare without case; reading a missing file, section or key gives the default; writing
// a key replaces its line or appends it to its section (creating section and file as needed);
// every other line stays as it was; the whole file is replaced atomically (temporary file, then
// rename). Plain C++, no Qt.
#include <string>
#include <utility>
#include <vector>

namespace vellumor {

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName);
// The entries of a section in file order (key, value); empty when the file or section is missing.
std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(const std::string& section,
                                                                          const std::string& fileName);
// Returns false when the file cannot be written (nothing is lost: the old file stays as it was).
bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& fileName);

}  // namespace vellumor
