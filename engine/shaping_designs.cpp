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
}

void ShapingDesigns::Design(double sampleRate) noexcept
{
  const bool designable = sampleRate > 0.0 && sampleRate <= 96000.0;
  if (designable) FillCurveLevels(designTables, sampleRate, weightingCurve);
  for (int power = 0; power < kPowerCount; ++power)
  {
    ShapingFilter& filter = filters[std::size_t(power)];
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
}

const ShapingFilter& ShapingDesigns::ForPower(int power) const noexcept
{
  return filters[std::size_t(std::clamp(power, 0, kPowerCount - 1))];
}

} // namespace kit
