#pragma once
// The error-feedback filters of all thirteen "Psychoacoustic Power" settings (0 to 12) for one
// sample rate. A design depends only on the rate and the power, so all of them are made at
// once on the main thread when the plug-in activates, before the first block, and only read
// afterwards: the audio thread takes the filter of the power a block sees, at that block,
// without a design, a lock or a wait.

#include "engine/shaping_design.h"
#include "engine/weighting_curve.h"

#include <array>

namespace kit
{

class ShapingDesigns
{
public:
  static constexpr int kPowerCount = kMaxShapingTaps + 1;

  // Main thread. Reserves the storage of every design, so that no later design allocates;
  // until the first design every filter is off.
  ShapingDesigns();

  // Main thread, while no block runs. Designs every power for sampleRate. Above 96 kHz, and
  // for a rate that is not a positive number, every filter is off: no taps, 12 zeros.
  void Design(double sampleRate) noexcept;

  // Any thread. The filter of power, which is taken into 0 … 12.
  [[nodiscard]] const ShapingFilter& ForPower(int power) const noexcept;

private:
  std::array<ShapingFilter, kPowerCount> filters;
  ShapingFilter work; // the design in progress, with its target curve
  WeightingCurve weightingCurve;
  DesignTables designTables;
  DesignScratch designScratch;
};

} // namespace kit
