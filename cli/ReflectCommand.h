#pragma once
// The command line of vellumor-reflect:
//   vellumor-reflect [options] INPUT OUTPUT
//   vellumor-reflect [options] --output-dir DIR [--format EXT] INPUT...
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/Errors.h"
#include "reflection/Reflection.h"

namespace vellumor {

// Arguments that cannot be run: unknown options, values out of range, a missing settings file.
class EUsageError : public EVellumorError {
public:
    using EVellumorError::EVellumorError;
};

struct ReflectJob {
    std::string input;
    std::string output;
};

struct ReflectCommand {
    ReflectionParams params;
    std::vector<ReflectJob> jobs;
    std::string outputDir;  // created when missing; empty for INPUT OUTPUT
    int threads = 1;        // files worked on at the same time
};

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFileFailed = 1;
inline constexpr int kExitUsage = 2;

// Reads the arguments (without the program name). Returns nothing when --help was asked for (the
// help is then written to `out`); throws EUsageError for arguments that cannot be run.
std::optional<ReflectCommand> ParseReflectCommand(const std::vector<std::string>& args, std::ostream& out);

// Parses and runs; returns the exit status. `terminal`: `err` is a terminal, so several files show
// a progress line.
int RunReflectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool terminal);

}  // namespace vellumor
