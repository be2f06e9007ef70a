#include "tools/render/noise_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace kit::render
{
namespace
{

// The report of a mono run whose output is the input plus noise(frame), fed in blocks of 1000.
template <class Noise>
NoiseReport Measure(int frames, int bits, Noise noise)
{
  NoiseMeter meter(1, 48000.0, bits, frames);
  std::vector<double> input(1000);
  std::vector<double> output(1000);
  for (int start = 0; start < frames; start += 1000)
  {
    const int count = std::min(1000, frames - start);
    for (int i = 0; i < count; ++i)
    {
      input[std::size_t(i)] = 0.3 * std::sin(0.001 * (start + i));
      output[std::size_t(i)] = input[std::size_t(i)] + noise(start + i);
    }
    const double* const in[] = { input.data() };
    const double* const out[] = { output.data() };
    meter.Add(in, out, count);
  }
  return meter.Report();
}

std::size_t BandOf(double hz)
{
  for (std::size_t b = 0; b < kOctaveCentresHz.size(); ++b)
    if (hz >= kOctaveCentresHz[b] / std::numbers::sqrt2 && hz < kOctaveCentresHz[b] * std::numbers::sqrt2) return b;
  return kOctaveCentresHz.size();
}

TEST(NoiseReport, ASineOfKnownAmplitudeReadsItsAes17LevelInItsBand)
{
  // Amplitude 2^-7 at 16 bits: -42.14 dBFS (20 log10 2^-7), RMS 2^-7/sqrt 2 = 181.02 LSB.
  const double amplitude = std::ldexp(1.0, -7);
  const double hz = 1000.0;
  const NoiseReport report =
      Measure(48000, 16, [&](int i) { return amplitude * std::sin(2.0 * std::numbers::pi * hz * i / 48000.0); });
  EXPECT_NEAR(report.rmsDbfs, 20.0 * std::log10(amplitude), 0.01);
  EXPECT_NEAR(report.rmsLsb, amplitude / std::numbers::sqrt2 * 32768.0, 0.05);
  ASSERT_TRUE(report.bandsMeasured);
  const std::size_t band = BandOf(hz);
  EXPECT_NEAR(report.bandDbfs[band], report.rmsDbfs, 0.1);
  for (std::size_t b = 0; b < kOctaveCentresHz.size(); ++b)
    if (b != band)
    {
      EXPECT_LT(report.bandDbfs[b], report.rmsDbfs - 60.0) << kOctaveCentresHz[b];
    }
}

TEST(NoiseReport, WhiteNoiseRisesThreeDecibelsPerOctaveAndAddsUp)
{
  std::mt19937 engine(7);
  std::uniform_real_distribution<double> uniform(-1e-3, 1e-3);
  const NoiseReport report = Measure(48000 * 8, 24, [&](int) { return uniform(engine); });
  // Uniform in ±a has a mean square of a²/3.
  EXPECT_NEAR(report.rmsDbfs, 10.0 * std::log10((1e-6 / 3.0) / 0.5), 0.05);
  double bandsTotal = 0.0;
  for (std::size_t b = 1; b < kOctaveCentresHz.size(); ++b)
    EXPECT_NEAR(report.bandDbfs[b] - report.bandDbfs[b - 1], 10.0 * std::log10(2.0), 0.5) << kOctaveCentresHz[b];
  for (const double level : report.bandDbfs) bandsTotal += std::pow(10.0, level / 10.0);
  // The nine octaves cover 44.5 Hz to 22.6 kHz, nearly the whole 24 kHz band.
  EXPECT_NEAR(10.0 * std::log10(bandsTotal), report.rmsDbfs, 0.5);
}

// Two channels share one transform; each one's noise must still land in its own band.
TEST(NoiseReport, EachOfTwoChannelsKeepsItsOwnBand)
{
  const int frames = 48000 * 2;
  const double a = std::ldexp(1.0, -8); // a sine at 1 kHz on the left
  const double b = std::ldexp(1.0, -6); // one at 4 kHz on the right
  NoiseMeter meter(2, 48000.0, 16, frames);
  const auto count = std::size_t(frames);
  std::vector<double> silence(count, 0.0);
  std::vector<double> left(count);
  std::vector<double> right(count);
  for (int i = 0; i < frames; ++i)
  {
    left[std::size_t(i)] = a * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 48000.0);
    right[std::size_t(i)] = b * std::sin(2.0 * std::numbers::pi * 4000.0 * i / 48000.0);
  }
  const double* const input[] = { silence.data(), silence.data() };
  const double* const output[] = { left.data(), right.data() };
  meter.Add(input, output, frames);
  const NoiseReport report = meter.Report();
  ASSERT_TRUE(report.bandsMeasured);
  // Mean squares over both channels: a²/2 and b²/2, each over two channels.
  const auto dbfs = [](double meanSquare) { return 10.0 * std::log10(meanSquare / 0.5); };
  EXPECT_NEAR(report.rmsDbfs, dbfs((a * a / 2 + b * b / 2) / 2), 0.01);
  EXPECT_NEAR(report.bandDbfs[BandOf(1000.0)], dbfs(a * a / 4), 0.1);
  EXPECT_NEAR(report.bandDbfs[BandOf(4000.0)], dbfs(b * b / 4), 0.1);
  for (std::size_t band = 0; band < kOctaveCentresHz.size(); ++band)
    if (band != BandOf(1000.0) && band != BandOf(4000.0))
    {
      EXPECT_LT(report.bandDbfs[band], dbfs(a * a / 4) - 60.0) << kOctaveCentresHz[band];
    }
}

TEST(NoiseReport, TellsWhetherTheInputIsAlreadyOnTheTargetGrid)
{
  struct Case
  {
    const char* name;
    std::vector<double> input;
    int bits;
    bool onGrid;
  };
  const Case cases[] = {
    { "16-bit codes at 16 bits", { 3.0 / 32768, -32768.0 / 32768, 32767.0 / 32768 }, 16, true },
    { "16-bit codes at 24 bits", { 3.0 / 32768, -1.0 / 32768 }, 24, true },
    { "16-bit codes at 8 bits", { 3.0 / 32768, 256.0 / 32768 }, 8, false },
    { "digital silence", { 0.0, 0.0 }, 16, true },
    { "a fraction of a step", { 0.5 / 32768 }, 16, false },
    { "a code, then NaN", { 1.0 / 32768, std::nan("") }, 16, false },
    { "full scale, one step beyond the highest code", { 1.0 }, 16, false },
    { "whole steps beyond full scale", { -1.5, 1.5 }, 16, false },
    { "nothing at all", {}, 16, false },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    NoiseMeter meter(1, 48000.0, c.bits, std::int64_t(c.input.size()));
    const double* const channels[] = { c.input.data() };
    meter.Add(channels, channels, std::int64_t(c.input.size()));
    EXPECT_EQ(meter.Report().inputOnGrid, c.onGrid);
  }
}

TEST(NoiseReport, InputBeyondFullScaleIsClippedFirst)
{
  NoiseMeter meter(2, 44100.0, 16, 2);
  const double left[] = { 1.5, 0.5 };
  const double right[] = { -2.0, 0.25 };
  const double* const input[] = { left, right };
  meter.Add(input, input, 2);
  const double leftOut[] = { 1.0, 0.5 };
  const double rightOut[] = { -1.0, 0.25 };
  const double* const output[] = { leftOut, rightOut };
  NoiseMeter clipped(2, 44100.0, 16, 2);
  clipped.Add(input, output, 2);
  EXPECT_EQ(clipped.Report().rms, 0.0);
  // Left as it came, the first frame's output differs from the clipped input by 0.5 and 1.0.
  EXPECT_NEAR(meter.Report().rms, std::sqrt((0.25 + 1.0) / 4.0), 1e-12);
}

// However the frames arrive, in one call or in odd pieces, the sums, the counts of samples not
// finite and clipped and the spectrum are the same, and the sum is every sample's as the
// plug-in reads it: a NaN as silence, an infinity as full scale.
TEST(NoiseReport, AnySplitIntoBlocksGivesTheSameReport)
{
  const int frames = 3 * 8192 + 77;
  std::mt19937 engine(11);
  std::uniform_real_distribution<double> uniform(-1.2, 1.2);
  std::vector<double> input[2];
  std::vector<double> output[2];
  double expectedSum = 0.0;
  std::int64_t planted = 0;
  std::int64_t beyond = 0;
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < frames; ++i)
    {
      double x = uniform(engine);
      if (i % 1001 == 7 + c) x = std::nan("");
      if (i % 2003 == 11) x = c == 0 ? INFINITY : -INFINITY;
      const double y = std::clamp(uniform(engine), -1.0, 1.0);
      input[c].push_back(x);
      output[c].push_back(y);
      const double read = std::isnan(x) ? 0.0 : std::clamp(x, -1.0, 1.0);
      expectedSum += (y - read) * (y - read);
      planted += std::isfinite(x) ? 0 : 1;
      beyond += std::isfinite(x) && std::abs(x) > 1.0 ? 1 : 0;
    }
  ASSERT_GT(beyond, 1000);

  const auto measure = [&](const std::vector<int>& pieces)
  {
    NoiseMeter meter(2, 48000.0, 16, frames);
    for (std::size_t done = 0, n = 0; done < std::size_t(frames); ++n)
    {
      const std::size_t count = std::min<std::size_t>(std::size_t(pieces[n % pieces.size()]), frames - done);
      const double* const in[] = { input[0].data() + done, input[1].data() + done };
      const double* const out[] = { output[0].data() + done, output[1].data() + done };
      meter.Add(in, out, std::int64_t(count));
      done += count;
    }
    return meter.Report();
  };
  const NoiseReport whole = measure({ frames });
  EXPECT_EQ(whole.nonFiniteInputs, planted);
  EXPECT_EQ(whole.clippedInputs, beyond);
  EXPECT_NEAR(whole.rms, std::sqrt(expectedSum / double(2 * frames)), 1e-12 * whole.rms);
  ASSERT_TRUE(whole.bandsMeasured);
  for (const std::vector<int>& pieces : { std::vector<int> { 1 }, { 1, 2, 3, 5, 8, 13 }, { 1000, 4097, 7 } })
  {
    SCOPED_TRACE(testing::Message() << "pieces from " << pieces[0]);
    const NoiseReport split = measure(pieces);
    EXPECT_EQ(split.nonFiniteInputs, planted);
    EXPECT_EQ(split.clippedInputs, beyond);
    EXPECT_NEAR(split.rms, whole.rms, 1e-12 * whole.rms);
    for (std::size_t b = 0; b < kOctaveCentresHz.size(); ++b)
      EXPECT_NEAR(split.bandDbfs[b], whole.bandDbfs[b], 1e-9) << kOctaveCentresHz[b];
  }
}

