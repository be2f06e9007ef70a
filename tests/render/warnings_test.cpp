// What ombrix-render warns about on stderr, one line each, while the output it writes is
// correct and the exit status 0: an input shorter than its header promised (WAV, AIFF, FLAC,
// Ogg, a WAV stream), a stream whose header gave a placeholder length, input clipped at full
// scale and output codes clamped at the grid's ends, counted exactly, input samples that are not
// finite, input already on the target grid, and a picture asked for past the end.
#include "render/audio_files.h"
#include "render/render_process.h"
#include "support/test_folder.h"
#include "tests/engine/reference_dither.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace kit::render
{
namespace
{

namespace fs = std::filesystem;

class Warnings : public testing::Test
{
protected:
  void SetUp() override { folder = test::FreshTestFolder("ombrix-warnings"); }
  void TearDown() override { fs::remove_all(folder); }
  [[nodiscard]] std::string Path(const std::string& name) const { return (folder / name).string(); }

  // Runs the renderer in the folder; its exit status, stderr in said.
  int Render(const std::vector<std::string>& arguments, std::string& said)
  {
    std::vector<std::string> all { "--plugin", OMBRIX_CLAP_PATH, "-q" };
    all.insert(all.end(), arguments.begin(), arguments.end());
    ProcessOptions options;
    options.folder = folder.string();
    RenderProcess render(all, options);
    const int status = render.Wait();
    said = render.Err();
    return status;
  }

  // The file cut to keep of its bytes; the offset of its sound data, found by chunk id.
  std::size_t Cut(const std::string& name, std::size_t keep, const std::string& dataId, std::size_t headerAfterId)
  {
    const std::string bytes = FileBytes(Path(name));
    PutBytes(Path("cut-" + name), bytes.substr(0, keep));
    return bytes.find(dataId) + headerAfterId;
  }

  fs::path folder;
};

// A float file of frames frames whose samples are value, but for the given ones.
bool WriteFloats(const std::string& path, int channels, int frames, float value,
                 const std::vector<std::pair<std::size_t, float>>& exceptions)
{
  SF_INFO info {};
  info.channels = channels;
  info.samplerate = 48000;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  std::vector<float> samples(std::size_t(frames * channels), value);
  for (const auto& [at, sample] : exceptions) samples[at] = sample;
  const bool written = sf_writef_float(file, samples.data(), frames) == frames;
  return sf_close(file) == 0 && written;
}

TEST_F(Warnings, AnInputCutShortIsSaidWithTheFramesPromisedAndRead)
{
  constexpr int kFrames = 192000;
  ASSERT_TRUE(WriteSweep(Path("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 48000, kFrames));
  ASSERT_TRUE(WriteSweep(Path("a.aiff"), SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 48000, kFrames));
  ASSERT_TRUE(WriteSweep(Path("a.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000, kFrames));
  ASSERT_TRUE(WriteSweep(Path("a.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 48000, kFrames));
  // What is left of the sound data after the cut, in whole frames: the frames a reader gets.
  const std::size_t wavKeep = std::size_t(fs::file_size(Path("a.wav")) * 3 / 5);
  const std::size_t wavData = Cut("a.wav", wavKeep, "data", 8);
  const std::size_t aiffKeep = std::size_t(fs::file_size(Path("a.aiff")) / 2);
  const std::size_t aiffData = Cut("a.aiff", aiffKeep, "SSND", 16);
  Cut("a.flac", std::size_t(fs::file_size(Path("a.flac")) / 2), "fLaC", 0);
  Cut("a.ogg", std::size_t(fs::file_size(Path("a.ogg")) * 3 / 4), "OggS", 0);

  struct Case
  {
    const char* input;
    std::string line; // a line ending in * need only begin with what comes before it
  };
  const Case cases[] = {
    { "cut-a.wav", "ombrix-render: WARN: premature end of cut-a.wav: 192000 frames promised, " +
                       std::to_string((wavKeep - wavData) / 6) + " read" },
    { "cut-a.aiff", "ombrix-render: WARN: premature end of cut-a.aiff: 192000 frames promised, " +
                        std::to_string((aiffKeep - aiffData) / 4) + " read" },
    // The FLAC decoder loses its way where the file ends, and says so.
    { "cut-a.flac", "ombrix-render: WARN: premature end of cut-a.flac: 192000 frames promised, *" },
    { "cut-a.ogg", "ombrix-render: WARN: premature end of cut-a.ogg: no end-of-stream mark, *" },
    // Whole files say nothing.
    { "a.wav", "" },
    { "a.flac", "" },
    { "a.ogg", "" },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.input);
    std::string said;
    EXPECT_EQ(Render({ "--bits", "12", c.input, "out.wav" }, said), 0) << said;
    if (c.line.empty())
    {
      EXPECT_EQ(said, "");
      continue;
    }
    ASSERT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    const std::string line = said.substr(0, said.size() - 1);
    if (c.line.back() == '*')
      EXPECT_TRUE(line.starts_with(c.line.substr(0, c.line.size() - 1))) << line;
    else
      EXPECT_EQ(line, c.line);
    SF_INFO info {};
    SNDFILE* out = sf_open(Path("out.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(out, nullptr);
    sf_close(out);
    EXPECT_GT(info.frames, 0);
    EXPECT_LT(info.frames, kFrames);
  }
}

TEST_F(Warnings, ClippingNonFiniteSamplesAndAnInputOnTheGridAreSaid)
{
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // Plain rounding (dither off, no shaping): full scale and beyond give code 2^15, which clips.
  ASSERT_TRUE(WriteFloats(Path("loud.wav"), 2, 4800, 0.3f,
                          { { 10, 1.0f }, { 11, 1.5f }, { 500, 1.0f }, { 501, -1.0f }, { 9000, 3.0f } }));
  // Minus infinity becomes the lowest code, which the grid holds: nothing clips.
  ASSERT_TRUE(
      WriteFloats(Path("infinite.wav"), 2, 4800, 0.3f, { { 3, -kInfinity }, { 4, -kInfinity }, { 7, -kInfinity } }));
  ASSERT_TRUE(WriteSweep(Path("sixteen.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, 4800));
  struct Case
  {
    std::vector<std::string> arguments;
    std::vector<std::string> lines;
  };
  const std::string plain = "--dither=off";
  const Case cases[] = {
    // The input's two samples beyond full scale are clipped; full scale itself is not, but it
    // and they give a code beyond the grid's highest.
    { { plain, "--power=0", "loud.wav", "out.wav" },
      { "ombrix-render: WARN: loud.wav holds 2 samples beyond full scale, clipped to it before dithering",
        "ombrix-render: WARN: 4 samples of out.wav clamped at the ends of the 16-bit grid" } },
    { { plain, "--power=0", "infinite.wav", "out.wav" },
      { "ombrix-render: WARN: infinite.wav holds 3 samples that are not finite (NaN or infinity)" } },
    { { "sixteen.wav", "out.wav" },
      { "ombrix-render: WARN: sixteen.wav is already at or below 16 bits: dithering only adds noise to it" } },
    { { "--bits=24", "sixteen.wav", "out.wav" },
      { "ombrix-render: WARN: sixteen.wav is already at or below 24 bits: dithering only adds noise to it" } },
    { { "--bits=12", "sixteen.wav", "out.wav" }, {} },
    // Without dither the input comes out as it went in: nothing was added to it.
    { { plain, "sixteen.wav", "out.wav" }, {} },
    { { plain, "--power=0", "--bits=24", "sixteen.wav", "out.wav" }, {} },
    { { "--bits=12", "--snapshot", "pic.png", "--snapshot-at", "2.5", "sixteen.wav", "out.wav" },
      { "ombrix-render: WARN: --snapshot-at 2.5 s is past the end of sixteen.wav (0.10 s): the editor is pictured "
        "at its end" } },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    std::string said;
    EXPECT_EQ(Render(c.arguments, said), 0) << said;
    std::vector<std::string> lines;
    std::istringstream stream(said);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    EXPECT_EQ(lines, c.lines);
    EXPECT_TRUE(fs::exists(Path("out.wav")));
  }
}

// A mono float file of the given samples at 44.1 kHz.
bool WriteMono(const std::string& path, const std::vector<float>& samples)
{
  SF_INFO info {};
  info.channels = 1;
  info.samplerate = 44100;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  const auto frames = sf_count_t(samples.size());
  const bool written = sf_writef_float(file, samples.data(), frames) == frames;
  return sf_close(file) == 0 && written;
}

// The number after label on the report's line that begins with it.
long long ReportNumber(const std::string& report, const std::string& label)
{
  const std::size_t at = report.find("\n  " + label);
  if (at == std::string::npos) return -1;
  return std::stoll(report.substr(report.find_first_not_of(' ', at + 3 + label.size())));
}

// Both clip counts against a count of their own: the input samples beyond full scale, whichever
// sign, and the output codes beyond the grid's ends, from the plain recursion on the same seed.
TEST_F(Warnings, ClipCountsMatchAnIndependentCountForEachSign)
{
  constexpr std::uint32_t kSeed = 4711;
  constexpr std::size_t kSamples = 88200;
  constexpr int kBlock = 512;
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const float mix[] = { -1.5f, 1.5f, 1.0f, -1.0f, 0.99999f, -1.00001f, 3.0f, kNan, kInfinity, -kInfinity, 0.25f };
  struct Case
  {
    const char* name;
    std::vector<float> samples;
  };
  std::vector<float> mixed(kSamples);
  for (std::size_t i = 0; i < kSamples; ++i) mixed[i] = mix[(i * 7 + i / 13) % std::size(mix)];
  const Case cases[] = {
    { "minus 1.5", std::vector<float>(kSamples, -1.5f) },
    { "plus 1.5", std::vector<float>(kSamples, 1.5f) },
    { "a mix", mixed },
  };
  for (const Case& c : cases)
    for (const bool dither : { true, false })
    {
      SCOPED_TRACE(std::string(c.name) + (dither ? ", dither on" : ", dither off"));
      ASSERT_TRUE(WriteMono(Path("in.wav"), c.samples));
      long long beyond = 0;
      long long nonFinite = 0;
      for (const float x : c.samples)
      {
        beyond += std::isfinite(x) && (x > 1.0f || x < -1.0f) ? 1 : 0;
        nonFinite += std::isfinite(x) ? 0 : 1;
      }
      // The plug-in's output block by block, and the codes beyond the 16-bit grid's ends.
      test::ReferenceDither reference(kSeed);
      long long clamped = 0;
      for (std::size_t first = 0; first < kSamples; first += kBlock)
      {
        const std::size_t count = std::min<std::size_t>(kBlock, kSamples - first);
        std::vector<std::vector<double>> in { std::vector<double>(c.samples.begin() + std::ptrdiff_t(first),
                                                                  c.samples.begin() + std::ptrdiff_t(first + count)) };
        std::vector<std::vector<double>> out;
        out.resize(1);
        (void)reference.Render(in, out, {}, 32768.0, dither);
        for (const double y : out[0]) clamped += y * 32768.0 > 32767.0 || y * 32768.0 < -32768.0 ? 1 : 0;
      }

      ProcessOptions options;
      options.folder = folder.string();
      RenderProcess render({ "--plugin", OMBRIX_CLAP_PATH, "--seed", std::to_string(kSeed), "--power", "0",
                             "--dither", dither ? "on" : "off", "in.wav", "out.wav" },
                           options);
      ASSERT_EQ(render.Wait(), 0) << render.Err();
      EXPECT_EQ(ReportNumber(render.Out(), "clipped input"), beyond) << render.Out();
      EXPECT_EQ(ReportNumber(render.Out(), "clamped samples"), clamped) << render.Out();
      EXPECT_EQ(ReportNumber(render.Out(), "non-finite input"), nonFinite) << render.Out();
      std::vector<std::string> expected;
      if (nonFinite > 0)
        expected.push_back("ombrix-render: WARN: in.wav holds " + std::to_string(nonFinite) +
                           " samples that are not finite (NaN or infinity)");
      expected.push_back("ombrix-render: WARN: in.wav holds " + std::to_string(beyond) +
                         " samples beyond full scale, clipped to it before dithering");
      if (clamped > 0)
        expected.push_back("ombrix-render: WARN: " + std::to_string(clamped) +
                           " samples of out.wav clamped at the ends of the 16-bit grid");
      std::vector<std::string> lines;
      std::istringstream stream(render.Err());
      for (std::string line; std::getline(stream, line);) lines.push_back(line);
      EXPECT_EQ(lines, expected);
    }
}

} // namespace
} // namespace kit::render
