// The designs of every power, made together when the plug-in activates: each is bit for bit
// the plain reference's design of its power and rate, whatever was designed before it.
#include "engine/shaping_designs.h"
#include "reference_design.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace kit::test
{
namespace
{

bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(ShapingDesigns, EveryPowerAtEveryRateMatchesTheReferenceBitForBit)
{
  // One object for every rate, in an order that goes up and down: nothing is carried over.
  ShapingDesigns designs;
  for (const double rate : { 44100.0, 96000.0, 48000.0, 96001.0, 88200.0, 44100.0 })
  {
    designs.Design(rate);
    for (int power = 0; power <= 12; ++power)
    {
      SCOPED_TRACE(testing::Message() << "power " << power << " at " << rate << " Hz");
      const ShapingFilter& filter = designs.ForPower(power);
      const std::vector<double> expected = ReferenceDesign(power, rate);
      EXPECT_EQ(filter.tapCount, rate > 96000.0 ? 0 : power);
      EXPECT_TRUE(SameBits(filter.coefficients, expected));
      if (filter.tapCount > 0)
      {
        EXPECT_NE(expected[0], 0.0) << "a design that shapes nothing proves little";
      }
    }
  }
}

TEST(ShapingDesigns, EveryFilterIsOffBeforeTheFirstDesignAndForRatesBeyondDesign)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  ShapingDesigns designs;
  const auto expectAllOff = [&]
  {
    for (int power = 0; power <= 12; ++power)
    {
      SCOPED_TRACE(power);
      EXPECT_EQ(designs.ForPower(power).tapCount, 0);
      EXPECT_EQ(designs.ForPower(power).coefficients, std::vector<double>(12, 0.0));
    }
  };
  {
    SCOPED_TRACE("before the first design");
    expectAllOff();
  }
  for (const double rate : { 96000.5, 192000.0, inf, 0.0, -48000.0, nan })
  {
    SCOPED_TRACE(rate);
    designs.Design(48000.0);
    ASSERT_EQ(designs.ForPower(12).tapCount, 12);
    designs.Design(rate);
    expectAllOff();
  }
}

TEST(ShapingDesigns, PowersOutsideTheRangeTakeTheNearestDesign)
{
  ShapingDesigns designs;
  designs.Design(48000.0);
  EXPECT_EQ(&designs.ForPower(-1), &designs.ForPower(0));
  EXPECT_EQ(&designs.ForPower(std::numeric_limits<int>::min()), &designs.ForPower(0));
  EXPECT_EQ(&designs.ForPower(13), &designs.ForPower(12));
  EXPECT_EQ(&designs.ForPower(std::numeric_limits<int>::max()), &designs.ForPower(12));
}

} // namespace
} // namespace kit::test