// Input that is not finite still gets noise: a NaN is read as silence, an infinity as full
// scale, so an all-NaN input reports what the plug-in added to silence.
TEST(NoiseReport, NonFiniteInputReportsTheNoiseAddedToWhatThePluginRead)
{
  struct Case
  {
    const char* name;
    double input;
    double output;
    double lsb; // the noise: output less what the plug-in read, in steps
  };
  const Case cases[] = {
    { "NaN, read as silence", std::nan(""), 2.0 / 32768, 2.0 },
    { "plus infinity, read as full scale", INFINITY, 1.0 + 1.0 / 32768, 1.0 },
    { "minus infinity, read as minus full scale", -INFINITY, -1.0 - 2.0 / 32768, 2.0 },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<double> input(20000, c.input);
    const std::vector<double> output(20000, c.output);
    NoiseMeter meter(1, 48000.0, 16, 20000);
    const double* const in[] = { input.data() };
    const double* const out[] = { output.data() };
    meter.Add(in, out, 20000);
    const NoiseReport report = meter.Report();
    EXPECT_EQ(report.nonFiniteInputs, 20000);
    EXPECT_EQ(report.clippedInputs, 0);
    EXPECT_NEAR(report.rmsLsb, c.lsb, 1e-9);
    EXPECT_TRUE(report.bandsMeasured);
  }
}

