#include "render/render_program.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace kit::render
{
namespace
{

namespace fs = std::filesystem;

class RenderRoundTrip : public testing::Test
{
protected:
  void SetUp() override { folder = test::FreshTestFolder("ombrix-render"); }
  void TearDown() override { fs::remove_all(folder); }
  [[nodiscard]] std::string Path(const std::string& name) const { return (folder / name).string(); }
  [[nodiscard]] std::string Plugin() const { return std::string(" --plugin ") + OMBRIX_CLAP_PATH + " "; }

  // A float WAV of channels channels: a sine sweep well inside full scale, plus one
  // over-full-scale burst so that the clipper has work.
  void WriteInput(const std::string& path, int channels, int rate, int frames)
  {
    SF_INFO info {};
    info.channels = channels;
    info.samplerate = rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> samples;
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c)
        samples.push_back(float((i > 1000 && i < 1100 ? 1.3 : 0.6) * std::sin(0.0005 * i * i / frames * 200 + c)));
    ASSERT_EQ(sf_writef_float(file, samples.data(), frames), frames);
    sf_close(file);
  }

  // A mono float WAV of one second of a 1 kHz sine at -50 dBFS.
  void WriteQuietTone(const std::string& path, int rate)
  {
    SF_INFO info {};
    info.channels = 1;
    info.samplerate = rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> samples;
    for (int i = 0; i < rate; ++i)
      samples.push_back(float(std::pow(10.0, -50.0 / 20.0) * std::sin(2.0 * M_PI * 1000.0 * i / rate)));
    ASSERT_EQ(sf_writef_float(file, samples.data(), rate), rate);
    sf_close(file);
  }

  fs::path folder;
};

TEST_F(RenderRoundTrip, EveryOutputSampleIsACodeOfTheTargetGridNearTheInput)
{
  WriteInput(Path("in.wav"), 2, 44100, 20000);
  SF_INFO inInfo {};
  SNDFILE* in = sf_open(Path("in.wav").c_str(), SFM_READ, &inInfo);
  ASSERT_NE(in, nullptr);
  std::vector<double> input(std::size_t(inInfo.frames * 2));
  ASSERT_EQ(sf_readf_double(in, input.data(), inInfo.frames), inInfo.frames);
  sf_close(in);

  for (const int bits : { 8, 16, 24, 32 })
  {
    SCOPED_TRACE(bits);
    const std::string out = Path("out" + std::to_string(bits) + ".wav");
    const RunResult run = RunRender("--bits " + std::to_string(bits) + Plugin() + Path("in.wav") + " " + out);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("clamped samples"), std::string::npos);

    SF_INFO info {};
    SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.frames, inInfo.frames);
    EXPECT_EQ(info.samplerate, 44100);
    std::vector<int> codes(std::size_t(info.frames * 2));
    ASSERT_EQ(sf_readf_int(file, codes.data(), info.frames), info.frames);
    sf_close(file);

    // libsndfile hands codes back left-aligned in 32 bits: the low bits must be zero.
    const int unused = 32 - bits;
    const double step = std::ldexp(1.0, -(bits - 1));
    double worst = 0.0;
    for (std::size_t i = 0; i < codes.size(); ++i)
    {
      if (unused > 0)
      {
        ASSERT_EQ(std::uint32_t(codes[i]) & ((1u << unused) - 1), 0u) << "sample " << i;
      }
      const double y = double(codes[i] >> unused) * step;
      worst = std::max(worst, std::abs(y - std::clamp(input[i], -1.0, 1.0)));
    }
    // Shaped dither adds a few steps at most; at 24 and 32 bits the float input is already
    // nearly on the grid.
    EXPECT_LT(worst, 40.0 * step + 1e-9);
  }
}

