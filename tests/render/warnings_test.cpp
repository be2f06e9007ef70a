// What ombrix-render warns about on stderr, one line each, while the output it writes is
// correct and the exit status 0: an input shorter than its header promised (WAV, AIFF, FLAC,
// Ogg), output clipped at full scale, input samples that are not finite, and input already on
// the target grid.
#include "render/audio_files.h"
#include "render/render_process.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <cmath>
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
    { { plain, "--power=0", "loud.wav", "out.wav" },
      { "ombrix-render: WARN: 4 samples of out.wav clipped at full scale" } },
    { { plain, "--power=0", "infinite.wav", "out.wav" },
      { "ombrix-render: WARN: infinite.wav holds 3 samples that are not finite (NaN or infinity)" } },
    { { "sixteen.wav", "out.wav" },
      { "ombrix-render: WARN: sixteen.wav is already at or below 16 bits: dithering only adds noise to it" } },
    { { "--bits=24", "sixteen.wav", "out.wav" },
      { "ombrix-render: WARN: sixteen.wav is already at or below 24 bits: dithering only adds noise to it" } },
    { { "--bits=12", "sixteen.wav", "out.wav" }, {} },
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

} // namespace
} // namespace kit::render
