/*
 * Builds and holds the classic and ITU-R 468 error-feedback filters for each power 0 … 12 at one
 * sample rate; Design overwrites them all, and For picks one filter by curve and clamped power.
 */
#include "engine/shaping_designs.h"

#include <algorithm>

namespace kit
{

ShapingDesigns::ShapingDesigns()
{
  work.coefficients.reserve(kMaxShapingTaps);
  work.targetCurve.reserve(kShapingGridSize / 2);
  PrepareDesignTables(designTables);
  for (ShapingFilter& filter : filters) filter.coefficients.assign(kMaxShapingTaps, 0.0);
  for (ShapingFilter& filter : itu468Filters) filter.coefficients.assign(kItu468Taps, 0.0);
}

void ShapingDesigns::Design(double sampleRate) noexcept
{
  // A NaN rate fails both comparisons, so it is treated like a non-positive one.
  const bool designable = sampleRate > 0.0 && sampleRate <= 96000.0;
  if (designable) FillCurveLevels(designTables, sampleRate, weightingCurve);
  for (int power = 0; power < kPowerCount; ++power)
  {
    ShapingFilter& filter = filters[std::size_t(power)];
    // Classic power n gets n taps, so power 0 is always off.
    const int taps = designable ? power : 0;
    if (taps == 0)
    {
      // Switched off: 12 zero coefficients, none of them used.
      filter.coefficients.assign(kMaxShapingTaps, 0.0);
      filter.tapCount = 0;
      continue;
    }
    ResizeFilter(work, taps, kShapingGridSize);
    ComputeCoefficients(work, designTables, designScratch);
    filter.coefficients.assign(work.coefficients.begin(), work.coefficients.end());
    filter.tapCount = taps;
  }
  itu468Design.Design(sampleRate, itu468Filters);
}

const ShapingFilter& ShapingDesigns::For(ShapingCurve curve, int power) const noexcept
{
  // Out-of-range powers take the nearest end: 20 gives 12 and -3 gives 0. Any curve other than
  // ITU-R 468 reads the classic filters.
  const std::size_t index = std::size_t(std::clamp(power, 0, kPowerCount - 1));
  return curve == ShapingCurve::kItu468 ? itu468Filters[index] : filters[index];
}

} // namespace kit
