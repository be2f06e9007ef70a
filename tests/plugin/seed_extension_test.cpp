// "com.felgard.ombrix.seed": a seed set before activation makes the dither that of a Mersenne
// Twister started from it, so that two instances given one seed agree bit for bit; the seed is
// refused while the plug-in is active and stays out of the 32-byte state.
#include "plugin/ombrix_seed.h"
#include "tests/plugin/plugin_fixture.h"
#include "tools/host/streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace kit::test
{
namespace
{

constexpr std::uint32_t kFrames = 512;

const clap_plugin_ombrix_seed& SeedExtension(const LoadedPlugin& p)
{
  return p.Extension<clap_plugin_ombrix_seed>(CLAP_EXT_OMBRIX_SEED);
}

// Seeds, sets dither on at the given power and 16 bits, starts for channels channels and
// processes blocks of input; the output, channel after channel, block after block.
std::vector<double> Dithered(std::uint32_t seed, double power, std::uint32_t channels, int blocks,
                             const std::function<double(std::uint32_t frame, std::uint32_t channel)>& input)
{
  host::HostConfig config;
  config.trackChannelCount = std::int32_t(channels);
  LoadedPlugin p(config);
  if (!p.Ready()) return {};
  EXPECT_TRUE(SeedExtension(p).set(p.Plugin(), seed));
  const std::pair<clap_id, double> settings[] = { { kDither, 1.0 }, { kPower, power }, { kTargetBits, 16.0 } };
  p.instance->FlushParams(settings);
  EXPECT_TRUE(p.Start(kFrames));
  std::vector<std::vector<double>> in(channels, std::vector<double>(kFrames));
  std::vector<std::vector<double>> out(channels, std::vector<double>(kFrames));
  std::vector<double*> inPointers;
  std::vector<double*> outPointers;
  for (std::uint32_t c = 0; c < channels; ++c)
  {
    inPointers.push_back(in[c].data());
    outPointers.push_back(out[c].data());
  }
  std::vector<double> result;
  for (int b = 0; b < blocks; ++b)
  {
    for (std::uint32_t c = 0; c < channels; ++c)
      for (std::uint32_t f = 0; f < kFrames; ++f) in[c][f] = input(std::uint32_t(b) * kFrames + f, c);
    EXPECT_NE(p.instance->Process64(inPointers.data(), outPointers.data(), channels, kFrames), CLAP_PROCESS_ERROR);
    for (const std::vector<double>& channel : out) result.insert(result.end(), channel.begin(), channel.end());
  }
  return result;
}

// A uniform in [0, 1) from two words of the engine: the second gives the high 32 of 53 bits.
double Uniform(std::mt19937& engine)
{
  const std::uint64_t low = engine();
  const std::uint64_t high = engine();
  return double((high << 21) + (low >> 11)) * 0x1p-53;
}

TEST(SeedExtension, TheDitherIsThatOfAMersenneTwisterStartedFromTheSeed)
{
  // Silence through plain triangular dither: each frame rounds 0.5 + u1 + u2 - 1 down, the gain
  // staying 1 since the input has no level.
  for (const std::uint32_t seed : { 0u, 5489u, 20240613u, 4294967295u })
  {
    SCOPED_TRACE(seed);
    const std::vector<double> output = Dithered(seed, 0.0, 1, 3, [](std::uint32_t, std::uint32_t) { return 0.0; });
    std::mt19937 engine(seed);
    ASSERT_EQ(output.size(), 3u * kFrames);
    int nonZero = 0;
    for (std::size_t i = 0; i < output.size(); ++i)
    {
      const double u1 = Uniform(engine);
      const double u2 = Uniform(engine);
      const double expected = std::floor(0.5 + (u1 + u2 - 1.0)) / 32768.0;
      ASSERT_EQ(output[i], expected) << "frame " << i;
      nonZero += output[i] != 0.0 ? 1 : 0;
    }
    EXPECT_GT(nonZero, 100); // the dither did reach the output
  }
}

TEST(SeedExtension, OneSeedGivesOneOutputBitForBitAndAnotherSeedAnother)
{
  // Shaped dither on stereo programme: the error feedback carries every random number onwards.
  const auto programme = [](std::uint32_t frame, std::uint32_t channel)
  { return 0.3 * std::sin(0.01 * double(frame) + double(channel)); };
  const std::vector<double> first = Dithered(77, 9.0, 2, 8, programme);
  const std::vector<double> again = Dithered(77, 9.0, 2, 8, programme);
  const std::vector<double> other = Dithered(78, 9.0, 2, 8, programme);
  ASSERT_EQ(first.size(), 2u * 8u * kFrames);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
}

TEST(SeedExtension, RefusedWhileActiveAndNotPartOfTheState)
{
  LoadedPlugin p;
  ASSERT_TRUE(p.Ready());
  const clap_plugin_ombrix_seed& seed = SeedExtension(p);
  ASSERT_TRUE(p.Start(kFrames));
  EXPECT_FALSE(seed.set(p.Plugin(), 1));
  p.instance->Deactivate();
  EXPECT_TRUE(seed.set(p.Plugin(), 1));

  host::OutputStream stream;
  ASSERT_TRUE(p.Extension<clap_plugin_state>(CLAP_EXT_STATE).save(p.Plugin(), stream.Record()));
  EXPECT_EQ(stream.Bytes().size(), 48u);
}

TEST(SeedExtension, AHostThatSaysItIsNotOnTheMainThreadIsRefused)
{
  host::HostConfig config;
  config.threadCheck = host::ThreadCheckAnswer::NeverMain;
  LoadedPlugin p(config);
  ASSERT_TRUE(p.Ready());
  EXPECT_FALSE(SeedExtension(p).set(p.Plugin(), 1));
}

} // namespace
} // namespace kit::test
