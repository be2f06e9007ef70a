#include "engine/itu468_weighting.h"

#include <cmath>

namespace kit
{

namespace
{

// The squared magnitude of the BS.468-4 network, 1 at 1 kHz less 18.2 dB: the ratio of
// (k f)^2 to h1^2 + h2^2, h1 and h2 the published polynomials in f.
double SquaredResponse(double f) noexcept
{
  const double f2 = f * f;
  const double h1 = ((-4.737338981378384e-24 * f2 + 2.043828333606125e-15) * f2 - 1.363894795463638e-7) * f2 + 1.0;
  const double h2 = ((1.306612257412824e-19 * f2 - 2.118150887518656e-11) * f2 + 5.559488023498642e-4) * f;
  const double k = 1.246332637532143e-4 * f;
  return k * k / (h1 * h1 + h2 * h2);
}

// 18.2 dB as a power gain (10^1.82): the curve's own normalisation to 0 dB at 1 kHz.
constexpr double kNormalisation = 66.06934480075961;

} // namespace

double Itu468ResponseDb(double frequencyHz) noexcept
{
  return 18.2 + 10.0 * std::log10(SquaredResponse(std::fabs(frequencyHz)));
}

double Itu468PowerWeight(double frequencyHz) noexcept
{
  if (!(frequencyHz > 0.0 && frequencyHz <= kItu468BandHz)) return 0.0;
  return kNormalisation * SquaredResponse(frequencyHz);
}

} // namespace kit
