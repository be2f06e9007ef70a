#include "tools/render/itu468_weighting.h"

#include <cmath>

namespace kit::render
{

double Itu468PowerGain(double f) noexcept
{
  if (!(f > 0.0) || f >= kItu468CutHz) return 0.0;
  // The response of the standard's weighting network as a ratio of polynomials in f, raised by
  // the network's 18.2 dB loss at 1 kHz, where the standard puts 0 dB.
  const double f2 = f * f;
  const double h1 =
      -4.737338981378384e-24 * f2 * f2 * f2 + 2.043828333606125e-15 * f2 * f2 - 1.363894795463638e-07 * f2 + 1.0;
  const double h2 = 1.306612257412824e-19 * f2 * f2 * f - 2.118150887518656e-11 * f2 * f + 5.559488023498642e-04 * f;
  const double response = 1.246332637532143e-04 * f / std::sqrt(h1 * h1 + h2 * h2);
  const double unity = std::pow(10.0, 18.2 / 20.0);
  const double amplitude = response * unity;
  return amplitude * amplitude;
}

} // namespace kit::render
