// A run's dither and requantisation: the switch on or off, one lane or two, every tap count,
// the shallowest to the deepest grid, either rounding path. The kernel with the words
// DitherDraw draws gives, bit for bit, the output, error ring, uniforms, graph sums and squares
// of the plain recursion with the same switch.
#include "engine/dither_draw.h"
#include "engine/requantise_kernel.h"
#include "engine/shaping_designs.h"
#include "framework/flush_denormals.h"
#include "reference_dither.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace kit::test
{
namespace
{

// Each configuration is run through RunRequantiseKernel and through ReferenceDither, both started
// from kSeed, and every output, ring entry, uniform, sum of squares and graph sum is compared bit
// for bit. RunCase keeps one DitherDraw, one engine and both lanes' states across a fixed series
// of runs, so error rings, ring positions and previous uniforms carry from run to run and a drift
// shows in a later run. Runs alternate between adding to preloaded sums and overwriting them with
// means. The test then sweeps tap count, lane count, grid depth, switch and rounding path.
constexpr uint32_t kSeed = 20261213;
// Equals the longest run in RunCase, so DrawLane never asks for more frames than Resize reserved.
constexpr int kCapacity = 256;

// Compares representations, so a NaN matches a NaN with the same bits and -0.0 differs from +0.0,
// which == would get wrong both ways.
bool SameBits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Clipped input, NaN, infinities, exact grid values and signed zeros among a sine.
std::vector<double> Programme(int frames, int offset, int lane)
{
  std::vector<double> samples(std::size_t(frames), 0.0);
  for (int s = 0; s < frames; ++s)
  {
    // The absolute frame drives the signal, so the programme continues seamlessly across runs
    // however they are split.
    const int t = offset + s;
    double x = (0.93 - 0.4 * lane) * std::sin(0.0123 * t + lane);
    if (t % 53 == 5) x = 1.5;
    // Lane 1 gets a negative zero where lane 0 gets a NaN; a later check on the same frame
    // overrides this one.
    if (t % 71 == 9) x = lane == 0 ? std::numeric_limits<double>::quiet_NaN() : -0.0;
    if (t % 89 == 13) x = -std::numeric_limits<double>::infinity();
    if (t % 97 == 21) x = 0.25;
    samples[std::size_t(s)] = x;
  }
  return samples;
}

struct Case
{
  int taps;
  int lanes;
  int bits;
  bool ditherOn;
  bool hardwareRounding;
};

void RunCase(const Case& c, const std::vector<double>& coefficients)
{
  MersenneTwister engine(kSeed);
  ReferenceDither reference(kSeed);
  DitherDraw draw;
  draw.Resize(kCapacity);
  std::vector<ChannelDitherState> states(2);
  for (int lane = 0; lane < 2; ++lane)
  {
    // A gain other than one, so that its product shows.
    states[std::size_t(lane)].errorHistory.assign(std::size_t(kMaxFeedbackTaps), 0.0);
    states[std::size_t(lane)].ditherGain = 0.75 - 0.1 * lane;
    reference.channels[std::size_t(lane)].ditherGain = 0.75 - 0.1 * lane;
  }
  // One step of the grid is 1/scale; for example, 16 bits gives 32768.
  const double scale = std::ldexp(1.0, c.bits - 1);
  const std::span<const double> taps(coefficients.data(), std::size_t(c.taps));

  int offset = 0;
  bool sumsAreMeans = false;
  // A single frame, a full 256-frame run and an empty run test the edges of the run length.
  for (const int frames : { 200, 1, 77, 256, 0, 130 })
  {
    // Runs that add to the sums, which hold something already, alternate with runs that write
    // means over what was there.
    sumsAreMeans = !sumsAreMeans;
    // 7.0 must vanish when means are written; 0.125 must survive when sums are added.
    const double held = sumsAreMeans ? 7.0 : 0.125;
    SCOPED_TRACE(testing::Message() << "run of " << frames << " at frame " << offset
                                    << (sumsAreMeans ? ", means" : ", sums"));
    std::vector<std::vector<double>> in;
    std::vector<std::vector<bool>> switchReads;
    std::vector<KernelLane> lanes;
    // Prefilled with -9.0, so any frame the kernel leaves unwritten fails the comparison.
    std::vector<std::vector<double>> out(std::size_t(c.lanes), std::vector<double>(std::size_t(frames), -9.0));
    for (int lane = 0; lane < c.lanes; ++lane)
    {
      in.push_back(Programme(frames, offset, lane));
      switchReads.emplace_back(std::size_t(frames), c.ditherOn);
      // With the switch off no words are drawn, so the engine advances only in runs that dither.
      lanes.push_back({ in.back().data(), out[std::size_t(lane)].data(),
                        c.ditherOn ? draw.DrawLane(engine, lane, frames, c.taps > 0) : nullptr,
                        &states[std::size_t(lane)], 0.0 });
    }
    std::vector<double> signalSum(std::size_t(frames), held);
    std::vector<double> noiseSum(std::size_t(frames), held);
    {
      ScopedFlushDenormals flush;
      const DitherSource source = c.ditherOn ? DitherSource::kWords : DitherSource::kNone;
      const KernelBlock block { frames, coefficients.data(), c.taps, scale, signalSum.data(), noiseSum.data(), frames,
                                0,      sumsAreMeans,        source };
      RunRequantiseKernel(lanes, block, c.hardwareRounding);
    }
    std::vector<std::vector<double>> expected(std::size_t(c.lanes));
    (void)reference.Render(in, expected, taps, scale, switchReads, std::vector<bool>(std::size_t(c.lanes), false));

    std::vector<double> expectedSignal(std::size_t(frames), sumsAreMeans ? 0.0 : held);
    std::vector<double> expectedNoise(std::size_t(frames), sumsAreMeans ? 0.0 : held);
    for (int lane = 0; lane < c.lanes; ++lane)
    {
      double squares = 0.0;
      for (std::size_t s = 0; s < std::size_t(frames); ++s)
      {
        ASSERT_TRUE(SameBits(out[std::size_t(lane)][s], expected[std::size_t(lane)][s]))
            << "lane " << lane << " frame " << s << ": " << out[std::size_t(lane)][s] << " vs "
            << expected[std::size_t(lane)][s];
        const double x = in[std::size_t(lane)][s];
        // The expected signal is the input clipped to [-1, 1] with NaN as 0: 1.5 becomes 1.0 and
        // minus infinity becomes -1.0.
        const double w = std::isnan(x) ? 0.0 : std::fmax(-1.0, std::fmin(1.0, x));
        expectedSignal[s] += w;
        // Noise is the reference output minus that clipped input, summed over lanes.
        expectedNoise[s] += expected[std::size_t(lane)][s] - w;
        squares += w * w;
      }
      const ChannelDitherState& state = states[std::size_t(lane)];
      const ReferenceChannel& plain = reference.channels[std::size_t(lane)];
      EXPECT_TRUE(SameBits(lanes[std::size_t(lane)].sumSquares, squares)) << "lane " << lane;
      EXPECT_TRUE(SameBits(state.previousUniform, plain.previousUniform)) << "lane " << lane;
      // The ring position is compared only when a ring is in use.
      if (c.taps > 0)
      {
        EXPECT_EQ(state.historyPos, plain.historyPos) << "lane " << lane;
      }
      for (int i = 0; i < c.taps; ++i)
        EXPECT_TRUE(SameBits(state.errorHistory[std::size_t(i)], plain.errorHistory[std::size_t(i)]))
            << "lane " << lane << " ring entry " << i;
    }
    for (std::size_t s = 0; s < std::size_t(frames); ++s)
    {
      if (sumsAreMeans)
      {
        // The mean is formed by multiplying by 1/lanes, 0.5 for two lanes, and SameBits demands
        // that the kernel's rounding agrees exactly.
        expectedSignal[s] = expectedSignal[s] * (1.0 / c.lanes);
        expectedNoise[s] = expectedNoise[s] * (1.0 / c.lanes);
      }
      ASSERT_TRUE(SameBits(signalSum[s], expectedSignal[s])) << "signal sum at frame " << s;
      ASSERT_TRUE(SameBits(noiseSum[s], expectedNoise[s])) << "noise sum at frame " << s;
    }
    offset += frames;
  }
}

TEST(DitherDraw, EveryTapCountLaneCountAndSwitchMatchesThePlainRecursion)
{
  ShapingDesigns designs;
  // Coefficients come from designs for 48 kHz; the same designs serve every case.
  designs.Design(48000.0);
  // Classic's tap counts, then ITU-R 468's.
  for (int taps = 0; taps <= 12 || taps == kItu468Taps; taps = taps == 12 ? kItu468Taps : taps + 1)
    for (const int lanes : { 1, 2 })
      for (const int bits : { 6, 16, 24, 32 })
        for (const bool ditherOn : { true, false })
          for (const bool hardwareRounding : { true, false })
          {
            // The rounding path is tested only where the hardware offers it.
            if (hardwareRounding && !HasHardwareRounding()) continue;
            SCOPED_TRACE(testing::Message()
                         << taps << " taps, " << lanes << " lanes, " << bits << " bits, switch "
                         << (ditherOn ? "on" : "off") << (hardwareRounding ? ", rounding" : ", truncating"));
            // The ITU-R 468 count takes that curve's 12-bit design; every other count takes the
            // power design with that many taps.
            RunCase({ taps, lanes, bits, ditherOn, hardwareRounding },
                    taps == kItu468Taps ? designs.For(ShapingCurve::kItu468, 12).coefficients
                                        : designs.ForPower(taps).coefficients);
          }
}

} // namespace
} // namespace kit::test