// A run whose length is unknown until it ends still measures its spectrum, spread over all of it.
TEST(NoiseReport, ARunOfUnknownLengthMeasuresItsSpectrumAsAKnownOneDoes)
{
  const auto measure = [](std::int64_t total)
  {
    NoiseMeter meter(1, 48000.0, 16, total);
    std::vector<double> input(4096, 0.0);
    std::vector<double> output(4096);
    std::mt19937 engine(5);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (int block = 0; block < 600; ++block)
    {
      for (double& y : output) y = uniform(engine) / 32768.0;
      const double* const in[] = { input.data() };
      const double* const out[] = { output.data() };
      meter.Add(in, out, 4096);
    }
    return meter.Report();
  };
  const NoiseReport known = measure(600 * 4096);
  const NoiseReport unknown = measure(-1);
  ASSERT_TRUE(unknown.bandsMeasured);
  EXPECT_EQ(unknown.rms, known.rms);
  // White noise, uniform over one step: every band within a fraction of a decibel of the other.
  for (std::size_t b = 2; b < kOctaveCentresHz.size(); ++b)
    EXPECT_NEAR(unknown.bandDbfs[b], known.bandDbfs[b], 0.5) << kOctaveCentresHz[b];
}

TEST(NoiseReport, ARunTooShortForTheSpectrumHasOnlyItsTotal)
{
  // Every frame 3 steps off at 16 bits: 3 LSB RMS however short the run.
  const NoiseReport report = Measure(800, 16, [](int) { return 3.0 / 32768.0; });
  EXPECT_FALSE(report.bandsMeasured);
  EXPECT_NEAR(report.rmsLsb, 3.0, 1e-9);
}

} // namespace
} // namespace kit::render
