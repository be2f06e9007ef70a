/*
 * Tests the requantising kernel's two rounding paths: with no dither and no feedback each must
 * equal floor(scale·clamped input + 0.5)/scale exactly, and with dither words and feedback the
 * truncating and hardware-rounding paths must give identical bits. RunLanes builds the kernel's
 * lanes and block from LaneData and returns the outputs.
 */
#include "engine/requantise_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace kit
{
namespace
{

struct LaneData
{
  std::vector<double> input;
  std::vector<uint32_t> words; // untempered, WordsPerFrame(true) a frame
  std::vector<double> output;
  ChannelDitherState state;
};

// Runs one or two lanes with the given rounding path, dithered from their words or not at all;
// returns the outputs.
std::vector<std::vector<double>> RunLanes(std::vector<LaneData> lanes, const std::vector<double>& coefficients,
                                          double scale, DitherSource source, bool hardwareRounding)
{
  // The first lane sets the frame count, so lanes must be non-empty and every lane's input that
  // long.
  const int frames = int(lanes[0].input.size());
  std::vector<double> signalSum(std::size_t(frames), 0.0);
  std::vector<double> noiseSum(std::size_t(frames), 0.0);
  std::vector<KernelLane> kernelLanes;
  for (LaneData& lane : lanes)
  {
    lane.output.assign(std::size_t(frames), 0.0);
    // The lanes arrive by value, so each call starts from zeroed error history; two runs over the
    // same lanes then begin alike.
    lane.state.errorHistory.assign(std::size_t(kMaxFeedbackTaps), 0.0);
    // The kernel lanes point into these copies, which outlive the kernel call.
    kernelLanes.push_back({ lane.input.data(), lane.output.data(), lane.words.data(), &lane.state, 0.0 });
  }
  // The tap count is taken from the coefficient vector, so an empty one runs with no feedback.
  const KernelBlock block {
    frames, coefficients.data(), int(coefficients.size()), scale, signalSum.data(), noiseSum.data(), frames, 0, false,
    source
  };
  RunRequantiseKernel(kernelLanes, block, hardwareRounding);
  std::vector<std::vector<double>> outputs;
  for (const LaneData& lane : lanes) outputs.push_back(lane.output);
  return outputs;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
  // memcmp compares bit patterns, so -0.0 against 0.0 counts as a mismatch where == would not.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(RequantiseKernel, BothRoundingPathsAreFloorExactly)
{
  // Values of scale * w + 0.5 right at and next to integers, negative and positive, where a
  // rounding shortcut would go wrong.
  const double scale = 32768.0;
  std::vector<double> input;
  for (const double step : { -3.0, -1.0, 0.0, 1.0, 2.0, 1000.0, -32768.0, 32767.0 })
    for (const double offset : { -0.5, -0.25, 0.0, 0.25, 0.5 })
    {
      const double x = (step + offset) / scale;
      // Example at scale 32768: step 1, offset 0.5 gives scale·x + 0.5 = 2.0, floor 2; the value
      // nudged down floors to 1.
      for (const double nudged : { x, std::nextafter(x, -2.0), std::nextafter(x, 2.0) }) input.push_back(nudged);
    }
  std::vector<double> expected;
  // Clamping makes step -32768 with offset -0.5 read as -1.0 and give -32768 steps.
  for (const double x : input) expected.push_back(std::floor(scale * std::clamp(x, -1.0, 1.0) + 0.5) / scale);

  for (const bool hardware : { false, true })
  {
    if (hardware && !HasHardwareRounding()) continue;
    SCOPED_TRACE(hardware ? "rounding instruction" : "truncation");
    // One lane with no words, no coefficients and no dither.
    const auto outputs = RunLanes({ { input, {}, {}, {} } }, {}, scale, DitherSource::kNone, hardware);
    for (std::size_t i = 0; i < input.size(); ++i)
      ASSERT_EQ(outputs[0][i], expected[i]) << "input " << input[i] * scale << " steps";
  }
}

TEST(RequantiseKernel, RoundingPathsAgreeBitForBitWithFeedback)
{
  if (!HasHardwareRounding()) GTEST_SKIP() << "this processor has only the truncating path";
  std::mt19937 random(3);
  std::uniform_real_distribution<double> signal(-1.2, 1.2);
  // A tap count of Classic's and the 16 of ITU-R 468's designs.
  const std::vector<double> sevenTaps { 1.1, -0.6, 0.3, -0.15, 0.08, -0.02, 0.01 };
  const std::vector<double> sixteenTaps { 1.5,  -0.9, 0.5,  -0.3,  0.2,   -0.12, 0.08,  -0.05,
                                          0.03, -0.02, 0.01, -0.01, 0.005, -0.003, 0.002, -0.001 };
  std::vector<LaneData> lanes(2);
  for (LaneData& lane : lanes)
    for (int s = 0; s < 4096; ++s)
    {
      // Inputs reach ±1.2, so clipping at full scale is exercised.
      lane.input.push_back(signal(random));
      for (int w = 0; w < WordsPerFrame(true); ++w) lane.words.push_back(uint32_t(random()));
    }
  for (const std::vector<double>& coefficients : { sevenTaps, sixteenTaps })
    for (const double scale : { 32.0, 32768.0, 2147483648.0 })
    {
      SCOPED_TRACE(testing::Message() << coefficients.size() << " taps, scale " << scale);
      const auto truncated = RunLanes(lanes, coefficients, scale, DitherSource::kWords, false);
      const auto rounded = RunLanes(lanes, coefficients, scale, DitherSource::kWords, true);
      EXPECT_TRUE(SameBits(truncated[0], rounded[0]));
      EXPECT_TRUE(SameBits(truncated[1], rounded[1]));
    }
}

} // namespace
} // namespace kit
