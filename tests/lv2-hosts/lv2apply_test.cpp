#include "tests/lv2-hosts/installed_bundle.h"
#include "tests/support/child_process.h"
#include "tests/support/sanitizer_build.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace kit
{
namespace
{

using test::ChildProcess;
using test::InstalledBundle;

// A 32-bit float WAV of a decaying two-tone chord, so that lv2apply, which writes what it
// reads, hands back every bit of the plug-in's output.
bool WriteProgramme(const std::string& path, int channels, int rate, int frames)
{
  SF_INFO info {};
  info.channels = channels;
  info.samplerate = rate;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  std::vector<float> samples;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
    {
      const double t = double(i) / double(rate);
      samples.push_back(float(0.8 * std::exp(-2.0 * t) * std::sin(2.0 * M_PI * (330.0 + 220.0 * c) * t) +
                              0.01 * std::sin(2.0 * M_PI * 9000.0 * t)));
    }
  const bool written = sf_writef_float(file, samples.data(), frames) == frames;
  return sf_close(file) == 0 && written;
}

// Every sample as a double, interleaved; empty when the file cannot be read.
std::vector<double> ReadSamples(const std::string& path, int& channels)
{
  SF_INFO info {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  // Integer samples read back exactly: k / 2^(bits−1).
  sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
  std::vector<double> samples(std::size_t(info.frames) * std::size_t(info.channels));
  const sf_count_t read = sf_readf_double(file, samples.data(), info.frames);
  sf_close(file);
  channels = info.channels;
  samples.resize(std::size_t(read) * std::size_t(info.channels));
  return samples;
}

std::string FileText(const std::string& path)
{
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// lv2apply (lilv-utils) renders a file through the installed bundle from the command line;
// without dither its output is ombrix-render's through CLAP, sample for sample, whatever the
// two programs' block lengths (lv2apply runs the plug-in one frame at a time), on either
// shaping curve.
TEST(Lv2apply, RendersWhatOmbrixRenderRenders)
{
#if defined(OMBRIX_ADDRESS_SANITIZER) || defined(OMBRIX_THREAD_SANITIZER)
  GTEST_SKIP() << "a sanitizer build's Ombrix.so needs its runtime, which the host's process lacks";
#endif
  const InstalledBundle bundle;
  struct Case
  {
    int channels;
    int rate;
    int bits;
    int power;
    bool itu468;
  };
  const Case cases[] = { { 2, 44100, 16, 9, false }, { 1, 48000, 16, 0, false }, { 2, 96000, 24, 12, false },
                         { 1, 44100, 8, 5, false },  { 2, 44100, 16, 12, true }, { 1, 192000, 16, 12, true },
                         { 2, 96000, 8, 4, true } };
  for (const Case& row : cases)
  {
    SCOPED_TRACE(std::to_string(row.channels) + " channels at " + std::to_string(row.rate) + " Hz, " +
                 std::to_string(row.bits) + " bits, power " + std::to_string(row.power) +
                 (row.itu468 ? ", ITU-R 468" : ", classic"));
    const std::string folder = bundle.Folder().string();
    const std::string input = folder + "/programme.wav";
    const std::string lv2Output = folder + "/lv2apply.wav";
    const std::string clapOutput = folder + "/ombrix-render.wav";
    ASSERT_TRUE(WriteProgramme(input, row.channels, row.rate, row.rate / 2));

    ChildProcess lv2apply({ "lv2apply", "-i", input, "-o", lv2Output, "-c", "dither", "0", "-c", "psychoacoustic_power",
                            std::to_string(row.power), "-c", "target_bits", std::to_string(row.bits), "-c",
                            "shaping_curve", row.itu468 ? "1" : "0", row.channels == 1 ? kLv2MonoUri : kLv2StereoUri },
                          { "LV2_PATH=" + bundle.LV2Path() }, folder + "/lv2apply.log");
    ASSERT_TRUE(lv2apply.Started()) << "lv2apply (package lilv-utils) cannot start";
    ASSERT_EQ(lv2apply.Wait(), 0) << FileText(folder + "/lv2apply.log");
    ChildProcess render({ OMBRIX_RENDER_PATH, "-q", "--plugin", OMBRIX_CLAP_PATH, "--dither", "off", "--bits",
                          std::to_string(row.bits), "--power", std::to_string(row.power), "--curve",
                          row.itu468 ? "468" : "classic", input, clapOutput },
                        {}, folder + "/ombrix-render.log");
    ASSERT_EQ(render.Wait(), 0) << FileText(folder + "/ombrix-render.log");

    int lv2Channels = 0;
    int clapChannels = 0;
    const std::vector<double> lv2 = ReadSamples(lv2Output, lv2Channels);
    const std::vector<double> clap = ReadSamples(clapOutput, clapChannels);
    EXPECT_EQ(lv2Channels, row.channels);
    EXPECT_EQ(clapChannels, row.channels);
    ASSERT_EQ(lv2.size(), std::size_t(row.rate / 2 * row.channels));
    ASSERT_EQ(clap.size(), lv2.size());
    std::size_t differences = 0;
    for (std::size_t i = 0; i < lv2.size(); ++i)
      if (lv2[i] != clap[i]) ++differences;
    EXPECT_EQ(differences, 0u);
    // Every output sample lies on the target depth's grid.
    const double grid = std::ldexp(1.0, row.bits - 1);
    std::size_t offGrid = 0;
    for (const double sample : lv2)
      if (sample * grid != std::round(sample * grid)) ++offGrid;
    EXPECT_EQ(offGrid, 0u);
  }
}

} // namespace
} // namespace kit
