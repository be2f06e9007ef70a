#pragma once
// The noise weighting of ITU-R BS.468-4: the response in dB (0 dB at 1 kHz, +12.2 dB at
// 6.3 kHz) and, for measuring noise, its power gain with the band cut at 20 kHz. Pure
// functions of the frequency: any thread.

namespace kit
{

// The band the weighted noise is measured in ends here; above it the weight is 0.
inline constexpr double kItu468BandHz = 20000.0;

// The BS.468-4 weighting response at frequencyHz, in dB; minus infinity at 0 Hz.
[[nodiscard]] double Itu468ResponseDb(double frequencyHz) noexcept;

// The same as a power gain (10^(dB/10)), 0.0 at 0 Hz, above kItu468BandHz and for a
// frequency that is not a number.
[[nodiscard]] double Itu468PowerWeight(double frequencyHz) noexcept;

} // namespace kit
