#include "engine/requantise_kernel.h"

#include "engine/shaping_design.h"

#include <array>
#include <bit>
#include <cmath>
#include <utility>

#if defined(__x86_64__)
#include <smmintrin.h>
#endif

namespace kit
{

namespace
{

// Lane 0 and lane 1 side by side: every operation acts on each lane alone, with the rounding
// of the scalar operation, so the two channels' recursions run in one instruction stream.
using Pair = double __attribute__((vector_size(16)));
using WordPair = uint64_t __attribute__((vector_size(16)));

// floor() without a library call on baseline x86-64: exact for every double (integers
// beyond 2^52, infinities and NaN are returned as they are).
struct TruncatingFloor
{
  static double Floor(double x) noexcept
  {
    if (!(std::fabs(x) < 0x1p52)) return x;
    const double truncated = static_cast<double>(static_cast<int64_t>(x));
    return truncated > x ? truncated - 1.0 : truncated;
  }
  Pair operator()(Pair x) const noexcept { return Pair { Floor(x[0]), Floor(x[1]) }; }
};

#if defined(__x86_64__)
// One rounding instruction for both lanes (SSE4.1).
struct RoundingFloor
{
  [[gnu::target("sse4.1")]] Pair operator()(Pair x) const noexcept { return _mm_floor_pd(x); }
};
#else
// std::floor, a single instruction in the baseline of other targets.
struct RoundingFloor
{
  Pair operator()(Pair x) const noexcept { return Pair { std::floor(x[0]), std::floor(x[1]) }; }
};
#endif

// The i-th newest error of each lane's ring of taps entries, in grid steps.
Pair NewestErrors(const KernelLane* lanes, int laneCount, int i, int taps, double scale) noexcept
{
  const auto newest = [&](const ChannelDitherState& state)
  { return state.errorHistory[std::size_t((state.historyPos + i) % taps)]; };
  return Pair { newest(*lanes[0].state), laneCount == 2 ? newest(*lanes[1].state) : 0.0 } * scale;
}

// Writes the errors (in grid steps) back into each channel's ring as a frame-by-frame ring
// would have left them after frames frames: the position moves back one entry per frame.
template <class Errors>
void StoreErrors(const Errors& errors, KernelLane* lanes, int laneCount, int taps, int frames,
                 double inverseScale) noexcept
{
  for (int lane = 0; lane < laneCount; ++lane)
  {
    ChannelDitherState& state = *lanes[lane].state;
    const int position = ((state.historyPos - frames % taps) % taps + taps) % taps;
    for (int i = 0; i < taps; ++i)
      state.errorHistory[std::size_t((position + i) % taps)] = errors(i)[lane] * inverseScale;
    state.historyPos = position;
  }
}

// The last Taps errors, newest first, for a tap count known when compiling: the feedback's terms
// unroll. The newest error stays in a register, where the next frame's feedback starts from it;
// the older ones wait in a ring kept twice over, read at known offsets from its position, so
// that nothing on the path from one frame's error to the next is spilled or shifted.
template <int Taps>
class RegisterHistory
{
public:
  static constexpr bool kShaped = Taps > 0;

  RegisterHistory(const KernelBlock& block, const KernelLane* lanes, int laneCount) noexcept
  {
    for (int i = 0; i < Taps; ++i)
    {
      const std::size_t index = std::size_t(i);
      coefficients[index] = Pair { block.coefficients[i], block.coefficients[i] };
      ring[index] = ring[index + std::size_t(Taps)] = NewestErrors(lanes, laneCount, i, Taps, block.scale);
    }
    if constexpr (Taps > 0) newest = ring[0];
  }

  // The newest error meets coefficient 0; subtracted term by term in that order.
  [[gnu::always_inline]] Pair Feedback(Pair v) const noexcept
  {
    if constexpr (Taps > 0)
    {
      v = v - newest * coefficients[0];
      const Pair* older = ring.data() + position;
      for (std::size_t i = 1; i < std::size_t(Taps); ++i) v = v - older[i] * coefficients[i];
    }
    return v;
  }

  [[gnu::always_inline]] void Push(Pair error) noexcept
  {
    if constexpr (Taps > 0)
    {
      position = position == 0 ? Taps - 1 : position - 1;
      ring[std::size_t(position)] = ring[std::size_t(position + Taps)] = error;
      newest = error;
    }
  }

