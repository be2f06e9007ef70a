// The report's ITU-R 468 line: the weighting against the response table of BS.468-4, and the
// weighted noise against plain TPDF at the same depth (white noise of a quarter of a step
// squared), at several rates and depths.
#include "tools/render/itu468_weighting.h"
#include "tools/render/noise_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace kit::render
{
namespace
{

double Db(double powerGain)
{
  return 10.0 * std::log10(powerGain);
}

// The report of a mono run at rate whose output is silence plus noise(frame).
NoiseReport Measure(double rate, int bits, int frames, const std::function<double(int)>& noise)
{
  NoiseMeter meter(1, rate, bits, frames);
  std::vector<double> input(std::size_t(frames), 0.0);
  std::vector<double> output(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) output[std::size_t(i)] = noise(i);
  const double* const in[] = { input.data() };
  const double* const out[] = { output.data() };
  meter.Add(in, out, frames);
  return meter.Report();
}

// The response the standard tabulates, in dB re 1 kHz, and a tolerance no wider than its own.
TEST(WeightedNoiseReport, TheWeightingFollowsTheStandardsTable)
{
  struct Row
  {
    double hz;
    double db;
  };
  const Row table[] = {
    { 31.5, -29.9 }, { 63, -23.9 },  { 100, -19.8 },  { 200, -13.8 },   { 400, -7.8 },
    { 800, -1.9 },   { 1000, 0.0 },  { 2000, 5.6 },   { 3150, 9.0 },    { 4000, 10.5 },
    { 5000, 11.7 },  { 6300, 12.2 }, { 7100, 12.0 },  { 8000, 11.4 },   { 9000, 10.1 },
    { 10000, 8.1 },  { 12500, 0.0 }, { 14000, -5.3 }, { 16000, -11.7 }, { 19999, -22.2 },
  };
  for (const Row& row : table) EXPECT_NEAR(Db(Itu468PowerGain(row.hz)), row.db, 0.2) << row.hz << " Hz";
  for (const double hz :
       { 20000.0, 24000.0, 96000.0, 0.0, -1000.0, std::nan(""), std::numeric_limits<double>::infinity() })
    EXPECT_EQ(Itu468PowerGain(hz), 0.0) << hz << " Hz";
}

// White noise of a quarter of a step squared is plain TPDF's own noise: 0 dB at every rate and
// depth; four times the power reads 6 dB more, a sixteenth 12 dB less.
TEST(WeightedNoiseReport, WhiteNoiseOfPlainTpdfsPowerReadsZero)
{
  struct Case
  {
    double rate;
    int bits;
    double powerRatio;
  };
  const Case cases[] = {
    { 44100.0, 16, 1.0 }, { 48000.0, 16, 1.0 }, { 96000.0, 24, 1.0 },       { 192000.0, 16, 1.0 },
    { 8000.0, 12, 1.0 },  { 48000.0, 16, 4.0 }, { 96000.0, 8, 1.0 / 16.0 },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.bits << " bits, power x" << c.powerRatio);
    const double step = std::ldexp(1.0, 1 - c.bits);
    std::mt19937 engine(5);
    std::normal_distribution<double> gaussian(0.0, 0.5 * step * std::sqrt(c.powerRatio));
    const NoiseReport report = Measure(c.rate, c.bits, 8192 * 40, [&](int) { return gaussian(engine); });
    ASSERT_TRUE(report.bandsMeasured);
    EXPECT_NEAR(report.itu468Db, Db(c.powerRatio), 0.35);
  }
}

// A tone is weighted at its own frequency: one at 6.3 kHz reads 12.2 dB above one of the same
// level at 1 kHz, one at 12.5 kHz the same as at 1 kHz, one above 20 kHz nothing.
TEST(WeightedNoiseReport, ATonesWeightIsTheCurvesAtItsFrequency)
{
  const double rate = 96000.0;
  const auto tone = [&](double hz)
  {
    return Measure(rate, 16, 8192 * 8,
                   [&](int i) { return 1e-4 * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate); });
  };
  // Whole numbers of bins (96000 / 8192 Hz each), so no leakage reaches the cut.
  const double binHz = rate / 8192.0;
  const NoiseReport at1k = tone(85 * binHz);
  const NoiseReport at6k3 = tone(538 * binHz);
  const NoiseReport at12k5 = tone(1067 * binHz);
  const NoiseReport at30k = tone(2560 * binHz);
  EXPECT_NEAR(at6k3.itu468Db - at1k.itu468Db, 12.2, 0.2);
  EXPECT_NEAR(at12k5.itu468Db - at1k.itu468Db, 0.0, 0.2);
  EXPECT_LT(at30k.itu468Db, at1k.itu468Db - 100.0);
}

TEST(WeightedNoiseReport, NoNoiseAndTooShortARunAreSaidAsSuch)
{
  const NoiseReport silent = Measure(48000.0, 16, 8192 * 2, [](int) { return 0.0; });
  EXPECT_TRUE(silent.bandsMeasured);
  EXPECT_EQ(silent.itu468Db, -300.0);
  const NoiseReport shortRun = Measure(48000.0, 16, 8000, [](int i) { return i % 2 ? 1e-4 : -1e-4; });
  EXPECT_FALSE(shortRun.bandsMeasured);
  EXPECT_EQ(shortRun.itu468Db, -300.0);
}

} // namespace
} // namespace kit::render
