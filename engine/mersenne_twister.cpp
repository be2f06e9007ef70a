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
  return shifted ^ (y >> 1) ^ ((0u - (y & 1u)) & kMatrix);
}

using State = std::array<uint32_t, MersenneTwister::kStateWords>;

[[gnu::always_inline]] inline void TwistWords(State& state) noexcept
{
  // Three runs without wrap-around, so that each loop is a plain pass over the array.
  std::size_t i = 0;
  for (; i < state.size() - kShift; ++i) state[i] = Mix(state[i], state[i + 1], state[i + kShift]);
  for (; i < state.size() - 1; ++i) state[i] = Mix(state[i], state[i + 1], state[i + kShift - state.size()]);
  state[state.size() - 1] = Mix(state[state.size() - 1], state[0], state[kShift - 1]);
}

#if defined(__x86_64__)
// Eight words at a time where the processor has AVX2: the same integer operations.
[[gnu::target("avx2")]] void TwistWide(State& state) noexcept
{
  TwistWords(state);
}
#endif

} // namespace

void MersenneTwister::Seed(uint32_t seed) noexcept
{
  state[0] = seed;
  for (std::size_t i = 1; i < kStateWords; ++i)
    state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + uint32_t(i);
  index = kStateWords;
}

void MersenneTwister::Twist() noexcept
{
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2"))
    TwistWide(state);
  else
#endif
    TwistWords(state);
  index = 0;
}

template <class Output>
void MersenneTwister::Draw(uint32_t* words, std::size_t count, const Output& output) noexcept
{
  while (count > 0)
  {
    if (index == kStateWords) Twist();
    const std::size_t run = std::min(count, kStateWords - index);
    const uint32_t* source = state.data() + index;
    for (std::size_t i = 0; i < run; ++i) words[i] = output(source[i]);
    index += run;
    words += run;
    count -= run;
  }
}

void MersenneTwister::Generate(uint32_t* words, std::size_t count) noexcept
{
  Draw(words, count, [](uint32_t y) { return Temper(y); });
}

void MersenneTwister::GenerateUntempered(uint32_t* words, std::size_t count) noexcept
{
  Draw(words, count, [](uint32_t y) { return y; });
}

} // namespace kit