  void Store(KernelLane* lanes, int laneCount, int frames, double inverseScale) const noexcept
  {
    if constexpr (Taps > 0)
      StoreErrors([this](int i) { return ring[std::size_t(position + i)]; }, lanes, laneCount, Taps, frames,
                  inverseScale);
  }

private:
  std::array<Pair, 2 * std::size_t(Taps)> ring {};
  std::array<Pair, std::size_t(Taps)> coefficients {};
  Pair newest {};
  int position = 0;
};

// The same for a tap count known only when running (1 to 16), for processors without the
// rounding instruction: the ring is kept twice over, so that the feedback reads taps
// consecutive entries starting at the newest error without wrapping.
class RingHistory
{
public:
  static constexpr bool kShaped = true;

  RingHistory(const KernelBlock& block, const KernelLane* lanes, int laneCount) noexcept
      : taps(block.taps)
  {
    for (int i = 0; i < taps; ++i)
    {
      const std::size_t index = std::size_t(i);
      coefficients[index] = Pair { block.coefficients[i], block.coefficients[i] };
      ring[index] = ring[index + std::size_t(taps)] = NewestErrors(lanes, laneCount, i, taps, block.scale);
    }
  }

  // The newest error meets coefficient 0; subtracted term by term in that order.
  Pair Feedback(Pair v) const noexcept
  {
    const Pair* errors = ring.data() + position;
    for (int i = 0; i < taps; ++i) v = v - errors[i] * coefficients[std::size_t(i)];
    return v;
  }

  void Push(Pair error) noexcept
  {
    position = position == 0 ? taps - 1 : position - 1;
    ring[std::size_t(position)] = ring[std::size_t(position + taps)] = error;
  }

  void Store(KernelLane* lanes, int laneCount, int frames, double inverseScale) const noexcept
  {
    StoreErrors([this](int i) { return ring[std::size_t(position + i)]; }, lanes, laneCount, taps, frames,
                inverseScale);
  }

private:
  std::array<Pair, 2 * kMaxFeedbackTaps> ring {};
  std::array<Pair, kMaxFeedbackTaps> coefficients {};
  int taps;
  int position = 0;
};

using TemperedWords = uint32_t __attribute__((vector_size(16)));

// The uniforms in [0, 1) of two untempered words at a (lane 0) and two at b (lane 1):
// MT19937's tempering of all four at once, then each pair's 53 random bits (the second word
// supplies the high 32, the first the low 21) split at bit 32 and each half converted exactly
// by placing it in the significand of a power of two, so that no integer conversion
// instruction is needed.
[[gnu::always_inline]] inline Pair Uniforms(const uint32_t* a, const uint32_t* b) noexcept
{
  TemperedWords y = { a[0], a[1], b[0], b[1] };
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  const WordPair words = std::bit_cast<WordPair>(y);               // little-endian: the second word is high
  const WordPair bits = words >> 11;                               // (second << 21) + (first >> 11)
  const WordPair high = (bits >> 32) | 0x4530000000000000u;        // 2^84 + high x 2^32
  const WordPair low = (bits & 0xffffffffu) | 0x4330000000000000u; // 2^52 + low
  // Both steps are exact: the difference is a multiple of 2^32 below 2^53, the sum below 2^53.
  const Pair value = (std::bit_cast<Pair>(high) - (0x1p84 + 0x1p52)) + std::bit_cast<Pair>(low);
  return value * 0x1p-53;
}

// Each frame's dither for both lanes, from wherever the run's dither comes.
template <DitherSource Source, bool Shaped, int Lanes>
class DitherStream;

template <bool Shaped, int Lanes>
class DitherStream<DitherSource::kNone, Shaped, Lanes>
{
public:
  explicit DitherStream(const KernelLane*) noexcept {}
  void Store(KernelLane*) const noexcept {}
};

// Triangular dither made from the words as the kernel goes, in the time the feedback chain
// leaves the processor idle.
template <bool Shaped, int Lanes>
class DitherStream<DitherSource::kWords, Shaped, Lanes>
{
public:
  explicit DitherStream(const KernelLane* lanes) noexcept
      : first(lanes[0].words)
      , second(Lanes == 2 ? lanes[1].words : lanes[0].words)
      , gain { lanes[0].state->ditherGain, Lanes == 2 ? lanes[1].state->ditherGain : 0.0 }
      , previous { lanes[0].state->previousUniform, Lanes == 2 ? lanes[1].state->previousUniform : 0.0 }
  {
  }

