// The BS.468-4 weighting against the values the recommendation tabulates, and its power
// weight's band.
#include "engine/itu468_weighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kit
{
namespace
{

TEST(Itu468Weighting, FollowsTheRecommendationsTable)
{
  struct Case
  {
    double hz;
    double db;
  };
  // ITU-R BS.468-4, table 1: the weighting network's response.
  const Case table[] = { { 31.5, -29.9 }, { 63, -23.9 },    { 100, -19.8 },   { 200, -13.8 },   { 400, -7.8 },
                         { 800, -1.9 },   { 1000, 0.0 },    { 2000, 5.6 },    { 3150, 9.0 },    { 4000, 10.5 },
                         { 5000, 11.7 },  { 6300, 12.2 },   { 7100, 12.0 },   { 8000, 11.4 },   { 9000, 10.1 },
                         { 10000, 8.1 },  { 12500, 0.0 },   { 14000, -5.3 },  { 16000, -11.7 }, { 20000, -22.2 },
                         { 31500, -42.7 } };
  for (const Case& c : table)
  {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz");
    EXPECT_NEAR(Itu468ResponseDb(c.hz), c.db, 0.1);
    // The 31.5 kHz row is checked only against the response, since the power weight is zero above
    // 20 kHz and log10 of it would be minus infinity.
    if (c.hz <= 20000.0)
    {
      // The power weight is a linear power ratio, so 10·log10 of it must match the tabulated
      // decibels, e.g. 5.6 dB at 2 kHz is a weight of about 3.63.
      EXPECT_NEAR(10.0 * std::log10(Itu468PowerWeight(c.hz)), c.db, 0.1);
    }
  }
}

TEST(Itu468Weighting, PowerWeightIsZeroOutsideTheBand)
{
  // 20 kHz itself is inside the band; 20000.001 below is not, so the band ends exactly at 20 kHz.
  EXPECT_GT(Itu468PowerWeight(20000.0), 0.0);
  // Zero, negative, above-band and NaN frequencies must all give a weight of exactly zero.
  for (const double hz : { 0.0, -1000.0, 20000.001, 24000.0, 1e9, std::numeric_limits<double>::quiet_NaN() })
  {
    SCOPED_TRACE(hz);
    EXPECT_EQ(Itu468PowerWeight(hz), 0.0);
  }
}

} // namespace
} // namespace kit
