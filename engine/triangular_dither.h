#pragma once
// Triangular (TPDF) dither from the random engine's words: each uniform in [0, 1) takes two
// words; with noise shaping a frame's dither is the first difference of successive uniforms
// (high-pass), without it the sum of two uniforms less one. The processor and its kernel
// both draw this way. Any thread.

#include <cstdint>

namespace kit
{

// Engine words one dithered frame draws: one uniform with noise shaping, two without.
constexpr int WordsPerFrame(bool shaped) noexcept
{
  return shaped ? 2 : 4;
}

// The uniform of words[0] and words[1]: 53 random bits, the second word supplies the high 32,
// the first the low 21.
inline double UniformFromWords(const uint32_t* words) noexcept
{
  const uint64_t bits = (uint64_t(words[1]) << 21) + (words[0] >> 11);
  return double(int64_t(bits)) * 0x1p-53; // below 2^53: exact as a signed value
}

} // namespace kit