  [[gnu::always_inline]] Pair Next(int s) noexcept
  {
    constexpr int kWords = WordsPerFrame(Shaped);
    const std::size_t offset = std::size_t(s) * kWords;
    if constexpr (Shaped)
    {
      // First difference of uniforms: triangular dither with a high-pass spectrum.
      const Pair u = Uniforms(first + offset, second + offset);
      const Pair d = previous - u;
      previous = u;
      return d * gain;
    }
    else
    {
      const Pair u1 = Uniforms(first + offset, second + offset);
      const Pair u2 = Uniforms(first + offset + 2, second + offset + 2);
      return (u1 + u2 - 1.0) * gain;
    }
  }

  void Store(KernelLane* lanes) const noexcept
  {
    if constexpr (Shaped)
      for (int lane = 0; lane < Lanes; ++lane) lanes[lane].state->previousUniform = previous[lane];
  }

private:
  const uint32_t* first;
  const uint32_t* second;
  Pair gain;
  Pair previous;
};

template <class History, DitherSource Source, int Lanes, class Floor>
[[gnu::always_inline]] inline void Run(KernelLane* lanes, const KernelBlock& block) noexcept
{
  const Floor floor;
  const double scale = block.scale;
  const double inverseScale = 1.0 / scale; // a power of two: the same result as dividing
  const double meanFactor = 1.0 / Lanes;
  const int frames = block.frames > 0 ? block.frames : 0;
  History history(block, lanes, Lanes);
  DitherStream<Source, History::kShaped, Lanes> dither(lanes);
  Pair squares = { lanes[0].sumSquares, Lanes == 2 ? lanes[1].sumSquares : 0.0 };

  const double* firstInput = lanes[0].input;
  const double* secondInput = lanes[Lanes - 1].input;
  double* firstOutput = lanes[0].output;
  double* secondOutput = lanes[Lanes - 1].output;
  for (int s = 0; s < frames; ++s)
  {
    const int frame = block.firstFrame + s;
    const Pair sample = { firstInput[s], Lanes == 2 ? secondInput[s] : 0.0 };
    // A NaN sample is silence, never full scale; infinities clip like any sample beyond it.
    const Pair x = sample == sample ? sample : 0.0;
    const Pair v0 = x < 1.0 ? x : 1.0;
    const Pair w = v0 > -1.0 ? v0 : -1.0;

    // The recursion runs in grid steps, with the errors kept scaled: scale is a power of two,
    // so every product and difference is exactly scale times the one in units and rounds the
    // same, and two multiplications leave the feedback chain. Only magnitudes that flush to
    // zero in units (below 2^-1022) may differ, and they vanish against the 0.5 before floor.
    const Pair a = history.Feedback(scale * w);
    Pair t = a + 0.5;
    // Without dither the frame's dither is 0.0, which leaves t as it is: t is never -0.0.
    if constexpr (Source != DitherSource::kNone) t = t + dither.Next(s);
    const Pair steps = floor(t);
    const Pair y = steps * inverseScale;
    firstOutput[s] = y[0];
    if constexpr (Lanes == 2) secondOutput[s] = y[1];
    // scale * (y - v), which includes the dither. Half a step of rounding and less than a step
    // of dither (its gain is at most 1): the error fed back stays inside 1.5 steps whatever the
    // input and the filter, so the loop cannot run away, however the output clips downstream.
    history.Push(steps - a);

    if (frame < block.sumFrames)
    {
      const Pair noise = y - w;
      double signalSum = (block.sumsAreMeans ? 0.0 : block.signalSum[frame]) + w[0];
      double noiseSum = (block.sumsAreMeans ? 0.0 : block.noiseSum[frame]) + noise[0];
      if constexpr (Lanes == 2)
      {
        signalSum = signalSum + w[1];
        noiseSum = noiseSum + noise[1];
      }
      if (block.sumsAreMeans)
      {
        signalSum = signalSum * meanFactor;
        noiseSum = noiseSum * meanFactor;
      }
      block.signalSum[frame] = signalSum;
      block.noiseSum[frame] = noiseSum;
    }
    squares = squares + w * w;
  }

  for (int lane = 0; lane < Lanes; ++lane) lanes[lane].sumSquares = squares[lane];
  history.Store(lanes, Lanes, frames, inverseScale);
  dither.Store(lanes);
}

using RunFunction = void (*)(KernelLane*, const KernelBlock&) noexcept;
constexpr int kSourceCount = 2;
constexpr int kTapCounts = kMaxShapingTaps + 1;

template <int Taps, DitherSource Source, int Lanes>
#if defined(__x86_64__)
[[gnu::target("sse4.1")]]
#endif
void RunRounding(KernelLane* lanes, const KernelBlock& block) noexcept
{
  Run<RegisterHistory<Taps>, Source, Lanes, RoundingFloor>(lanes, block);
}

template <DitherSource Source, int Lanes, std::size_t... Taps>
constexpr std::array<RunFunction, kTapCounts> RoundingRuns(std::index_sequence<Taps...>)
{
  return { &RunRounding<int(Taps), Source, Lanes>... };
}

template <int Lanes>
constexpr std::array<std::array<RunFunction, kTapCounts>, kSourceCount> RoundingRuns()
{
  constexpr auto taps = std::make_index_sequence<kTapCounts> {};
  return { RoundingRuns<DitherSource::kNone, Lanes>(taps), RoundingRuns<DitherSource::kWords, Lanes>(taps) };
}

// By lanes - 1, source and tap count.
constexpr std::array<std::array<std::array<RunFunction, kTapCounts>, kSourceCount>, 2> kRoundingRuns = {
  RoundingRuns<1>(), RoundingRuns<2>()
};

// The ITU-R 468 designs' tap count, by lanes - 1 and source.
constexpr std::array<std::array<RunFunction, kSourceCount>, 2> kLongestRoundingRuns = {
  { { &RunRounding<kMaxFeedbackTaps, DitherSource::kNone, 1>, &RunRounding<kMaxFeedbackTaps, DitherSource::kWords, 1> },
    { &RunRounding<kMaxFeedbackTaps, DitherSource::kNone, 2>,
      &RunRounding<kMaxFeedbackTaps, DitherSource::kWords, 2> } }
};

template <DitherSource Source, int Lanes>
void RunTruncating(KernelLane* lanes, const KernelBlock& block) noexcept
{
  if (block.taps > 0)
    Run<RingHistory, Source, Lanes, TruncatingFloor>(lanes, block);
  else
    Run<RegisterHistory<0>, Source, Lanes, TruncatingFloor>(lanes, block);
}

template <int Lanes>
void RunTruncating(KernelLane* lanes, const KernelBlock& block) noexcept
{
  switch (block.source)
  {
  case DitherSource::kNone:
    return RunTruncating<DitherSource::kNone, Lanes>(lanes, block);
  case DitherSource::kWords:
    return RunTruncating<DitherSource::kWords, Lanes>(lanes, block);
  }
}

} // namespace

bool HasHardwareRounding() noexcept
{
#if defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse4.1");
#else
  return true; // other targets round doubles in one instruction in their baseline
#endif
}

void RunRequantiseKernel(std::span<KernelLane> lanes, const KernelBlock& block, bool hardwareRounding) noexcept
{
  if (lanes.empty() || lanes.size() > 2) return;
  const bool twoLanes = lanes.size() == 2;
  const std::size_t laneIndex = twoLanes ? 1 : 0;
  const std::size_t source = std::size_t(block.source);
  if (hardwareRounding && block.taps == kMaxFeedbackTaps)
    kLongestRoundingRuns[laneIndex][source](lanes.data(), block);
  else if (hardwareRounding)
    kRoundingRuns[laneIndex][source][std::size_t(block.taps)](lanes.data(), block);
  else if (twoLanes)
    RunTruncating<2>(lanes.data(), block);
  else
    RunTruncating<1>(lanes.data(), block);
}

} // namespace kit