// The settings reach the plug-in before activation designs its filter: with dither off and
// power 0 even the first block is plain rounding half up of the clipped input to the grid,
// with no shaping left over from the defaults.
TEST_F(RenderRoundTrip, SettingsApplyFromTheFirstFrame)
{
  WriteInput(Path("in.wav"), 2, 48000, 6000);
  SF_INFO inInfo {};
  SNDFILE* in = sf_open(Path("in.wav").c_str(), SFM_READ, &inInfo);
  ASSERT_NE(in, nullptr);
  std::vector<double> input(std::size_t(inInfo.frames * 2));
  ASSERT_EQ(sf_readf_double(in, input.data(), inInfo.frames), inInfo.frames);
  sf_close(in);

  const RunResult run =
      RunRender("--bits 8 --power 0 --dither off --block 256" + Plugin() + Path("in.wav") + " " + Path("out.wav"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  SF_INFO info {};
  SNDFILE* file = sf_open(Path("out.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  std::vector<int> codes(std::size_t(info.frames * 2));
  ASSERT_EQ(sf_readf_int(file, codes.data(), info.frames), info.frames);
  sf_close(file);
  ASSERT_EQ(codes.size(), input.size());
  for (std::size_t i = 0; i < codes.size(); ++i)
  {
    const double rounded = std::floor(std::clamp(input[i], -1.0, 1.0) * 128.0 + 0.5);
    const auto expected = std::int64_t(std::clamp(rounded, -128.0, 127.0));
    ASSERT_EQ(codes[i] >> 24, expected) << "sample " << i;
  }
}

TEST_F(RenderRoundTrip, MonoInputStaysMono)
{
  WriteInput(Path("mono.wav"), 1, 48000, 4800);
  const RunResult run = RunRender("--block 100" + Plugin() + Path("mono.wav") + " " + Path("mono-out.flac"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // 4800 frames are fewer than one spectrum frame: the report says so rather than print empty bands.
  EXPECT_NE(run.output.find("too short to measure"), std::string::npos) << run.output;
  SF_INFO info {};
  SNDFILE* file = sf_open(Path("mono-out.flac").c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  sf_close(file);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.frames, 4800);
}

TEST_F(RenderRoundTrip, FailuresSayWhyOnOneLineAndLeaveNoOutput)
{
  WriteInput(Path("three.wav"), 3, 48000, 100);
  WriteInput(Path("two.wav"), 2, 48000, 100);
  struct Case
  {
    std::string arguments;
    const char* messagePart;
  };
  const Case cases[] = {
    { "--plugin " + Path("absent.clap") + " --demo " + Path("out.wav"), "cannot load" },
    { Plugin() + Path("three.wav") + " " + Path("out.wav"), "3 channels" },
    { Plugin() + Path("absent.wav") + " " + Path("out.wav"), "cannot read" },
    { Plugin() + Path("two.wav") + " " + Path("no/such/folder/out.wav"), "cannot write" },
    { "--bits 99" + Plugin() + "--demo " + Path("out.wav"), "--bits must be" },
    { "--bits 32" + Plugin() + "--demo " + Path("out.flac"), "FLAC holds at most 24 bits" },
    { Plugin() + Path("two.wav") + " " + Path("out.ogg"), "cannot tell the format" },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.arguments);
    const RunResult run = RunRender(c.arguments);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.output.rfind("ombrix-render: ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find(c.messagePart), std::string::npos) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    // Only the two inputs remain: no output, no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
  }
}

// The ITU-R 468 line against plain TPDF, for a quiet tone, where the dither keeps its full
// level: the classic curve at power 12 makes the noise quieter to the ear at 48 kHz and
// shapes nothing at 192 kHz, where the report says so and names the other curve; the other
// curve, chosen by --curve 468, shapes there, and gets no such note.
TEST_F(RenderRoundTrip, TheReportWeighsTheNoiseAndSaysWhereClassicShapesNothing)
{
  struct Case
  {
    int rate;
    const char* curve;
    double lowestDb;
    double highestDb;
    bool pointsToTheOtherCurve;
  };
  const Case cases[] = {
    { 48000, "classic", -20.0, -3.0, false },
    { 192000, "classic", -0.5, 0.5, true },
    { 192000, "468", -100.0, -30.0, false },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, curve " + c.curve);
    const std::string input = Path("in" + std::to_string(c.rate) + ".wav");
    WriteQuietTone(input, c.rate);
    const RunResult run = RunRender(std::string("--power 12 --seed 3 --curve ") + c.curve + Plugin() + input + " " +
                                    Path(std::string("out-") + c.curve + std::to_string(c.rate) + ".wav"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::size_t line = run.output.find("  ITU-R 468 noise   ");
    ASSERT_NE(line, std::string::npos) << run.output;
    double db = 0.0;
    ASSERT_EQ(std::sscanf(run.output.c_str() + line, "  ITU-R 468 noise   %lf dB re plain TPDF", &db), 1) << run.output;
    EXPECT_GE(db, c.lowestDb);
    EXPECT_LE(db, c.highestDb);
    const bool pointed = run.output.find("the classic curve shapes nothing above 96 kHz: --curve 468 shapes at this "
                                         "rate") != std::string::npos;
    EXPECT_EQ(pointed, c.pointsToTheOtherCurve) << run.output;
  }
}

TEST_F(RenderRoundTrip, TheDemoRendersWithItsReport)
{
  const RunResult run = RunRender(Plugin() + "--demo " + Path("demo.wav"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const char* part :
       { "frames            480000", "channels          2", "sample rate       48000 Hz", "real time", "added noise",
         "LSB RMS", "noise by octave", "ITU-R 468 noise", "dB re plain TPDF", "curve classic" })
    EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;
  EXPECT_TRUE(fs::exists(Path("demo.wav")));
}

// The octave bands reach up to the Nyquist frequency: a band it cuts is shown for the part below
// it, labelled so, and a band wholly above it is not shown.
TEST_F(RenderRoundTrip, TheReportShowsABandCutByNyquistAsPartial)
{
  struct Case
  {
    int rate;
    std::string last; // how the last band of the line begins
    std::string absent;
  };
  const Case cases[] = {
    { 44100, " 16k (partial, to 22.05 kHz) -", " 16k -" },
    { 48000, " 16k -", "partial" },
    { 32000, " 16k (partial, to 16 kHz) -", " 16k -" },
    { 22050, " 8k (partial, to 11.025 kHz) -", " 16k" },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.rate);
    WriteInput(Path("in.wav"), 1, c.rate, 3 * c.rate);
    const RunResult run = RunRender("--seed 3" + Plugin() + Path("in.wav") + " " + Path("out.wav"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::size_t line = run.output.find("  noise by octave");
    ASSERT_NE(line, std::string::npos) << run.output;
    const std::string bands = run.output.substr(line, run.output.find('\n', line) - line);
    const std::size_t last = bands.find(c.last);
    ASSERT_NE(last, std::string::npos) << bands;
    // The last band: its value, then the unit.
    const std::string tail = bands.substr(last + c.last.size());
    EXPECT_EQ(tail.find(' '), tail.rfind(' ')) << bands;
    EXPECT_TRUE(tail.ends_with(" dBFS")) << bands;
    EXPECT_EQ(bands.find(c.absent), std::string::npos) << bands;
  }
}

// A report that cannot reach stdout is a failure: the output is in place, and the line says
// both.
TEST_F(RenderRoundTrip, AReportThatCannotBeWrittenIsAFailure)
{
  WriteInput(Path("in.wav"), 2, 48000, 9600);
  const std::string command = std::string(OMBRIX_RENDER_PATH) + Plugin() + Path("in.wav") + " " + Path("out.wav") +
                              " >/dev/full 2>" + Path("said.txt");
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string said;
  if (FILE* file = std::fopen(Path("said.txt").c_str(), "r"))
  {
    std::array<char, 512> line {};
    while (std::fgets(line.data(), int(line.size()), file)) said += line.data();
    std::fclose(file);
  }
  // After the input's warnings, which go to stderr as ever.
  EXPECT_TRUE(said.ends_with("\nombrix-render: cannot write the report to standard output: No space left on device (" +
                             Path("out.wav") + " was written)\n"))
      << said;
  EXPECT_TRUE(fs::exists(Path("out.wav")));
}

} // namespace
} // namespace kit::render
