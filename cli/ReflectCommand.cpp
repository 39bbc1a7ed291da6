/*
 * Turns the vellumor-reflect arguments into a ReflectCommand and runs it. ParseReflectCommand
 * starts from the designed defaults or a settings file, lets only the options actually typed
 * override them, converts the result to ReflectionParams and builds one job per input.
 * RunReflectCommand refuses jobs that would overwrite an input or share an output, splits the
 * cores between files and the row loops, and hands the jobs to RunFilesInParallel. Its done
 * callback counts failures and draws the progress line. Bad arguments end with status 2 and any
 * failed file with status 1.
 */
#include "cli/ReflectCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "cli/ParallelFiles.h"
#include "cli/ReflectFile.h"
#include "cli/SettingsDefaults.h"
#include "export/CodecRegistry.h"
#include "imaging/ParallelRows.h"

namespace vellumor {

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string s) {
    // Going through unsigned char keeps bytes above 127 valid input for std::tolower.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// -1 marks a character that is not a hexadecimal digit; ParseBackground refuses on it.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only '#' followed by six hex digits in either letter case is accepted. "#ff8000" gives 255, 128
// and 0, passed to MakeColor in that order.
TColor ParseBackground(const std::string& text) {
    if (text.size() != 7 || text[0] != '#')
        throw EUsageError("--background: expected a colour as #RRGGBB, got \"" + text + "\"");
    int bytes[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = HexDigit(text[1 + 2 * i]), lo = HexDigit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) throw EUsageError("--background: expected a colour as #RRGGBB, got \"" + text + "\"");
        bytes[i] = hi * 16 + lo;
    }
    return MakeColor(std::uint8_t(bytes[0]), std::uint8_t(bytes[1]), std::uint8_t(bytes[2]));
}

// Output names for a batch: DIR/<input's name without extension>.<format>.
std::string BatchOutputName(const std::string& dir, const std::string& input, const std::string& format) {
    // stem drops only the last extension: DIR "out", input "a/photo.tar.jpg" and format "png" give
    // "out/photo.tar.png". Inputs with the same name in different folders get the same output,
    // which RunReflectCommand refuses.
    return (fs::path(dir) / fs::path(input).stem()).string() + "." + format;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // equivalent only succeeds when both paths exist. For an output not written yet it fails, and
    // the weakly canonical forms are compared instead; an error while canonicalising counts as
    // different files.
    if (fs::equivalent(a, b, ec)) return true;
    const fs::path ca = fs::weakly_canonical(a, ec);
    if (ec) return false;
    const fs::path cb = fs::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

}  // namespace

