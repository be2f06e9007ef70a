#include "editor/frequency_axis.h"

#include <algorithm>
#include <cmath>

namespace kit::ui
{

namespace
{

constexpr double kLowestShownHz = 100.0;
constexpr double kHighestShownHz = 20000.0;

// 4096^(−hz / 44100 Hz): the warp a 4096-point transform's bins get from N^(−bin / N) at
// 44.1 kHz, which puts 1 kHz at about 16 % of the screen and 10 kHz at 87 %. It is tied to the
// frequency, not to the bin, so the screen and its marks look alike at every rate.
double Warp(double hz) noexcept
{
  constexpr double kWarpRate = 44100.0;
  return std::exp(-hz * std::log(4096.0) / kWarpRate);
}

} // namespace

FrequencyAxis::FrequencyAxis(double sampleRate) noexcept
    : lowestHz(kLowestShownHz)
    , highestHz(std::clamp(0.5 * (sampleRate > 0.0 && std::isfinite(sampleRate) ? sampleRate : 44100.0), lowestHz,
                           kHighestShownHz))
    , lowestWarp(Warp(lowestHz))
    , warpSpan(Warp(highestHz) - lowestWarp)
{
}

double FrequencyAxis::Position(double hz, double width) const noexcept
{
  if (warpSpan == 0.0) return 0.0;
  return (Warp(hz) - lowestWarp) / warpSpan * width;
}

} // namespace kit::ui
