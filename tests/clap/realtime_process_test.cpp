/*
 * Drives the plug-in in-process as a host would and checks that its audio-thread work does not
 * allocate or lock. AllocationScope and LockScope count only what happens while they are alive, so
 * buffers and event lists are built before each scope opens. Editor gestures and OnHostTimer run
 * between blocks, outside the scopes. The second test also renders one programme with several host
 * block lengths and requires identical output. The last test checks that the lock counter sees a
 * standard mutex.
 */
#include "engine/ombrix_params.h"
#include "support/allocation_counter.h"
#include "support/lock_counter.h"
#include "tests/support/in_process_plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <vector>

namespace kit
{
namespace
{

using test::EventList;
using test::InProcessPlugin;

// A run of blocks as a host drives them: parameter automation and editor changes in every
// block, 64-bit and 32-bit buffers, flushes and resets on the audio thread. None of it may
// allocate or lock.
TEST(RealtimeProcess, AWholeRunOfBlocksNeitherAllocatesNorLocks)
{
  // Each width gets a fresh plug-in, so 32-bit processing never inherits state from the 64-bit
  // pass.
  for (const bool wide : { true, false })
  {
    SCOPED_TRACE(wide ? "64-bit" : "32-bit");
    InProcessPlugin p;
    ASSERT_TRUE(p.plugin->init(p.plugin));
    // The maximum block of 512 frames matches every block below, so each process call uses the
    // largest size the activation allows.
    ASSERT_TRUE(p.plugin->activate(p.plugin, 48000.0, 1, 512));
    ASSERT_TRUE(p.plugin->start_processing(p.plugin));
    const auto* params = static_cast<const clap_plugin_params*>(p.plugin->get_extension(p.plugin, CLAP_EXT_PARAMS));

    // All buffers exist before measuring starts. Only the plug-in's own allocations can then reach
    // the counters.
    std::vector<std::vector<double>> in64(2, std::vector<double>(512));
    std::vector<std::vector<double>> out64(2, std::vector<double>(512));
    std::vector<std::vector<float>> in32(2, std::vector<float>(512));
    std::vector<std::vector<float>> out32(2, std::vector<float>(512));
    double* in64p[2] = { in64[0].data(), in64[1].data() };
    double* out64p[2] = { out64[0].data(), out64[1].data() };
    float* in32p[2] = { in32[0].data(), in32[1].data() };
    float* out32p[2] = { out32[0].data(), out32[1].data() };
    // The fields are data32, data64, channel count, latency and constant mask. Only one pointer
    // set is non-null, so the plug-in must pick the width from whichever is present.
    clap_audio_buffer input { wide ? nullptr : in32p, wide ? in64p : nullptr, 2, 0, 0 };
    clap_audio_buffer output { wide ? nullptr : out32p, wide ? out64p : nullptr, 2, 0, 0 };

    // There are 40 blocks of six events each, at ascending offsets 3 to 300. For example, block 20
    // gives dither 0, target bits 8+20%17=11, shaping curve (20/3)%2=0, auto blank (20/5)%2=0 and
    // power 20%13=7.
    std::vector<EventList> blockEvents(40);
    for (std::size_t b = 0; b < blockEvents.size(); ++b)
    {
      blockEvents[b].AddParam(kParamDither, double(b % 2), 3);
      blockEvents[b].AddParam(kParamTargetBits, double(8 + b % 17), 100);
      blockEvents[b].AddParam(kParamShapingCurve, double((b / 3) % 2), 150);
      blockEvents[b].AddParam(kParamAutoBlank, double((b / 5) % 2), 170);
      blockEvents[b].AddParam(kParamPsychoacousticPower, double(b % 13), 200);
      // This is a second event for a parameter already set at offset 150, with the same value, so
      // each block also sends a duplicate change.
      blockEvents[b].AddParam(kParamShapingCurve, double(b / 3 % 2), 300);
    }
    // Output events are refused: the plug-in keeps them queued without allocating.
    clap_output_events refusing {};
    // Returning false means every pushed output event is refused.
    refusing.try_push = [](const clap_output_events*, const clap_event_header*) { return false; };

    std::size_t allocations = 0;
    std::size_t locks = 0;
    for (std::size_t b = 0; b < blockEvents.size(); ++b)
    {
      for (std::size_t i = 0; i < 512; ++i)
      {
        // The sample index runs on across blocks, so the sine is continuous from block to block.
        const double x = 0.5 * std::sin(0.01 * double(i + 512 * b));
        in64[0][i] = in64[1][i] = x;
        in32[0][i] = in32[1][i] = float(x);
      }
      // The editor turns a knob meanwhile (main thread, outside the measured scopes).
      p.Ombrix().BeginParamGestureFromEditor(kParamTargetBits);
      p.Ombrix().SetParamFromEditor(kParamTargetBits, 0.5);
      p.Ombrix().EndParamGestureFromEditor(kParamTargetBits);

      clap_process process {};
      process.steady_time = -1;
      process.frames_count = 512;
      process.audio_inputs = &input;
      process.audio_outputs = &output;
      process.audio_inputs_count = 1;
      process.audio_outputs_count = 1;
      // The same event list goes to flush inside the measured scope, so flush's handling of input
      // events is counted too.
      process.in_events = blockEvents[b].Record();
      process.out_events = &refusing;
      {
        test::AllocationScope allocationScope;
        test::LockScope lockScope;
        EXPECT_NE(p.plugin->process(p.plugin, &process), CLAP_PROCESS_ERROR);
        params->flush(p.plugin, blockEvents[b].Record(), &refusing);
        // A host may reset between blocks, on the audio thread.
        if (b % 10 == 9) p.plugin->reset(p.plugin);
        // Counts add up over all 40 blocks and are checked once at the end, so a single allocating
        // block fails the test.
        allocations += allocationScope.Count();
        locks += lockScope.Count();
      }
      p.Ombrix().OnHostTimer(); // the main-thread tick drains the rings
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(locks, 0u);
    p.plugin->stop_processing(p.plugin);
  }
}

// The same programme, automation and seed through host blocks of any length give the output
// of 512-frame blocks bit for bit, auto blank keeps the long silences exact zeros, and none of
// it allocates or locks.
TEST(RealtimeProcess, AnyBlockLengthGivesTheSameOutputWithoutAllocatingOrLocking)
{
  // This is 12288 frames, 24 reference blocks of 512.
  constexpr std::int64_t kFrames = 24 * 512;
  const auto input = [](std::size_t channel, std::int64_t frame)
  {
    if (frame == 5000 && channel == 0) return 0.3; // one sample of sound inside the silence
    // Channel 1 is also silent in 3000 to 6999. Channel 0's single sample at frame 5000 is handled
    // on the line above, before this check.
    if ((frame >= 3000 && frame < 7000) || (channel == 1 && frame >= 9000 && frame < 11000)) return 0.0;
    return 0.4 * std::sin(0.013 * double(frame) * double(channel + 1));
  };
  struct Change
  {
    std::int64_t frame;
    clap_id id;
    double value;
  };
  // The frames are in ascending order, which render relies on: it consumes changes in sequence
  // while their frame is below the block's end.
  const Change changes[] = {
    { 0, kParamDither, 1.0 },           { 0, kParamAutoBlank, 1.0 },
    { 700, kParamTargetBits, 20.0 },    { 1500, kParamPsychoacousticPower, 5.0 },
    { 2100, kParamShapingCurve, 1.0 },  { 4444, kParamAutoBlank, 0.0 },
    { 4800, kParamAutoBlank, 1.0 },     { 7900, kParamDither, 0.0 },
    { 8300, kParamDither, 1.0 },        { 9999, kParamTargetBits, 16.0 },
    { 10500, kParamShapingCurve, 0.0 }, { 11111, kParamPsychoacousticPower, 12.0 },
  };
  // Every render builds a new plug-in with the same dither seed, so the noise sequence starts
  // identically each time.
  const auto render = [&](const std::vector<std::int64_t>& lengths, std::size_t& allocations, std::size_t& locks)
  {
    InProcessPlugin p;
    EXPECT_TRUE(p.plugin->init(p.plugin));
    EXPECT_TRUE(p.Ombrix().SetDitherSeed(20261214));
    // 4096 is the longest block in the patterns below.
    EXPECT_TRUE(p.plugin->activate(p.plugin, 48000.0, 1, 4096));
    EXPECT_TRUE(p.plugin->start_processing(p.plugin));
    std::vector<std::vector<double>> output(2);
    std::size_t next = 0;
    std::size_t change = 0;
    for (std::int64_t start = 0; start < kFrames;)
    {
      // Lengths repeat cyclically and the last block is clipped. For blocks of 333, 36 blocks
      // cover 11988 frames and the last block has 300.
      const std::int64_t end = std::min(kFrames, start + lengths[next++ % lengths.size()]);
      std::vector<std::vector<double>> in(2, std::vector<double>(std::size_t(end - start)));
      std::vector<std::vector<double>> out(2, std::vector<double>(std::size_t(end - start)));
      for (std::size_t c = 0; c < 2; ++c)
        for (std::int64_t i = start; i < end; ++i) in[c][std::size_t(i - start)] = input(c, i);
      EventList events;
      // Offsets are relative to the block. With blocks of 333, the change at frame 700 lands in
      // block [666, 999) at offset 34.
      for (; change < std::size(changes) && changes[change].frame < end; ++change)
        events.AddParam(changes[change].id, changes[change].value, std::uint32_t(changes[change].frame - start));
      double* inputs[2] = { in[0].data(), in[1].data() };
      double* outputs[2] = { out[0].data(), out[1].data() };
      clap_audio_buffer inputPort { nullptr, inputs, 2, 0, 0 };
      clap_audio_buffer outputPort { nullptr, outputs, 2, 0, 0 };
      clap_process process {};
      process.steady_time = -1;
      process.frames_count = std::uint32_t(end - start);
      process.audio_inputs = &inputPort;
      process.audio_outputs = &outputPort;
      process.audio_inputs_count = 1;
      process.audio_outputs_count = 1;
      process.in_events = events.Record();
      {
        test::AllocationScope allocationScope;
        test::LockScope lockScope;
        EXPECT_NE(p.plugin->process(p.plugin, &process), CLAP_PROCESS_ERROR);
        allocations += allocationScope.Count();
        locks += lockScope.Count();
      }
      p.Ombrix().OnHostTimer();
      for (std::size_t c = 0; c < 2; ++c) output[c].insert(output[c].end(), out[c].begin(), out[c].end());
      start = end;
    }
    p.plugin->stop_processing(p.plugin);
    return output;
  };

  std::size_t allocations = 0;
  std::size_t locks = 0;
  const std::vector<std::vector<double>> whole = render({ 512 }, allocations, locks);
  // Auto blank: the long silences come out as exact zeros from their 512th frame, the sound
  // keeps its dither; switched off at 4444 (in force from 4608) and on at 4800 (from 5120), it
  // blanks again 512 frames after that.
  for (std::int64_t i = 3511; i < 4608; ++i) ASSERT_EQ(whole[0][std::size_t(i)], 0.0) << i;
  // While blanking is off, the dither keeps some of these 512 silent-input samples non-zero.
  EXPECT_NE(std::count(whole[0].begin() + 4608, whole[0].begin() + 5120, 0.0), 512);
  // 5631 is 5120 + 511.
  for (std::int64_t i = 5631; i < 7000; ++i) ASSERT_EQ(whole[0][std::size_t(i)], 0.0) << i;
  // 9511 is 9000 + 511, on channel 1 only.
  for (std::int64_t i = 9511; i < 11000; ++i) ASSERT_EQ(whole[1][std::size_t(i)], 0.0) << i;
  EXPECT_NE(whole[0][5000], 0.0);
  // Channel 0 has sound at frame 9500 while channel 1 is silent, so blanking acts per channel.
  EXPECT_NE(whole[0][9500], 0.0);
  const std::vector<std::int64_t> patterns[] = { { 1 }, { 7 }, { 64 }, { 333 }, { 4096 }, { 1, 4000, 77, 512, 2 } };
  for (const std::vector<std::int64_t>& lengths : patterns)
  {
    SCOPED_TRACE(testing::Message() << "blocks of " << lengths[0] << (lengths.size() > 1 ? " and others" : ""));
    // Equality on nested vectors of double compares every sample exactly. The allocation and lock
    // totals also include the reference render.
    EXPECT_EQ(render(lengths, allocations, locks), whole);
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(locks, 0u);
}

TEST(RealtimeProcess, TheLockCounterSeesAStandardMutex)
{
  // When the counter cannot count locks, there is nothing to check.
  if (!test::LockScope::Counts()) GTEST_SKIP() << "ThreadSanitizer owns the lock functions";
  std::mutex mutex;
  test::LockScope scope;
  mutex.lock();
  mutex.unlock();
  // The lock and unlock pair counts as one.
  EXPECT_EQ(scope.Count(), 1u);
}

} // namespace
} // namespace kit
