// A "Shaping Curve" value names its curve as the parameter's whole numbers do, whatever value
// a host sends.
#include "engine/shaping_curve.h"

#include <gtest/gtest.h>

#include <limits>

namespace kit
{
namespace
{

TEST(ShapingCurve, ValuesAreTruncatedIntoTheRange)
{
  struct Case
  {
    double value;
    ShapingCurve expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = { { 0.0, ShapingCurve::kClassic },
                         { 0.999, ShapingCurve::kClassic },
                         { 1.0, ShapingCurve::kItu468 },
                         { 1.7, ShapingCurve::kItu468 },
                         { 9.0, ShapingCurve::kItu468 },
                         { -1.0, ShapingCurve::kClassic },
                         { inf, ShapingCurve::kItu468 },
                         { -inf, ShapingCurve::kClassic },
                         { std::numeric_limits<double>::quiet_NaN(), ShapingCurve::kClassic } };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CurveOfValue(c.value), c.expected);
  }
}

} // namespace
} // namespace kit
