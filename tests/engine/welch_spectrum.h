#pragma once
// Power spectra for the tests that judge noise: Welch's estimate with half-overlapping Hann
// windows over a plain radix-2 FFT.

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace kit::test
{

using Complex = std::complex<double>;

// In-place iterative radix-2 FFT, forward.
inline void Fft(std::vector<Complex>& data)
{
  const std::size_t n = data.size();
  for (std::size_t i = 1, j = 0; i < n; ++i)
  {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(data[i], data[j]);
  }
  for (std::size_t length = 2; length <= n; length <<= 1)
  {
    const Complex root = std::polar(1.0, -2.0 * std::numbers::pi / double(length));
    for (std::size_t start = 0; start < n; start += length)
    {
      Complex w = 1.0;
      for (std::size_t k = 0; k < length / 2; ++k, w *= root)
      {
        const Complex even = data[start + k];
        const Complex odd = data[start + k + length / 2] * w;
        data[start + k] = even + odd;
        data[start + k + length / 2] = even - odd;
      }
    }
  }
}

// Welch estimate with Hann windows of `size` samples, half overlapping; bin k is k/size of
// the sample rate. A white sequence of variance s2 reads s2 in every bin.
inline std::vector<double> PowerSpectrum(const std::vector<double>& samples, std::size_t size)
{
  std::vector<double> window(size);
  double windowPower = 0.0;
  for (std::size_t i = 0; i < size; ++i)
  {
    window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(size));
    windowPower += window[i] * window[i];
  }
  std::vector<double> power(size / 2 + 1, 0.0);
  int segments = 0;
  for (std::size_t start = 0; start + size <= samples.size(); start += size / 2, ++segments)
  {
    std::vector<Complex> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = samples[start + i] * window[i];
    Fft(data);
    for (std::size_t k = 0; k < power.size(); ++k) power[k] += std::norm(data[k]) / windowPower;
  }
  for (double& p : power) p /= segments;
  return power;
}

} // namespace kit::test
