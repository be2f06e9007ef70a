#pragma once
// The error-feedback filters of every "Shaping Curve" and all thirteen "Psychoacoustic Power"
// settings (0 to 12) for one sample rate. A design depends only on the curve, the rate and the
// power, so all of them are made at once on the main thread when the plug-in activates, before
// the first block, and only read afterwards: the audio thread takes the filter of the curve and
// power a block sees, at that block, without a design, a lock or a wait.

#include "engine/itu468_design.h"
#include "engine/shaping_curve.h"
#include "engine/shaping_design.h"
#include "engine/weighting_curve.h"

#include <array>

namespace kit
{

class ShapingDesigns
{
public:
  static constexpr int kPowerCount = kMaxPower + 1;

  // Main thread. Reserves the storage of every design, so that no later design allocates;
  // until the first design every filter is off.
  ShapingDesigns();

  // Main thread, while no block runs. Designs every power of both curves for sampleRate.
  // Classic shapes nothing above 96 kHz: there, and for a rate that is not a positive number,
  // its filters are off (no taps, 12 zeros). ITU-R 468 designs at any positive finite rate.
  void Design(double sampleRate) noexcept;

  // Any thread. The filter of curve and power, the power taken into 0 … 12.
  [[nodiscard]] const ShapingFilter& For(ShapingCurve curve, int power) const noexcept;
  // Classic's filter of power.
  [[nodiscard]] const ShapingFilter& ForPower(int power) const noexcept { return For(ShapingCurve::kClassic, power); }

private:
  std::array<ShapingFilter, kPowerCount> filters;
  std::array<ShapingFilter, kPowerCount> itu468Filters;
  ShapingFilter work; // the design in progress, with its target curve
  WeightingCurve weightingCurve;
  DesignTables designTables;
  DesignScratch designScratch;
  Itu468Design itu468Design;
};

} // namespace kit
