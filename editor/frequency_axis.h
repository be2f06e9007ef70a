// The frequency axis of the editor's screen, shared by the spectrum graphs (where each bin's
// column lies) and the grid (where each frequency's mark lies): 100 Hz at the left edge, 20 kHz
// or the Nyquist frequency, whichever is lower, at the right edge, and in between a warp that
// spreads low frequencies and crowds high ones. Plain value; any thread.
#pragma once

namespace kit::ui
{

class FrequencyAxis
{
public:
  // A rate that is not a positive number counts as 44.1 kHz; below 200 Hz the axis has no extent.
  explicit FrequencyAxis(double sampleRate) noexcept;

  [[nodiscard]] double LowestHz() const noexcept { return lowestHz; }
  [[nodiscard]] double HighestHz() const noexcept { return highestHz; }
  // Where hz lies on a screen width units wide: 0 at LowestHz, width at HighestHz; beyond them
  // below 0 or above width. 0 for every frequency when the axis has no extent.
  [[nodiscard]] double Position(double hz, double width) const noexcept;

private:
  double lowestHz;
  double highestHz;
  double lowestWarp;
  double warpSpan;
};

} // namespace kit::ui
