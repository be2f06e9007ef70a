#pragma once
// A second, plain computation of what an error-feedback filter does to the noise, for tests:
// the loop's error (requantisation plus first-difference TPDF, (3 - 2 cos w) / 12 steps^2)
// through 1 - sum c[i] z^-(i+1), on a dense grid of frequencies, summed by the trapezoid rule,
// each figure in dB relative to plain TPDF (1/4 step^2 at every frequency). The BS.468-4
// weighting is written out here as the recommendation gives it, in dB.

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <span>
#include <vector>

namespace kit::test
{

inline double ReferenceItu468Db(double hz)
{
  const double h1 = -4.737338981378384e-24 * std::pow(hz, 6) + 2.043828333606125e-15 * std::pow(hz, 4) -
                    1.363894795463638e-7 * std::pow(hz, 2) + 1.0;
  const double h2 = 1.306612257412824e-19 * std::pow(hz, 5) - 2.118150887518656e-11 * std::pow(hz, 3) +
                    5.559488023498642e-4 * hz;
  const double response = 1.246332637532143e-4 * hz / std::sqrt(h1 * h1 + h2 * h2);
  return 18.2 + 20.0 * std::log10(response);
}

struct NoiseFigures
{
  double weightedDb; // weighted by BS.468-4, cut at 20 kHz
  double totalDb;    // over 0 … half the rate
  double peakDb;     // the density's largest value
};

inline NoiseFigures ReferenceNoiseFigures(std::span<const double> coefficients, double rate, int points = 1 << 16)
{
  double weighted = 0.0;
  double plainWeighted = 0.0;
  double total = 0.0;
  double peak = 0.0;
  for (int i = 0; i <= points; ++i)
  {
    const double w = std::numbers::pi * double(i) / double(points);
    const std::complex<double> delay = std::polar(1.0, -w);
    std::complex<double> h = 1.0;
    std::complex<double> delays = 1.0;
    for (const double c : coefficients)
    {
      delays *= delay;
      h -= c * delays;
    }
    const double density = std::norm(h) * (3.0 - 2.0 * std::cos(w)) / 12.0 / 0.25;
    const double end = i == 0 || i == points ? 0.5 : 1.0;
    const double hz = w * rate / (2.0 * std::numbers::pi);
    const double weight = hz > 0.0 && hz <= 20000.0 ? std::pow(10.0, ReferenceItu468Db(hz) / 10.0) : 0.0;
    weighted += end * weight * density;
    plainWeighted += end * weight;
    total += end * density;
    peak = std::max(peak, density);
  }
  return { 10.0 * std::log10(weighted / plainWeighted), 10.0 * std::log10(total / points), 10.0 * std::log10(peak) };
}

} // namespace kit::test
