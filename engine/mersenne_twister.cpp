/*
 * Seeds the MT19937 state, renews its 624 words by the twist and copies them out untempered in
 * bulk. Seed sets the index to the end, so the first draw twists first. The twist takes the AVX2
 * build when the processor reports AVX2, otherwise the portable one; both run TwistWords.
 */
#include "engine/mersenne_twister.h"

#include <algorithm>

namespace kit
{

namespace
{

constexpr std::size_t kShift = 397;
constexpr uint32_t kMatrix = 0x9908b0dfu;

inline uint32_t Mix(uint32_t upper, uint32_t lower, uint32_t shifted) noexcept
{
  const uint32_t y = (upper & 0x80000000u) | (lower & 0x7fffffffu);
  // 0u - 1 is all ones, so the matrix is XORed in exactly when y is odd, without a branch.
  return shifted ^ (y >> 1) ^ ((0u - (y & 1u)) & kMatrix);
}

[[gnu::always_inline]] inline void TwistWords(MersenneTwisterState& state) noexcept
{
  // Three runs without wrap-around, so that each loop is a plain pass over the array.
  std::size_t i = 0;
  for (; i < state.size() - kShift; ++i) state[i] = Mix(state[i], state[i + 1], state[i + kShift]);
  // Here i + kShift passes the end, so the index wraps to words the first run has already renewed.
  for (; i < state.size() - 1; ++i) state[i] = Mix(state[i], state[i + 1], state[i + kShift - state.size()]);
  state[state.size() - 1] = Mix(state[state.size() - 1], state[0], state[kShift - 1]);
}

#if defined(__x86_64__)
// Eight words at a time: the same integer operations.
[[gnu::target("avx2")]] void TwistAvx2(MersenneTwisterState& state) noexcept
{
  TwistWords(state);
}
#endif

} // namespace

void TwistPortable(MersenneTwisterState& state) noexcept
{
  TwistWords(state);
}

bool TwistWide(MersenneTwisterState& state) noexcept
{
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2")) return false;
  TwistAvx2(state);
  return true;
#else
  static_cast<void>(state);
  return false;
#endif
}

void MersenneTwister::Seed(uint32_t seed) noexcept
{
  state[0] = seed;
  for (std::size_t i = 1; i < kStateWords; ++i)
    state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + uint32_t(i);
  index = kStateWords;
}

void MersenneTwister::Twist() noexcept
{
  if (!TwistWide(state)) TwistPortable(state);
  index = 0;
}

void MersenneTwister::GenerateUntempered(uint32_t* words, std::size_t count) noexcept
{
  while (count > 0)
  {
    if (index == kStateWords) Twist();
    // Copies up to the end of the state, then twists: at index 600 a request for 100 words takes
    // 24, twists, then takes 76.
    const std::size_t run = std::min(count, kStateWords - index);
    std::copy_n(state.data() + index, run, words);
    index += run;
    words += run;
    count -= run;
  }
}

} // namespace kit
