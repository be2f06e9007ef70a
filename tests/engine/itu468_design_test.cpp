// The ITU-R 468 designs, judged by a second computation of their noise on a dense grid: each
// power keeps its ceilings, weighs less than the power below it, and power 12 reaches the
// weighted figures the curve is for; every zero of every filter lies inside the unit circle.
#include "engine/itu468_design.h"
#include "engine/shaping_designs.h"
#include "reference_noise.h"

#include <gtest/gtest.h>

#include <complex>
#include <limits>
#include <vector>

namespace kit::test
{
namespace
{

using Complex = std::complex<double>;

// The zeros of z^n - c[0] z^(n-1) - … - c[n-1] by the Weierstrass (Durand-Kerner) iteration.
std::vector<Complex> Zeros(std::span<const double> c)
{
  const std::size_t n = c.size();
  const auto p = [&](Complex z)
  {
    Complex value = 1.0;
    for (const double coefficient : c) value = value * z - coefficient;
    return value;
  };
  std::vector<Complex> zeros(n);
  for (std::size_t i = 0; i < n; ++i) zeros[i] = std::pow(Complex(0.4, 0.9), double(i));
  for (int iteration = 0; iteration < 2000; ++iteration)
    for (std::size_t i = 0; i < n; ++i)
    {
      Complex denominator = 1.0;
      for (std::size_t j = 0; j < n; ++j)
        if (j != i) denominator *= zeros[i] - zeros[j];
      zeros[i] -= p(zeros[i]) / denominator;
    }
  return zeros;
}

struct RateCase
{
  double rate;
  double power12AtMostDb; // the weighted figure power 12 must reach
};

// The weighted figures measured through the processing, with a margin, where the curve has
// a stated aim; elsewhere at least what the rates beside them reach.
const RateCase kRates[] = { { 8000.0, -3.0 },    { 44100.0, -8.5 },   { 48000.0, -9.9 },
                            { 88200.0, -21.0 },  { 96000.0, -23.0 },  { 176400.0, -38.0 },
                            { 192000.0, -40.0 }, { 384000.0, -40.0 }, { 768000.0, -40.0 } };

TEST(Itu468Design, EveryPowerKeepsItsCeilingsAndWeighsLessThanTheOneBelow)
{
  ShapingDesigns designs;
  for (const RateCase& r : kRates)
  {
    designs.Design(r.rate);
    double previousDb = 0.0; // power 0: plain TPDF
    EXPECT_EQ(designs.For(ShapingCurve::kItu468, 0).tapCount, 0);
    for (int power = 1; power <= 12; ++power)
    {
      SCOPED_TRACE(testing::Message() << "power " << power << " at " << r.rate << " Hz");
      const ShapingFilter& filter = designs.For(ShapingCurve::kItu468, power);
      ASSERT_EQ(filter.tapCount, kItu468Taps);
      const std::span<const double> c(filter.coefficients.data(), std::size_t(filter.tapCount));
      const NoiseFigures figures = ReferenceNoiseFigures(c, r.rate);
      const Itu468Ceilings ceilings = Itu468CeilingsOf(power);
      EXPECT_LE(figures.totalDb, ceilings.totalDb + 1e-6);
      EXPECT_LE(figures.peakDb, ceilings.peakDb + 1e-6);
      EXPECT_LT(figures.weightedDb, previousDb - 0.05);
      previousDb = figures.weightedDb;
      if (power == 12)
      {
        EXPECT_LE(figures.weightedDb, r.power12AtMostDb);
      }

      double largest = 0.0;
      for (const Complex zero : Zeros(c)) largest = std::max(largest, std::abs(zero));
      EXPECT_LT(largest, 1.0) << "a zero on or outside the unit circle";
    }
  }
}

TEST(Itu468Design, TheCeilingsGrowWithThePowerToTenAndFifteenDecibels)
{
  EXPECT_EQ(Itu468CeilingsOf(0).totalDb, 0.0);
  EXPECT_EQ(Itu468CeilingsOf(12).totalDb, 10.0);
  EXPECT_EQ(Itu468CeilingsOf(12).peakDb, 15.0);
  for (int power = 1; power <= 12; ++power)
  {
    EXPECT_GT(Itu468CeilingsOf(power).totalDb, Itu468CeilingsOf(power - 1).totalDb);
    EXPECT_GT(Itu468CeilingsOf(power).peakDb, Itu468CeilingsOf(power - 1).peakDb);
  }
}

// Without a rate to design for, every power is plain TPDF; the Classic designs above 96 kHz
// are off, the ITU-R 468 ones are not.
TEST(Itu468Design, RatesThatAreNotPositiveNumbersDesignNothing)
{
  ShapingDesigns designs;
  for (const double rate : { 0.0, -48000.0, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN() })
  {
    SCOPED_TRACE(rate);
    designs.Design(48000.0);
    ASSERT_EQ(designs.For(ShapingCurve::kItu468, 12).tapCount, kItu468Taps);
    designs.Design(rate);
    for (int power = 0; power <= 12; ++power)
    {
      EXPECT_EQ(designs.For(ShapingCurve::kItu468, power).tapCount, 0);
      EXPECT_EQ(designs.For(ShapingCurve::kItu468, power).coefficients, std::vector<double>(16, 0.0));
    }
  }
  designs.Design(192000.0);
  EXPECT_EQ(designs.For(ShapingCurve::kClassic, 12).tapCount, 0);
  EXPECT_EQ(designs.For(ShapingCurve::kItu468, 12).tapCount, kItu468Taps);
}

} // namespace
} // namespace kit::test
