// The noise weighting of ITU-R BS.468-4 as the renderer's report applies it: the standard's
// response, 0 dB at 1 kHz and +12.2 dB at 6.3 kHz, given no weight from 20 kHz on, where the
// standard leaves the audio band. Pure functions; any thread.
#pragma once

namespace kit::render
{

// Where the report cuts the weighting off.
inline constexpr double kItu468CutHz = 20000.0;

// The weighting's power gain at frequencyHz (its amplitude response squared); 0 at and above
// kItu468CutHz, at 0 Hz and for a frequency that is not a positive number.
[[nodiscard]] double Itu468PowerGain(double frequencyHz) noexcept;

} // namespace kit::render