std::optional<ReflectCommand> ParseReflectCommand(const std::vector<std::string>& args, std::ostream& out) {
    CLI::App app{
        "Makes a reflection picture: the picture with a faded, mirrored copy beside it.\n"
        "  vellumor-reflect [options] INPUT OUTPUT\n"
        "  vellumor-reflect [options] --output-dir DIR [--format EXT] INPUT...",
        "vellumor-reflect"};
    app.footer(
        "The output type follows OUTPUT's extension (or --format). Exit status: 0 all files written,\n"
        "1 some file failed (each is reported with its reason), 2 the arguments cannot be run.");

    std::string side, color, background, settingsFile, outputDir, format;
    int gap = 0, size = 100, begin = 0, end = 100, amplitude = 10, waveLength = 30, phase = 0;
    bool wave = false, removeAlpha = false;
    // hardware_concurrency may report 0, hence the floor of 1.
    int jobs = std::max(1, int(std::thread::hardware_concurrency()));
    std::vector<std::string> positionals;

    app.add_option("--side", side, "Side of the reflection: left, top, right or bottom (default bottom)")
        ->check(CLI::IsMember({"left", "top", "right", "bottom"}, CLI::ignore_case));
    app.add_option("--gap", gap, "Gap between picture and reflection in pixels, -500 to 500; negative overlaps")
        ->check(CLI::Range(-500, 500));
    app.add_option("--size", size, "Visible part of the reflection in percent, 0 to 100 (default 100)")
        ->check(CLI::Range(0, 100));
    app.add_option("--begin-transparency", begin, "Transparency next to the picture in percent (default 0)")
        ->check(CLI::Range(0, 100));
    app.add_option("--end-transparency", end, "Transparency at the far end in percent (default 100)")
        ->check(CLI::Range(0, 100));
    app.add_option("--color", color, "colorful, gray or bw (default colorful)")
        ->check(CLI::IsMember({"colorful", "gray", "bw"}, CLI::ignore_case));
    app.add_flag("--wave,!--no-wave", wave, "Ripple the reflection with a sine wave");
    app.add_option("--amplitude", amplitude, "Wave amplitude, 0 to 100 (default 10)")->check(CLI::Range(0, 100));
    app.add_option("--wavelength", waveLength, "Wave length, 0 to 100 (default 30)")->check(CLI::Range(0, 100));
    app.add_option("--phase", phase, "Wave phase in degrees, 0 to 359 (default 0)")->check(CLI::Range(0, 359));
    app.add_flag("--remove-alpha,!--keep-alpha", removeAlpha,
                 "Blend the transparency onto the background colour instead of keeping an alpha channel");
    app.add_option("--background", background, "Background fill colour as #RRGGBB (default #FFFFFF)");
    app.add_option("--settings", settingsFile,
                   "Take the defaults from section OPTIONS of a settings file of the window's format");
    app.add_option("--output-dir", outputDir, "Write each INPUT as DIR/<name>.<format>");
    app.add_option("--format", format, "Output type for --output-dir, by extension (default png)");
    app.add_option("--jobs", jobs, "Files worked on at the same time (default: the number of cores)")
        ->check(CLI::Range(1, 1024));
    app.add_option("files", positionals, "INPUT OUTPUT, or with --output-dir the INPUT files");

    // CLI11's vector overload of parse takes the arguments from the back, so they are handed over
    // reversed.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // Help is not an error: the caller gets no command and exits with status 0.
        out << app.help();
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        throw EUsageError(e.what());
    }

    // Precedence, lowest first: the struct's defaults, the settings file, then each option the
    // user typed. app.count tells typed options apart from the variables' initial values, so the
    // unchanged size of 100 never overrides a settings file's Size.
    ReflectionSettings s;
    if (!settingsFile.empty()) {
        std::error_code ec;
        // A path that is not an existing regular file is a usage error, exit status 2.
        if (!fs::is_regular_file(settingsFile, ec))
            throw EUsageError("--settings: cannot read \"" + settingsFile + "\"");
        s = ReadReflectionSettings(settingsFile);
    }
    auto given = [&](const char* name) { return app.count(name) > 0; };
    if (given("--side")) {
        const std::map<std::string, int> sides = {{"left", rsLeft}, {"top", rsTop}, {"right", rsRight}, {"bottom", rsBottom}};
        // Lowered so that any letter case the check let through finds its map entry.
        s.Side = sides.at(Lower(side));
    }
    if (given("--gap")) s.Space = gap;
    if (given("--size")) s.SizePercent = size;
    if (given("--begin-transparency")) s.BeginTransparency = begin;
    if (given("--end-transparency")) s.EndTransparency = end;
    if (given("--color")) {
        const std::string c = Lower(color);
        s.ColorMode = c == "gray" ? cmGray : (c == "bw" ? cmBlackWhite : cmColorful);
    }
    // Both spellings write the one variable, so the flag's value decides only when one of them was
    // typed.
    if (given("--wave") || given("--no-wave")) s.Wave = wave;
    if (given("--amplitude")) s.Amplitude = amplitude;
    if (given("--wavelength")) s.WaveLength = waveLength;
    if (given("--phase")) s.Phase = phase;
    if (given("--remove-alpha") || given("--keep-alpha")) s.RemoveAlpha = removeAlpha;
    if (given("--background")) s.BackgroundColor = ParseBackground(background);

    ReflectCommand command;
    command.params = ToReflectionParams(s);
    command.threads = jobs;

    if (outputDir.empty()) {
        // --format without --output-dir is refused rather than ignored.
        if (given("--format")) throw EUsageError("--format needs --output-dir; otherwise OUTPUT's extension decides");
        if (positionals.size() != 2)
            throw EUsageError("expected INPUT and OUTPUT (or --output-dir DIR and one or more INPUT files)");
        command.jobs.push_back({positionals[0], positionals[1]});
    } else {
        if (positionals.empty()) throw EUsageError("--output-dir: no INPUT files given");
        command.outputDir = outputDir;
        // A leading dot is allowed, so ".JPG" becomes "jpg". The type must have a registered
        // writer; this is checked before any file is touched.
        std::string ext = Lower(given("--format") ? format : "png");
        if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
        if (ext.empty() || !CodecForWriteExtension(ext))
            throw EUsageError("--format: no writer for \"" + format + "\"");
        for (const std::string& input : positionals)
            command.jobs.push_back({input, BatchOutputName(outputDir, input, ext)});
    }
    return command;
}

int RunReflectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool terminal) {
    std::optional<ReflectCommand> parsed;
    try {
        parsed = ParseReflectCommand(args, out);
    } catch (const EUsageError& e) {
        err << "vellumor-reflect: " << e.what() << "\nRun vellumor-reflect --help for the options.\n";
        return kExitUsage;
    }
    if (!parsed) return kExitOk;
    ReflectCommand& command = *parsed;
    const int count = int(command.jobs.size());

    // Refuse, per file, what would lose data: writing over the input, or two inputs landing on
    // the same output name in one batch.
    std::vector<std::string> refused(command.jobs.size());
    std::map<std::string, int> firstWithOutput;
    for (int i = 0; i < count; ++i) {
        const ReflectJob& job = command.jobs[std::size_t(i)];
        if (SameFile(job.input, job.output)) {
            refused[std::size_t(i)] = "The output would replace the input";
            // A job refused for writing over its own input claims no output name.
            continue;
        }
        std::error_code ec;
        std::string key = fs::weakly_canonical(job.output, ec).string();
        if (ec) key = job.output;
        auto [it, inserted] = firstWithOutput.emplace(key, i);
        if (!inserted)
            refused[std::size_t(i)] = "Same output name as " + command.jobs[std::size_t(it->second)].input;
    }
    if (!command.outputDir.empty()) {
        std::error_code ec;
        // The folder is made before any file runs; if it cannot be made the whole run stops with
        // status 2.
        fs::create_directories(command.outputDir, ec);
        if (ec || !fs::is_directory(command.outputDir)) {
            err << "vellumor-reflect: --output-dir: cannot create \"" << command.outputDir << "\"\n";
            return kExitUsage;
        }
    }

    // Files in parallel share the cores with the row loops inside each file.
    const int threads = std::min(command.threads, count);
    const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    // Example: 8 cores, --jobs 4 and 10 files give 4 file threads, each with 8 / 4 = 2 row
    // threads. A single file leaves the row setting untouched.
    if (threads > 1) SetRowThreads(std::max(1, cores / threads));

    const bool progress = terminal && count > 1;
    int finished = 0, failed = 0;
    RunFilesInParallel(
        count, threads,
        [&](int i) {
            const ReflectJob& job = command.jobs[std::size_t(i)];
            // Refused jobs throw inside work, so they are reported and counted like any other
            // failure.
            if (!refused[std::size_t(i)].empty()) throw EVellumorError(refused[std::size_t(i)]);
            ReflectFile(job.input, job.output, command.params);
        },
        [&](int i, const std::string* error) {
            // This callback runs under RunFilesInParallel's lock, so the counters and the writes
            // to err need no further locking.
            ++finished;
            // "\r\033[K" moves to the start of the line and clears it, so an error message
            // replaces the progress line and the progress is drawn again below it.
            if (progress) err << "\r\033[K";
            if (error) {
                ++failed;
                err << "vellumor-reflect: " << command.jobs[std::size_t(i)].input << ": " << *error << "\n";
            }
            if (progress) {
                err << "[" << finished << "/" << count << "] " << command.jobs[std::size_t(i)].input;
                err.flush();
            }
        });
    // The row split is undone only when it was made above.
    if (threads > 1) SetRowThreads(0);
    if (progress) err << "\r\033[K";
    if (failed > 0) {
        // The totals line is written only for several files; a single file's error is already
        // reported above.
        if (count > 1) err << "vellumor-reflect: " << failed << " of " << count << " files failed\n";
        return kExitFileFailed;
    }
    if (progress) err << count << " files written\n";
    return kExitOk;
}

}  // namespace vellumor
