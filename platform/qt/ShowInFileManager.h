#pragma once
// Shows a file selected in the desktop's file manager.
#include <functional>

#include <QString>
#include <QStringList>

namespace vellumor {

// Asks the file manager over D-Bus (org.freedesktop.FileManager1.ShowItems) to show the file
// selected, without waiting for its answer; when no file manager takes the call, opens the file's
// folder instead. No command line is ever built from the name. Returns whether a request was made.
bool ShowInFileManager(const QString& fileName);

// Replaces the D-Bus call (tests); it receives the file URIs and returns whether it was accepted.
// An empty function restores the real call.
using TShowItemsCall = std::function<bool(const QStringList& uris)>;
void SetShowItemsCall(TShowItemsCall call);

}  // namespace vellumor
