#pragma once
// MT19937, the standard 32-bit Mersenne Twister, with bulk generation: the dither draws a
// whole period's words at once and leaves their tempering to the kernel that uses them.
// Produces exactly the sequence of std::mt19937 for the same seed. Not thread-safe: the
// audio thread owns it once processing runs.

#include <array>
#include <cstddef>
#include <cstdint>

namespace kit
{

class MersenneTwister
{
public:
  static constexpr std::size_t kStateWords = 624;

  explicit MersenneTwister(uint32_t seed) noexcept { Seed(seed); }

  void Seed(uint32_t seed) noexcept;

  uint32_t operator()() noexcept
  {
    if (index == kStateWords) Twist();
    return Temper(state[index++]);
  }

  // The next count words of the sequence, in order, before their tempering, for a consumer
  // that tempers them where it has time to spare: Temper(words[i]) is the sequence's word.
  void GenerateUntempered(uint32_t* words, std::size_t count) noexcept;

  static uint32_t Temper(uint32_t y) noexcept
  {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    return y ^ (y >> 18);
  }

private:
  void Twist() noexcept;

  std::array<uint32_t, kStateWords> state {};
  std::size_t index = kStateWords;
};

// The twist of the engine's state words, the step that makes the next 624 words: as every
// processor runs it, and eight words at a time where the processor has AVX2 (false, with the
// state untouched, where it has not). Both give the same words; the engine takes the second
// where it can.
using MersenneTwisterState = std::array<uint32_t, MersenneTwister::kStateWords>;
void TwistPortable(MersenneTwisterState& state) noexcept;
[[nodiscard]] bool TwistWide(MersenneTwisterState& state) noexcept;

} // namespace kit
