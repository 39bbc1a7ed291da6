#pragma once
// The folder of the running executable, always ending in a path delimiter. The settings file,
// the language files and the guide page are found relative to it. Header-only, so the settings
// and language code can use it without linking the window library.
#include <QCoreApplication>
#include <QString>

namespace vellumor {

namespace detail {
inline QString& AppFolderStorage() {
    static QString folder;
    return folder;
}
inline QString& AppFolderOverrideStorage() {
    static QString folder;
    return folder;
}
}  // namespace detail

// Computes the folder once (start-up step 3). An override, when one is set, takes its place so
// that tests can keep their settings files away from the build folder.
inline void ComputeAppFolder() {
    QString folder = detail::AppFolderOverrideStorage();
    if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(u'/')) folder += u'/';
    detail::AppFolderStorage() = folder;
}

inline QString AppFolder() {
    if (detail::AppFolderStorage().isEmpty()) ComputeAppFolder();
    return detail::AppFolderStorage();
}

// For tests: the folder AppFolder reports from the next ComputeAppFolder on (empty clears it).
inline void OverrideAppFolder(const QString& folder) {
    detail::AppFolderOverrideStorage() = folder;
    ComputeAppFolder();
}

}  // namespace vellumor
