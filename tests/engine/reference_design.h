#pragma once
// A second, deliberately plain implementation of the noise-shaping design for tests: the
// breakpoints in a std::map, the normal equations as a vector of rows, each step written out
// in the order of the algorithm (target curve, autocorrelation, Cholesky factor, its inverse,
// the inverse matrix, the coefficients). The engine's designs must match it bit for bit.

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <numbers>
#include <vector>

namespace kit::test
{

// The weighting curve in dB at frequencyHz for sampleRate.
inline double ReferenceCurveDb(double frequencyHz, double sampleRate)
{
  std::map<int, double> breakpoints { { 0, 10.0 },    { 540, 1.8 },   { 840, 2.4 },   { 3400, -10.0 },
                                      { 9000, 15.0 }, { 12500, 9.0 }, { 18500, 40.0 } };
  if (sampleRate > 48000.0)
  {
    breakpoints.emplace(int(0.95 * sampleRate / 2.0), 0.0);
    breakpoints.emplace(int(sampleRate / 2.0), 40.0);
  }
  const auto hi = breakpoints.lower_bound(int(frequencyHz));
  if (hi == breakpoints.begin()) return hi->second;
  if (hi == breakpoints.end()) return breakpoints.rbegin()->second;
  const auto lo = std::prev(hi);
  const double t = (frequencyHz - lo->first) / (hi->first - lo->first);
  return lo->second + (hi->second - lo->second) * (1.0 - std::cos(std::numbers::pi * t)) / 2.0;
}

// The coefficients for power at sampleRate: twelve zeros when shaping is off (power 0, or a
// rate above 96 kHz) and when the normal equations cannot be solved, else power entries.
inline std::vector<double> ReferenceDesign(int power, double sampleRate)
{
  const int n = sampleRate > 96000.0 ? 0 : power;
  if (n == 0) return std::vector<double>(12, 0.0);
  std::vector<double> zeros(std::size_t(n), 0.0);

  std::vector<double> target(2048);
  for (int i = 0; i < 2048; ++i)
    target[std::size_t(i)] = std::pow(10.0, -ReferenceCurveDb(i * sampleRate * 0x1p-12, sampleRate) * n / 200.0);

  std::vector<double> r(std::size_t(n + 1));
  for (int k = 0; k <= n; ++k)
  {
    double sum = 0.0;
    for (int e = 0; e < 2048; ++e) sum += target[std::size_t(e)] * std::cos(e * 2.0 * std::numbers::pi * k / 2048.0);
    r[std::size_t(k)] = (1.0 / 2048.0) * sum;
  }

  using Matrix = std::vector<std::vector<double>>;
  const std::size_t size = std::size_t(n);
  Matrix a(size, std::vector<double>(size));
  for (int k = 0; k < n; ++k)
    for (int l = 0; l < n; ++l) a[std::size_t(k)][std::size_t(l)] = r[std::size_t(std::abs(k - l))];

  // Cholesky: A = L L^T.
  Matrix l(size, std::vector<double>(size, 0.0));
  for (std::size_t j = 0; j < size; ++j)
    for (std::size_t k = j; k < size; ++k)
    {
      double b = a[j][k];
      for (std::size_t m = 0; m < j; ++m) b -= l[j][m] * l[k][m];
      if (k == j)
      {
        if (!(b > 0.0)) return zeros;
        l[j][j] = std::sqrt(b);
      }
      else
        l[k][j] = b / l[j][j];
    }

  // W = L^-1, column by column.
  Matrix w = l;
  for (std::size_t j = 0; j < size; ++j)
  {
    if (w[j][j] == 0.0) return zeros;
    w[j][j] = 1.0 / w[j][j];
    for (std::size_t i = j + 1; i < size; ++i)
    {
      double sum = 0.0;
      for (std::size_t k = j; k < i; ++k) sum += w[i][k] * w[k][j];
      w[i][j] = -sum / w[i][i];
    }
  }

  // A^-1 = W^T W.
  Matrix inverse(size, std::vector<double>(size));
  for (std::size_t i = 0; i < size; ++i)
    for (std::size_t j = i; j < size; ++j)
    {
      double sum = 0.0;
      for (std::size_t k = j; k < size; ++k) sum += w[k][i] * w[k][j];
      inverse[i][j] = sum;
      inverse[j][i] = sum;
    }

  std::vector<double> coefficients(size);
  for (std::size_t k = 0; k < size; ++k)
  {
    double c = 0.0;
    for (std::size_t m = 0; m < size; ++m) c += inverse[k][m] * r[m + 1];
    coefficients[k] = c;
  }
  return coefficients;
}

} // namespace kit::test
