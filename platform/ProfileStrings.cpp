#include "platform/ProfileStrings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string_view>

namespace vellumor {

namespace {

// One physical line of the file. `text` is the line without its terminator; `eol` is the
// terminator exactly as it was ("\r\n", "\n", "\r" or empty for a last line without one), so a
// rewrite gives back every untouched line byte for byte.
struct Line {
    std::string text;
    std::string eol;
};

struct ProfileFile {
    std::string bom;  // a UTF-8 byte-order mark in front of the first line, kept as it was
    std::vector<Line> lines;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// ASCII-only folding: the names we compare are ASCII, and bytes above 127 (UTF-8 or Windows-1252)
// must compare as themselves whatever the encoding of the file.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// The name inside "[name]" (blanks around it ignored), or nothing when the line opens no section.
std::optional<std::string_view> SectionName(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    std::size_t close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

bool IsComment(std::string_view line) {
    std::string_view t = Trim(line);
    return !t.empty() && t.front() == ';';
}

// The key of a "key=value" line, or nothing for blank lines, comments and lines without "=".
std::optional<std::string_view> KeyOf(std::string_view line) {
    if (IsComment(line)) return std::nullopt;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(0, eq));
}

std::string_view ValueOf(std::string_view line) {
    std::size_t eq = line.find('=');
    std::string_view v = Trim(line.substr(eq + 1));
    // Matching quotes around a value are not part of it, as with the system functions.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// Reads the whole file. Nothing when it is missing, not a regular file or unreadable; the caller
// tells a missing file (reads as empty) from an unreadable one.
std::optional<std::string> ReadBytes(const std::string& fileName) {
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        bytes.emplace();
        char buffer[16384];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                bytes.reset();
                break;
            }
            if (n == 0) break;
            bytes->append(buffer, std::size_t(n));
        }
    }
    ::close(fd);
    return bytes;
}

std::optional<ProfileFile> Load(const std::string& fileName) {
    auto read = ReadBytes(fileName);
    if (!read) return std::nullopt;
    const std::string& bytes = *read;

    ProfileFile file;
    std::size_t pos = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        file.bom = bytes.substr(0, 3);
        pos = 3;
    }
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        Line line;
        if (end == std::string::npos) {
            line.text = bytes.substr(pos);
            pos = bytes.size();
        } else {
            line.text = bytes.substr(pos, end - pos);
            std::size_t eolLen = (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1;
            line.eol = bytes.substr(end, eolLen);
            pos = end + eolLen;
        }
        file.lines.push_back(std::move(line));
    }
    return file;
}

// [begin, end) of the first section of that name: begin is the line after its header, end the
// next header or the end of the file. Nothing when the section is absent.
std::optional<std::pair<std::size_t, std::size_t>> FindSection(const ProfileFile& file, std::string_view section) {
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        auto name = SectionName(file.lines[i].text);
        if (!name || !NamesEqual(*name, section)) continue;
        std::size_t end = i + 1;
        while (end < file.lines.size() && !SectionName(file.lines[end].text)) ++end;
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

// The terminator new lines get: the one the file already uses, "\n" for a new file.
std::string NewLineFor(const ProfileFile& file) {
    for (const Line& line : file.lines)
        if (!line.eol.empty()) return line.eol;
    return "\n";
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// Replaces the file by `bytes` so that a reader sees either the old or the new file, never a
// half-written one: a temporary file in the same folder, flushed, then renamed over the target.
bool ReplaceAtomically(const std::string& fileName, const std::string& bytes) {
    std::string folder;
    std::string base = fileName;
    if (std::size_t slash = fileName.rfind('/'); slash != std::string::npos) {
        folder = fileName.substr(0, slash + 1);
        base = fileName.substr(slash + 1);
    }
    std::string tmpl = folder + "." + base + ".XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;

    // Keep the permissions of the file being replaced; a new file gets the usual 0666 & ~umask.
    struct stat st {};
    mode_t mode;
    if (::stat(fileName.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tmpl.c_str(), fileName.c_str()) == 0) return true;
    ::unlink(tmpl.c_str());
    return false;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName) {
    auto file = Load(fileName);
    if (!file) return defaultValue;
    auto range = FindSection(*file, section);
    if (!range) return defaultValue;
    for (std::size_t i = range->first; i < range->second; ++i) {
        const std::string& text = file->lines[i].text;
        auto k = KeyOf(text);
        if (k && NamesEqual(*k, key)) return std::string(ValueOf(text));
    }
    return defaultValue;
}

std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(const std::string& section,
                                                                          const std::string& fileName) {
    std::vector<std::pair<std::string, std::string>> entries;
    auto file = Load(fileName);
    if (!file) return entries;
    auto range = FindSection(*file, section);
    if (!range) return entries;
    for (std::size_t i = range->first; i < range->second; ++i) {
        const std::string& text = file->lines[i].text;
        if (auto k = KeyOf(text)) entries.emplace_back(std::string(*k), std::string(ValueOf(text)));
    }
    return entries;
}

bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& fileName) {
    // Names or values that would break the line structure would let a value plant other keys or
    // sections in the file; they are refused instead of written.
    if (Trim(section).empty() || section.find(']') != std::string::npos || HasLineBreak(section)) return false;
    if (Trim(key).empty() || key.find('=') != std::string::npos || HasLineBreak(key) || Trim(key).front() == '[' ||
        Trim(key).front() == ';')
        return false;
    if (HasLineBreak(value)) return false;

    ProfileFile file;
    if (auto loaded = Load(fileName)) {
        file = std::move(*loaded);
    } else if (::access(fileName.c_str(), F_OK) == 0) {
        return false;  // exists but cannot be read: never replace what we could not keep
    }

    const std::string eol = NewLineFor(file);
    const std::string newText = key + "=" + value;
    auto appendLine = [&](std::size_t at, std::string text) {
        // The line before the insertion point may have lacked a terminator (last line of the file).
        if (at > 0 && file.lines[at - 1].eol.empty()) file.lines[at - 1].eol = eol;
        file.lines.insert(file.lines.begin() + std::ptrdiff_t(at), Line{std::move(text), eol});
    };

    if (auto range = FindSection(file, section)) {
        bool replaced = false;
        std::size_t lastContent = range->first;  // insert after the section's last non-blank line
        for (std::size_t i = range->first; i < range->second; ++i) {
            const std::string& text = file.lines[i].text;
            if (!Trim(text).empty()) lastContent = i + 1;
            auto k = KeyOf(text);
            if (k && NamesEqual(*k, key)) {
                file.lines[i].text = newText;
                replaced = true;
                break;
            }
        }
        if (!replaced) appendLine(lastContent, newText);
    } else {
        appendLine(file.lines.size(), "[" + section + "]");
        appendLine(file.lines.size(), newText);
    }

    std::string bytes = file.bom;
    for (const Line& line : file.lines) bytes += line.text + line.eol;
    return ReplaceAtomically(fileName, bytes);
}

}  // namespace vellumor
