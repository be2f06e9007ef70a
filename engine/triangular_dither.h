#pragma once
// Triangular (TPDF) dither from the random engine's words: each uniform in [0, 1) takes two
// words, 53 random bits of which the second word supplies the high 32 and the first the low
// 21; with noise shaping a frame's dither is the first difference of successive uniforms
// (high-pass), without it the sum of two uniforms less one. The requantisation kernel makes
// the dither this way. Any thread.

namespace kit
{

// Engine words one dithered frame draws: one uniform with noise shaping, two without.
constexpr int WordsPerFrame(bool shaped) noexcept
{
  return shaped ? 2 : 4;
}

} // namespace kit
