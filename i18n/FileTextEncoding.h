#pragma once
// Language and settings files come from editors of every age: they are taken as UTF-8 when the
// whole file is valid UTF-8, and otherwise as Windows-1252, the single-byte code page such files
// were traditionally written in. Deciding per file (not per line) keeps one file from mixing both.
#include <string>
#include <string_view>

#include <QString>

namespace vellumor {

enum class TFileTextEncoding { Utf8, Windows1252 };

bool IsValidUtf8(std::string_view bytes);

// A missing or unreadable file reads as UTF-8 (there is nothing to decode anyway).
TFileTextEncoding DetectFileTextEncoding(const std::string& fileName);

QString DecodeFileText(std::string_view bytes, TFileTextEncoding encoding);

// The byte path of a file name as the C++ file functions want it.
std::string LocalFileName(const QString& fileName);

}  // namespace vellumor
