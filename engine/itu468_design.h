#pragma once
// Design of the "ITU-R 468" error-feedback filters. The loop's error (requantisation plus
// high-pass triangular dither) has the spectrum E(w) = (3 - 2 cos w) / 12 steps^2, and the
// filter H(z) = 1 - sum c[i] z^-(i+1) shapes it into the output noise E |H|^2. For each power
// the monic filter of kItu468Taps taps that minimises that noise weighted by ITU-R BS.468-4
// (cut at 20 kHz) is found under two ceilings relative to plain TPDF (1/4 step^2 at every
// frequency): the total noise and the peak of its density. With a multiplier lambda on the
// total, the problem is linear prediction of the spectrum E (W + lambda), solved by
// Levinson-Durbin, whose reflection coefficients inside (-1, 1) make H minimum phase; lambda is
// the smallest that keeps both ceilings, with a margin for their measurement. Main thread, at
// activation; sized at construction, a design never allocates.

#include "engine/shaping_design.h"

#include <array>
#include <span>
#include <vector>

namespace kit
{

inline constexpr int kItu468Taps = 16;

// The ceilings of one power, in dB relative to plain TPDF: both grow in proportion to the
// power, to +10 dB total noise and +15 dB peak density at power 12, so that each power weighs
// less than the one below it.
struct Itu468Ceilings
{
  double totalDb;
  double peakDb;
};
[[nodiscard]] Itu468Ceilings Itu468CeilingsOf(int power) noexcept;

// Spectrum of the loop's error at w radians per sample, in steps^2: first-difference TPDF
// (2 - 2 cos w) / 12 plus the white requantisation error 1/12.
[[nodiscard]] double LoopErrorSpectrum(double radians) noexcept;

class Itu468Design
{
public:
  // Main thread. Makes the tables every design reads. Allocates.
  Itu468Design();

  // Main thread. Designs powers 1 … kMaxPower for sampleRate into filters[1 …] (filters[0]
  // and any filter past kMaxPower are left alone): kItu468Taps coefficients each, or none (tapCount 0,
  // plain TPDF) for a rate that is not a positive finite number or a power no filter meets
  // the ceilings of. A filter with room for kItu468Taps coefficients is never reallocated.
  void Design(double sampleRate, std::span<ShapingFilter> filters) noexcept;

private:
  using Lags = std::array<double, kItu468Taps + 1>;

  // Whether the filter a[0 … 16] (a[0] = 1, c[i] = -a[i + 1]) keeps the ceilings, given as
  // power ratios: its total noise exactly, its peak density on a grid.
  [[nodiscard]] bool KeepsCeilings(const Lags& a, double totalLimit, double peakLimit) const noexcept;

  std::vector<double> cosines;      // a whole turn of cosines, in equal steps
  std::vector<double> peakCosines;  // cos(k w_i) at each point of the peak grid, lag by lag from 1
  std::vector<double> peakSpectrum; // the loop error's spectrum at each point of the peak grid
};

} // namespace kit
