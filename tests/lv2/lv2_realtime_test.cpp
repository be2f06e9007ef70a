#include "lv2/lv2_analysis_messages.h"
#include "plugin/lv2/ombrix_lv2_seed.h"
#include "support/allocation_counter.h"
#include "support/lock_counter.h"
#include "tests/support/lv2_instance.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

namespace kit
{
namespace
{

using test::AllocationScope;
using test::LockScope;
using test::AnalysisPortBuffers;
using test::Lv2Instance;

// A run of blocks as a host drives them: every control moving in every block, blocks longer
// than the announced length, blocks of no frames, a NaN in a port. None of it may allocate or
// lock, for the mono and the stereo plug-in.
TEST(Lv2Realtime, RunNeitherAllocatesNorLocks)
{
  for (const int channels : { 1, 2 })
  {
    SCOPED_TRACE(channels == 1 ? "mono" : "stereo");
    Lv2Instance lv2(channels, 48000.0, { true, 256 });
    lv2.ConnectAll(1024);
    lv2.Activate();
    const std::uint32_t frames[] = { 256, 0, 1024, 100, 256, 7 };
    std::size_t allocations = 0;
    std::size_t locks = 0;
    for (int b = 0; b < 60; ++b)
    {
      for (std::size_t c = 0; c < lv2.inputs.size(); ++c)
        for (std::size_t i = 0; i < 1024; ++i)
          lv2.inputs[c][i] = float(0.5 * std::sin(0.01 * double(i + 1024 * std::size_t(b)) + double(c)));
      lv2.controls[kParamDither] = float(b % 2);
      lv2.controls[kParamPsychoacousticPower] = b % 9 == 4 ? NAN : float(b % 13);
      lv2.controls[kParamTargetBits] = float(6 + b % 27);
      lv2.controls[kParamShowGraph] = float((b / 3) % 2);
      lv2.controls[kParamShapingCurve] = b % 11 == 6 ? NAN : float((b / 4) % 2);
      lv2.controls[kParamAutoBlank] = b % 13 == 2 ? NAN : float((b / 5) % 2);
      {
        AllocationScope allocationScope;
        LockScope lockScope;
        lv2.Run(frames[std::size_t(b) % std::size(frames)]);
        allocations += allocationScope.Count();
        locks += lockScope.Count();
      }
      // The editor side drains what the audio thread queued, outside the measured scope.
      lv2.Binding().OnHostTimer();
    }
    EXPECT_EQ(allocations, 0u);
    if (LockScope::Counts())
    {
      EXPECT_EQ(locks, 0u);
    }
  }
}

// The host cuts the programme into runs of any length, a run also starting where a control
// changes (a port's value belongs to the run that reads it): every pattern gives the output of
// 512-frame runs bit for bit, auto blank keeps the long silence exact zeros, and no run
// allocates or locks.
TEST(Lv2Realtime, RunGivesTheSameOutputAtAnyBlockLength)
{
  constexpr std::int64_t kFrames = 20 * 512;
  const auto input = [](std::size_t channel, std::int64_t frame)
  {
    if (frame >= 2000 && frame < 5000) return 0.0f;
    return float(0.4 * std::sin(0.017 * double(frame) * double(channel + 1)));
  };
  struct Change
  {
    std::int64_t frame;
    int param;
    float value;
  };
  const Change changes[] = {
    { 0, kParamDither, 1.0f },          { 0, kParamAutoBlank, 1.0f },          { 900, kParamTargetBits, 20.0f },
    { 1333, kParamPsychoacousticPower, 4.0f }, { 2222, kParamShapingCurve, 1.0f }, { 5555, kParamDither, 0.0f },
    { 6000, kParamDither, 1.0f },       { 7777, kParamTargetBits, 16.0f },   { 8192, kParamAutoBlank, 0.0f },
  };
  const auto render = [&](const std::vector<std::int64_t>& lengths, std::size_t& allocations, std::size_t& locks)
  {
    Lv2Instance lv2(2, 48000.0, { true, 4096 });
    const auto* seed = static_cast<const LV2_Ombrix_Seed*>(lv2.Descriptor().extension_data(kLv2SeedUri));
    EXPECT_TRUE(seed && seed->set(lv2.Handle(), 77));
    lv2.ConnectAll(4096);
    lv2.Activate();
    std::vector<std::vector<float>> output(2);
    std::size_t next = 0;
    std::size_t change = 0;
    for (std::int64_t start = 0; start < kFrames;)
    {
      for (; change < std::size(changes) && changes[change].frame <= start; ++change)
        lv2.controls[std::size_t(changes[change].param)] = changes[change].value;
      std::int64_t end = std::min(kFrames, start + lengths[next++ % lengths.size()]);
      if (change < std::size(changes)) end = std::min(end, changes[change].frame);
      for (std::size_t c = 0; c < 2; ++c)
        for (std::int64_t i = start; i < end; ++i) lv2.inputs[c][std::size_t(i - start)] = input(c, i);
      {
        AllocationScope allocationScope;
        LockScope lockScope;
        lv2.Run(std::uint32_t(end - start));
        allocations += allocationScope.Count();
        locks += lockScope.Count();
      }
      lv2.Binding().OnHostTimer();
      for (std::size_t c = 0; c < 2; ++c)
        output[c].insert(output[c].end(), lv2.outputs[c].begin(), lv2.outputs[c].begin() + (end - start));
      start = end;
    }
    return output;
  };

  std::size_t allocations = 0;
  std::size_t locks = 0;
  const std::vector<std::vector<float>> whole = render({ 512 }, allocations, locks);
  for (std::size_t c = 0; c < 2; ++c)
    for (std::int64_t i = 2511; i < 5000; ++i) ASSERT_EQ(whole[c][std::size_t(i)], 0.0f) << "channel " << c << " frame " << i;
  const std::vector<std::int64_t> patterns[] = { { 1 }, { 7 }, { 64 }, { 333 }, { 4096 }, { 3, 4000, 511, 17, 1024 } };
  for (const std::vector<std::int64_t>& lengths : patterns)
  {
    SCOPED_TRACE(testing::Message() << "runs of " << lengths[0] << (lengths.size() > 1 ? " and others" : ""));
    EXPECT_EQ(render(lengths, allocations, locks), whole);
  }
  EXPECT_EQ(allocations, 0u);
  if (LockScope::Counts())
  {
    EXPECT_EQ(locks, 0u);
  }
}

// While a UI elsewhere asks for the analysis, every run writes it into the analysis port as
// atom messages: taking the UI's message, draining the packets and writing the sequence neither
// allocates nor locks either.
TEST(Lv2Realtime, WritingTheAnalysisMessagesNeitherAllocatesNorLocks)
{
  Lv2Instance lv2(2, 48000.0, { true, 1024 });
  lv2.ConnectAll(1024);
  AnalysisPortBuffers ports(lv2, Lv2AnalysisWriter::kPortBytes);
  LV2_Atom_Sequence* out = ports.Out();
  lv2.controls[kParamDither] = 1.0f;
  lv2.Activate();
  std::size_t allocations = 0;
  std::size_t locks = 0;
  std::size_t messageBytes = 0;
  for (int b = 0; b < 200; ++b)
  {
    for (std::size_t c = 0; c < lv2.inputs.size(); ++c)
      for (std::size_t i = 0; i < 1024; ++i)
        lv2.inputs[c][i] = float(0.5 * std::sin(0.01 * double(i + 1024 * std::size_t(b)) + double(c)));
    ports.WriteInput(b % 10 == 0);
    ports.OfferOutput();
    {
      AllocationScope allocationScope;
      LockScope lockScope;
      lv2.Run(1024);
      allocations += allocationScope.Count();
      locks += lockScope.Count();
    }
    messageBytes += out->atom.size - sizeof(LV2_Atom_Sequence_Body);
  }
  EXPECT_GT(messageBytes, 0u);
  EXPECT_EQ(allocations, 0u);
  if (LockScope::Counts())
  {
    EXPECT_EQ(locks, 0u);
  }
}

} // namespace
} // namespace kit
