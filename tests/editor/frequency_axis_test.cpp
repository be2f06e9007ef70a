// The screen's frequency axis: where it starts and ends at each rate, and where frequencies lie
// on it, against the warp worked out here in long double.
#include "editor/frequency_axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace kit::ui
{
namespace
{

constexpr double kWidth = 348.0; // the layout's graph: 86 … 434

long double Warp(long double hz)
{
  return std::pow(4096.0L, -hz / 44100.0L);
}

// hz's place on the screen for an axis from 100 Hz to highest.
double Expected(double hz, double highest)
{
  return double((Warp(hz) - Warp(100.0L)) / (Warp(highest) - Warp(100.0L)) * kWidth);
}

TEST(FrequencyAxis, SpansAHundredHertzToTwentyKilohertzOrNyquist)
{
  struct Case
  {
    double rate;
    double highest;
  };
  const Case cases[] = {
    { 32000.0, 16000.0 },
    { 44100.0, 20000.0 },
    { 48000.0, 20000.0 },
    { 96000.0, 20000.0 },
    { 192000.0, 20000.0 },
    { 22050.0, 11025.0 },
    { 8000.0, 4000.0 },
    // Nonsense rates: no extent below 200 Hz, 44.1 kHz for what is not a positive number.
    { 150.0, 100.0 },
    { 0.0, 20000.0 },
    { -48000.0, 20000.0 },
    { std::numeric_limits<double>::quiet_NaN(), 20000.0 },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE("rate " + std::to_string(c.rate));
    const FrequencyAxis axis(c.rate);
    EXPECT_EQ(axis.LowestHz(), 100.0);
    EXPECT_EQ(axis.HighestHz(), c.highest);
    EXPECT_EQ(axis.Position(100.0, kWidth), 0.0);
    EXPECT_EQ(axis.Position(c.highest, kWidth), c.highest > 100.0 ? kWidth : 0.0);
  }
}

TEST(FrequencyAxis, FrequenciesLieWhereTheWarpPutsThemAtEveryRate)
{
  struct Case
  {
    double hz;
    double fraction; // of the width, when the axis ends at 20 kHz
  };
  // 1 kHz at about 16 % of the width, 5 kHz at 62 %, 10 kHz at 87 %.
  const Case cases[] = { { 1000.0, 0.160 }, { 5000.0, 0.618 }, { 10000.0, 0.866 } };
  for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
  {
    const FrequencyAxis axis(rate);
    for (const Case& c : cases)
    {
      SCOPED_TRACE(std::to_string(c.hz) + " Hz at " + std::to_string(rate));
      EXPECT_NEAR(axis.Position(c.hz, kWidth), Expected(c.hz, 20000.0), 1e-9);
      EXPECT_NEAR(axis.Position(c.hz, kWidth) / kWidth, c.fraction, 0.001);
    }
  }
  // At 32 kHz the axis ends at 16 kHz: the same warp, stretched to the narrower range.
  const FrequencyAxis narrow(32000.0);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.hz) + " Hz at 32 kHz");
    EXPECT_NEAR(narrow.Position(c.hz, kWidth), Expected(c.hz, 16000.0), 1e-9);
  }
  EXPECT_GT(narrow.Position(20000.0, kWidth), kWidth) << "past the right edge";
}

TEST(FrequencyAxis, HigherFrequenciesLieFurtherRight)
{
  const FrequencyAxis axis(48000.0);
  double previous = axis.Position(50.0, kWidth);
  EXPECT_LT(previous, 0.0) << "below the axis: left of the screen";
  for (double hz = 60.0; hz <= 24000.0; hz += 10.0)
  {
    const double position = axis.Position(hz, kWidth);
    ASSERT_GT(position, previous) << hz << " Hz";
    previous = position;
  }
}

} // namespace
} // namespace kit::ui
