/*
 * Drives the reflection command end to end: parsing options and settings into parameters,
 * rejecting unusable arguments with the usage exit code, and running single and batch jobs against
 * real picture files in a per-test temporary folder. Pictures are made and read back through the
 * same picture I/O that the command uses, so most tests check sizes, alpha and pixel values rather
 * than file bytes; file bytes are compared only between serial and parallel runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/ReflectCommand.h"
#include "export/TImageEnIO.h"

namespace vellumor {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder from mkdtemp, which is removed with everything in it afterwards,
// so outputs never leak between tests.
class ReflectCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vellumor-cli-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // A w x h picture, colour by position, written through the picture I/O.
    std::string MakePicture(const std::string& name, int w, int h) {
        TImageEnView doc;
        TIEBitmap& b = doc.CurrentBitmap();
        b.Allocate(w, h, ie24RGB);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Pixel bytes encode position: byte 0 is 10·x, byte 1 (green, as the later checks
                // read it) is 20·y, and byte 2 is fixed at 200, so a reflected row can be traced
                // back to its source row.
                std::uint8_t* p = b.Scanline(y) + 3 * x;
                p[0] = std::uint8_t(10 * x);
                p[1] = std::uint8_t(20 * y);
                p[2] = 200;
            }
        PictureIO(doc).SaveImageFile(Path(name), 0);
        return Path(name);
    }

    // Both streams are emptied first so each check sees only this run's output; terminal tells the
    // command whether stderr is a terminal, which decides whether the progress line is printed.
    int Run(std::vector<std::string> args, bool terminal = false) {
        out_.str("");
        err_.str("");
        return RunReflectCommand(args, out_, err_, terminal);
    }

    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path dir_;
    std::ostringstream out_, err_;
};

// With only an input and an output, the parameters equal the settings defaults: 0% begin and 100%
// end transparency become alpha 255 and 0, and a single job is set up with at least one thread.
TEST_F(ReflectCommandTest, DefaultsAreTheWindowsDesignedValues) {
    std::ostringstream help;
    const auto command = ParseReflectCommand({"in.png", "out.png"}, help);
    ASSERT_TRUE(command);
    const ReflectionParams& p = command->params;
    EXPECT_EQ(p.Side, rsBottom);
    EXPECT_EQ(p.BeginAlpha, 255);
    EXPECT_EQ(p.EndAlpha, 0);
    EXPECT_EQ(p.SizePercent, 100);
    EXPECT_EQ(p.Space, 0);
    EXPECT_EQ(p.Amplitude, 10);
    EXPECT_EQ(p.WaveLength, 30);
    EXPECT_EQ(p.Phase, 0);
    EXPECT_EQ(p.ColorMode, cmColorful);
    EXPECT_EQ(p.BackgroundColor, clWhite);
    EXPECT_FALSE(p.WaveEnabled);
    EXPECT_TRUE(p.KeepAlpha);
    EXPECT_EQ(p.ReflectionLayer, 1);
    ASSERT_EQ(command->jobs.size(), 1u);
    EXPECT_EQ(command->jobs[0].input, "in.png");
    EXPECT_EQ(command->jobs[0].output, "out.png");
    EXPECT_GE(command->threads, 1);
}

TEST_F(ReflectCommandTest, OptionsSetTheParameters) {
    std::ostringstream help;
    const auto command = ParseReflectCommand(
        {"--side", "LEFT", "--gap", "-50", "--size", "40", "--begin-transparency", "30", "--end-transparency", "90",
         "--color", "bw", "--wave", "--amplitude", "7", "--wavelength", "12", "--phase", "359", "--remove-alpha",
         "--background", "#0a14Fe", "--jobs", "3", "a.jpg", "b.gif"},
        help);
    ASSERT_TRUE(command);
    const ReflectionParams& p = command->params;
    EXPECT_EQ(p.Side, rsLeft);
    EXPECT_EQ(p.Space, -50);
    EXPECT_EQ(p.SizePercent, 40);
    // Transparency percentages become alpha near 255 × (100 − percent) / 100, so 30% gives 178 and
    // 90% gives 26; --side is matched without regard to case, and --background takes #RRGGBB hex
    // in either case.
    EXPECT_EQ(p.BeginAlpha, 178);
    EXPECT_EQ(p.EndAlpha, 26);
    EXPECT_EQ(p.ColorMode, cmBlackWhite);
    EXPECT_TRUE(p.WaveEnabled);
    EXPECT_EQ(p.Amplitude, 7);
    EXPECT_EQ(p.WaveLength, 12);
    EXPECT_EQ(p.Phase, 359);
    EXPECT_FALSE(p.KeepAlpha);
    EXPECT_EQ(p.BackgroundColor, MakeColor(0x0a, 0x14, 0xfe));
    EXPECT_EQ(command->threads, 3);
}

TEST_F(ReflectCommandTest, OptionsOverrideTheSettingsFile) {
    const std::string settings = Path("Options.ini");
    // The settings file uses numeric codes: Pos=2 is the top side, Color=1 is gray, and BkColor's
    // low byte is red, so $00FF00 is pure green.
    std::ofstream(settings) << "[OPTIONS]\nPos=2\nDis=15\nSize=70\nWave=1\nRemoveAlpa=1\nBkColor=$00FF00\nColor=1\n";
    std::ostringstream help;
    const auto fromFile = ParseReflectCommand({"--settings", settings, "in.png", "out.png"}, help);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->params.Side, rsTop);
    EXPECT_EQ(fromFile->params.Space, 15);
    EXPECT_EQ(fromFile->params.SizePercent, 70);
    EXPECT_TRUE(fromFile->params.WaveEnabled);
    EXPECT_FALSE(fromFile->params.KeepAlpha);
    EXPECT_EQ(fromFile->params.BackgroundColor, MakeColor(0, 255, 0));
    EXPECT_EQ(fromFile->params.ColorMode, cmGray);

    // Options given together with --settings replace only the values they name; Pos from the file
    // still holds.
    const auto overridden = ParseReflectCommand(
        {"--settings", settings, "--gap", "0", "--no-wave", "--keep-alpha", "--color", "colorful", "in.png", "out.png"},
        help);
    ASSERT_TRUE(overridden);
    EXPECT_EQ(overridden->params.Side, rsTop);
    EXPECT_EQ(overridden->params.Space, 0);
    EXPECT_FALSE(overridden->params.WaveEnabled);
    EXPECT_TRUE(overridden->params.KeepAlpha);
    EXPECT_EQ(overridden->params.ColorMode, cmColorful);
}

// Each case is just outside an accepted range or form and must exit with kExitUsage, naming the
// offending option: out-of-range or non-numeric numbers, unknown words, malformed colours, an
// unreadable settings file, --format without --output-dir or with an unknown format, a wrong count
// of positional arguments (exactly two without --output-dir, at least one with it), and unknown
// options.
TEST_F(ReflectCommandTest, ArgumentsThatCannotRunExitWithTwo) {
    const struct {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {{"--gap", "501", "a.png", "b.png"}, "--gap"},
        {{"--gap", "-501", "a.png", "b.png"}, "--gap"},
        {{"--size", "101", "a.png", "b.png"}, "--size"},
        {{"--begin-transparency", "-1", "a.png", "b.png"}, "--begin-transparency"},
        {{"--end-transparency", "200", "a.png", "b.png"}, "--end-transparency"},
        {{"--amplitude", "101", "a.png", "b.png"}, "--amplitude"},
        {{"--wavelength", "-1", "a.png", "b.png"}, "--wavelength"},
        {{"--phase", "360", "a.png", "b.png"}, "--phase"},
        {{"--jobs", "0", "a.png", "b.png"}, "--jobs"},
        {{"--side", "diagonal", "a.png", "b.png"}, "--side"},
        {{"--color", "sepia", "a.png", "b.png"}, "--color"},
        {{"--gap", "ten", "a.png", "b.png"}, "--gap"},
        {{"--background", "white", "a.png", "b.png"}, "--background"},
        {{"--background", "#12345G", "a.png", "b.png"}, "--background"},
        {{"--settings", "/nonexistent/Options.ini", "a.png", "b.png"}, "--settings"},
        {{"--format", "png", "a.png", "b.png"}, "--format"},
        {{"--output-dir", "x", "--format", "xyz", "a.png"}, "--format"},
        {{"--output-dir", "x"}, "INPUT"},
        {{"a.png"}, "INPUT"},
        {{"a.png", "b.png", "c.png"}, "INPUT"},
        {{"--frobnicate", "a.png", "b.png"}, "frobnicate"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(Run(c.args), kExitUsage) << joined;
        EXPECT_NE(err_.str().find(c.mentions), std::string::npos) << joined << "\n" << err_.str();
    }
}

// --help succeeds on its own without any INPUT, writes usage to stdout, and leaves stderr empty.
TEST_F(ReflectCommandTest, HelpExitsWithZero) {
    EXPECT_EQ(Run({"--help"}), kExitOk);
    EXPECT_NE(out_.str().find("--output-dir"), std::string::npos);
    EXPECT_NE(out_.str().find("--begin-transparency"), std::string::npos);
    EXPECT_EQ(err_.str(), "");
}

TEST_F(ReflectCommandTest, OneFileIsReadBuiltTrimmedAndWritten) {
    const std::string input = MakePicture("in.png", 20, 10);
    const std::string output = Path("out.png");
    // Height traced: 10 picture rows, 2 gap rows, then 50% of 10 = 5 reflection rows gives 17; gap
    // rows 10 and 11 are fully transparent, and row 12 starts the reflection at the begin alpha of
    // 255.
    ASSERT_EQ(Run({"--gap", "2", "--size", "50", input, output}), kExitOk) << err_.str();
    EXPECT_EQ(err_.str(), "");
    TImageEnView back;
    ASSERT_TRUE(ReadPictureFile(back, output));
    const TIEBitmap& b = back.CurrentBitmap();
    ASSERT_EQ(b.Width(), 20);
    ASSERT_EQ(b.Height(), 17);  // picture, gap and half the reflection
    ASSERT_TRUE(b.HasAlphaPlane());
    EXPECT_EQ(b.AlphaPlaneIfAny()->GetPixel8(4, 11), 0);    // gap
    EXPECT_EQ(b.AlphaPlaneIfAny()->GetPixel8(4, 12), 255);  // reflection row next to the picture
    const std::uint8_t* row = b.Scanline(12);
    EXPECT_EQ(row[3 * 4 + 1], 180);  // reflection row 0 is the picture's last row (green 20 * 9)
}

TEST_F(ReflectCommandTest, BatchWithOneBadFileReportsItAndWritesTheOthers) {
    const std::string good1 = MakePicture("one.png", 12, 8);
    const std::string good2 = MakePicture("two.png", 9, 5);
    const std::string bad = Path("broken.png");
    std::ofstream(bad) << "this is not a picture";
    const std::string outDir = Path("out/nested");
    // terminal is true here, so a progress line of the form [n/3] is expected on stderr; --format
    // TGA replaces each output's extension, and the nested output folder is created.
    const int status = Run({"--output-dir", outDir, "--format", "TGA", "--jobs", "2", good1, bad, good2}, true);
    EXPECT_EQ(status, kExitFileFailed);
    const std::string err = err_.str();
    EXPECT_NE(err.find("broken.png: Not a picture"), std::string::npos) << err;
    EXPECT_NE(err.find("1 of 3 files failed"), std::string::npos) << err;
    EXPECT_NE(err.find("/3] "), std::string::npos) << "progress line on a terminal\n" << err;

    // With the default size of 100% and a gap of 0, each output is twice the input height: 8
    // becomes 16 and 5 becomes 10.
    for (const auto& [name, w, h] : {std::tuple{"one.tga", 12, 16}, std::tuple{"two.tga", 9, 10}}) {
        TImageEnView back;
        ASSERT_TRUE(ReadPictureFile(back, (fs::path(outDir) / name).string())) << name;
        EXPECT_EQ(back.CurrentBitmap().Width(), w) << name;
        EXPECT_EQ(back.CurrentBitmap().Height(), h) << name;
    }
    // The failing input leaves no output behind.
    EXPECT_FALSE(fs::exists(fs::path(outDir) / "broken.tga"));
}

// When not on a terminal, a clean batch writes nothing to stderr, and without --format the outputs
// keep the input's name and extension.
TEST_F(ReflectCommandTest, NoProgressLineWhenNotATerminal) {
    const std::string a = MakePicture("a.png", 6, 4);
    const std::string b = MakePicture("b.png", 6, 4);
    EXPECT_EQ(Run({"--output-dir", Path("o"), a, b}), kExitOk);
    EXPECT_EQ(err_.str(), "");
    EXPECT_TRUE(fs::exists(Path("o/a.png")));
    EXPECT_TRUE(fs::exists(Path("o/b.png")));
}

TEST_F(ReflectCommandTest, MissingInputIsReportedWithItsReason) {
    EXPECT_EQ(Run({Path("nothing.png"), Path("out.png")}), kExitFileFailed);
    EXPECT_NE(err_.str().find("nothing.png: No such file"), std::string::npos) << err_.str();
    // A failed read must not create the output.
    EXPECT_FALSE(fs::exists(Path("out.png")));
}

// An explicit output equal to the input is refused, and so is an --output-dir pointing at the
// input's own folder; in both cases the input bytes stay unchanged.
TEST_F(ReflectCommandTest, NeverWritesOverItsInput) {
    const std::string input = MakePicture("same.png", 6, 4);
    const std::string before = Bytes(input);
    EXPECT_EQ(Run({input, input}), kExitFileFailed);
    EXPECT_NE(err_.str().find("replace the input"), std::string::npos) << err_.str();
    EXPECT_EQ(Run({"--output-dir", dir_.string(), input}), kExitFileFailed);
    EXPECT_EQ(Bytes(input), before);
}

TEST_F(ReflectCommandTest, TwoInputsWithTheSameNameDoNotOverwriteEachOther) {
    fs::create_directories(Path("x"));
    fs::create_directories(Path("y"));
    const std::string a = MakePicture("x/pic.png", 6, 4);
    const std::string b = MakePicture("y/pic.png", 8, 4);
    // --jobs 1 fixes the order: the first pic.png is written, the second is refused with a message
    // naming the first input, and the kept width of 6 shows which one won.
    EXPECT_EQ(Run({"--output-dir", Path("o"), "--jobs", "1", a, b}), kExitFileFailed);
    EXPECT_NE(err_.str().find("Same output name as " + a), std::string::npos) << err_.str();
    TImageEnView back;
    ASSERT_TRUE(ReadPictureFile(back, Path("o/pic.png")));
    EXPECT_EQ(back.CurrentBitmap().Width(), 6);
}

// Builds p0.png, p1.png and so on, shared by the writer and the comparison below.
std::string NumberedName(int i) {
    std::ostringstream name;
    name << "p" << i << ".png";
    return name.str();
}

// Four inputs of different widths, with the wave on, are written once with one thread and once
// with four; matching bytes show that the parallel path gives the same output for each file.
TEST_F(ReflectCommandTest, FilesInParallelGiveTheSameBytesAsOneAtATime) {
    std::vector<std::string> inputs;
    for (int i = 0; i < 4; ++i) inputs.push_back(MakePicture(NumberedName(i), 30 + i, 70));
    auto run = [&](const std::string& dir, const char* jobs) {
        std::vector<std::string> args = {"--wave", "--size", "80", "--output-dir", Path(dir), "--jobs", jobs};
        args.insert(args.end(), inputs.begin(), inputs.end());
        return Run(args);
    };
    ASSERT_EQ(run("serial", "1"), kExitOk);
    ASSERT_EQ(run("parallel", "4"), kExitOk);
    for (int i = 0; i < 4; ++i) {
        const std::string name = NumberedName(i);
        EXPECT_EQ(Bytes(Path("serial/" + name)), Bytes(Path("parallel/" + name))) << name;
    }
}

}  // namespace
}  // namespace vellumor
