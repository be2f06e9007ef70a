#include "engine/ombrix_params.h"
#include "support/allocation_counter.h"
#include "tests/support/in_process_plugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace kit
{
namespace
{

using test::EventList;
using test::InProcessPlugin;

std::vector<std::vector<double>> Ramp(int channels, int frames)
{
  // Values well off every grid and off every rounding halfway point.
  std::vector<std::vector<double>> signal(std::size_t(channels), std::vector<double>(std::size_t(frames), 0.0));
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i) signal[std::size_t(c)][std::size_t(i)] = 0.7 * std::sin(0.013 * i + c) + 1e-12;
  return signal;
}

void SetWhileInactive(InProcessPlugin& p, std::initializer_list<std::pair<clap_id, double>> values)
{
  EventList events;
  for (const auto& [id, value] : values) events.AddParam(id, value);
  const auto* params = static_cast<const clap_plugin_params*>(p.plugin->get_extension(p.plugin, CLAP_EXT_PARAMS));
  params->flush(p.plugin, events.Record(), nullptr);
}

TEST(OmbrixInstance, AFreshInstanceStoresItsDefaultsAndTheEmptyPreset)
{
  InProcessPlugin p;
  ASSERT_TRUE(p.plugin->init(p.plugin));
  StateChunk chunk;
  ASSERT_TRUE(p.Ombrix().WriteStateChunk(chunk));
  const double expected[] = { 0.0, 9.0, 16.0, 1.0, 0.0, 0.0 };
  ASSERT_EQ(chunk.Size(), 48);
  EXPECT_EQ(std::memcmp(chunk.Data(), expected, 48), 0);
  const Preset* preset = p.Ombrix().GetPreset(0);
  ASSERT_NE(preset, nullptr);
  EXPECT_TRUE(preset->initialised);
  EXPECT_EQ(preset->name.View(), "Empty");
  EXPECT_EQ(std::memcmp(preset->chunk.Data(), expected, 48), 0);
  EXPECT_EQ(p.Ombrix().GetPreset(1), nullptr);
}

TEST(OmbrixInstance, ReadingStatesOfEveryLengthSetsWhatTheyCover)
{
  struct Case
  {
    std::vector<double> values;
    int expectedEnd;
    double expected[kOmbrixParamCount];
  };
  // Each read starts from "Shaping Curve" at "ITU-R 468" and "Auto Blank" on, so a state
  // without them shows.
  const Case cases[] = {
    { { 1.0, 3.0, 24.0, 0.0, 0.0, 1.0 }, 48, { 1.0, 3.0, 24.0, 0.0, 0.0, 1.0 } },
    { { 1.0, 3.0, 24.0, 0.0, 0.0 }, 40, { 1.0, 3.0, 24.0, 0.0, 0.0, 0.0 } },
    { { 1.0, 3.0, 24.0, 0.0 }, 32, { 1.0, 3.0, 24.0, 0.0, 0.0, 0.0 } },
    { { 1.0, 8.6, 40.0 }, -1, { 1.0, 9.0, 32.0, 1.0, 1.0, 1.0 } },
    { { 1.0, 2.0, 6.0, 0.0, 1.4, 99.0, 5.0 }, 48, { 1.0, 2.0, 6.0, 0.0, 1.0, 1.0 } },
    { { 1.0, 2.0, 6.0, 0.0, -3.0 }, 40, { 1.0, 2.0, 6.0, 0.0, 0.0, 0.0 } },
    { { std::nan(""), -1e300, std::numeric_limits<double>::infinity(), -0.0, std::nan(""), std::nan("") },
      48,
      { 0.0, 0.0, 32.0, 0.0, 0.0, 0.0 } },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.values.size());
    InProcessPlugin p;
    ASSERT_TRUE(p.plugin->init(p.plugin));
    p.Ombrix().GetParam(kParamShapingCurve)->Set(1.0);
    p.Ombrix().GetParam(kParamAutoBlank)->Set(1.0);
    StateChunk chunk;
    ASSERT_TRUE(chunk.Append(c.values.data(), int(c.values.size() * sizeof(double))));
    EXPECT_EQ(p.Ombrix().ReadStateChunk(chunk, 0), c.expectedEnd);
    for (int i = 0; i < kOmbrixParamCount; ++i)
      EXPECT_EQ(p.Ombrix().GetParam(i)->Value(), c.expected[i]) << "parameter " << i;
    EXPECT_FALSE(std::signbit(p.Ombrix().GetParam(3)->Value()));
  }
}

// The grid follows "Target Bits" from the block whose events carry the change, without a
// main-thread tick in between.
TEST(OmbrixInstance, TargetBitsFromTheHostMovesTheGridInTheSameBlock)
{
  for (const int bits : { 6, 8, 16, 24, 32 })
  {
    SCOPED_TRACE(bits);
    InProcessPlugin p;
    ASSERT_TRUE(p.plugin->init(p.plugin));
    SetWhileInactive(p, { { kParamDither, 0.0 }, { kParamPsychoacousticPower, 0.0 }, { kParamTargetBits, 12.0 } });
    ASSERT_TRUE(p.plugin->activate(p.plugin, 48000.0, 1, 256));
    ASSERT_TRUE(p.plugin->start_processing(p.plugin));

    auto inputs = Ramp(2, 256);
    auto outputs = Ramp(2, 256);
    EventList events;
    events.AddParam(kParamTargetBits, double(bits));
    ASSERT_NE(p.Process(inputs, outputs, events.Record()), CLAP_PROCESS_ERROR);

    const double scale = std::ldexp(1.0, bits - 1);
    for (std::size_t c = 0; c < 2; ++c)
      for (std::size_t i = 0; i < 256; ++i)
      {
        // Without dither and shaping the requantiser rounds to the nearest step.
        const double expected = std::floor(inputs[c][i] * scale + 0.5) / scale;
        ASSERT_EQ(outputs[c][i], expected) << "channel " << c << " frame " << i;
      }
    p.plugin->stop_processing(p.plugin);
  }
}

// A power change lands on the block whose events carry it, even when the full editor-bound
// ring drops its entry and no main-thread tick ever runs.
TEST(OmbrixInstance, APowerChangeTheRingDroppedLandsOnItsBlockWithoutATick)
{
  InProcessPlugin p;
  ASSERT_TRUE(p.plugin->init(p.plugin));
  SetWhileInactive(p, { { kParamPsychoacousticPower, 9.0 } });
  ASSERT_TRUE(p.plugin->activate(p.plugin, 48000.0, 1, 64));
  ASSERT_EQ(p.Ombrix().Processor().ActiveShapingFilter().tapCount, 9);
  ASSERT_TRUE(p.plugin->start_processing(p.plugin));

  EventList events;
  for (int i = 0; i < 599; ++i) events.AddParam(kParamShowGraph, double(i % 2));
  events.AddParam(kParamPsychoacousticPower, 3.0);
  auto inputs = Ramp(2, 64);
  auto outputs = Ramp(2, 64);
  ASSERT_NE(p.Process(inputs, outputs, events.Record()), CLAP_PROCESS_ERROR);
  EXPECT_EQ(p.Ombrix().GetParam(kParamPsychoacousticPower)->Value(), 3.0);
  EXPECT_EQ(p.Ombrix().Processor().ActiveShapingFilter().tapCount, 3);
  p.plugin->stop_processing(p.plugin);
}

// A "Target Bits" value set on the main thread (a state load, the editor) is the grid of the
// next block at once: no design and no tick stand in between.
TEST(OmbrixInstance, TheGridFollowsTargetBitsWithoutATick)
{
  InProcessPlugin p;
  ASSERT_TRUE(p.plugin->init(p.plugin));
  ASSERT_TRUE(p.plugin->activate(p.plugin, 48000.0, 1, 64));
  ASSERT_EQ(p.Ombrix().Processor().QuantScale(), std::ldexp(1.0, 15));
  p.Ombrix().GetParam(kParamTargetBits)->Set(24.0);
  EXPECT_EQ(p.Ombrix().Processor().QuantScale(), std::ldexp(1.0, 23));
  p.plugin->deactivate(p.plugin);
}

// A denormal input sample counts as zero in the block, whichever width the host sends: on the
// 32-bit path the conversion to double runs with denormals flushed too. With dither on, the
// meter (the largest channel's RMS of the clipped input) then reads exactly 0, as for silence.
TEST(OmbrixInstance, DenormalInputIsZeroOnBothSampleWidths)
{
  constexpr std::uint32_t kFrames = 64;
  for (const bool wide : { true, false })
  {
    SCOPED_TRACE(wide ? "64-bit" : "32-bit");
    InProcessPlugin p;
    ASSERT_TRUE(p.plugin->init(p.plugin));
    SetWhileInactive(p, { { kParamDither, 1.0 } });
    ASSERT_TRUE(p.plugin->activate(p.plugin, 48000.0, 1, kFrames));
    ASSERT_TRUE(p.plugin->start_processing(p.plugin));

    // The smallest denormals of each width, both signs, and the largest float denormal.
    std::vector<std::vector<float>> in32(2, std::vector<float>(kFrames));
    std::vector<std::vector<double>> in64(2, std::vector<double>(kFrames));
    for (std::size_t c = 0; c < 2; ++c)
      for (std::size_t i = 0; i < kFrames; ++i)
      {
        const float tiny = i % 3 == 0 ? std::numeric_limits<float>::denorm_min()
                                      : std::nextafter(std::numeric_limits<float>::min(), 0.0f);
        in32[c][i] = i % 2 == 0 ? tiny : -tiny;
        in64[c][i] = (i % 2 == 0 ? 1.0 : -1.0) * std::numeric_limits<double>::denorm_min() * double(1 + i);
      }
    std::vector<std::vector<float>> out32(2, std::vector<float>(kFrames));
    std::vector<std::vector<double>> out64(2, std::vector<double>(kFrames));
    float* in32p[2] = { in32[0].data(), in32[1].data() };
    float* out32p[2] = { out32[0].data(), out32[1].data() };
    double* in64p[2] = { in64[0].data(), in64[1].data() };
    double* out64p[2] = { out64[0].data(), out64[1].data() };
    clap_audio_buffer input { wide ? nullptr : in32p, wide ? in64p : nullptr, 2, 0, 0 };
    clap_audio_buffer output { wide ? nullptr : out32p, wide ? out64p : nullptr, 2, 0, 0 };
    clap_process process {};
    process.steady_time = -1;
    process.frames_count = kFrames;
    process.audio_inputs = &input;
    process.audio_outputs = &output;
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    ASSERT_NE(p.plugin->process(p.plugin, &process), CLAP_PROCESS_ERROR);
    EXPECT_EQ(p.Ombrix().Processor().AdjustLevel(), 0.0);
    p.plugin->stop_processing(p.plugin);
  }
}

TEST(OmbrixInstance, ActivationRefusesWhatItCannotServe)
{
  struct Case
  {
    double rate;
    std::uint32_t minFrames, maxFrames;
  };
  const Case refused[] = {
    { std::nan(""), 1, 512 }, { 0.0, 1, 512 },
    { -48000.0, 1, 512 },     { std::numeric_limits<double>::infinity(), 1, 512 },
    { 48000.0, 513, 512 },    { 48000.0, 1, 0x80000000u },
  };
  InProcessPlugin p;
  ASSERT_TRUE(p.plugin->init(p.plugin));
  for (const Case& c : refused)
  {
    SCOPED_TRACE(c.rate);
    EXPECT_FALSE(p.plugin->activate(p.plugin, c.rate, c.minFrames, c.maxFrames));
  }
  EXPECT_TRUE(p.plugin->activate(p.plugin, 44100.0, 1, 512));
  p.plugin->deactivate(p.plugin);
}

TEST(OmbrixInstance, AnActivationThatCannotAllocateFailsAndALaterOneSucceeds)
{
  InProcessPlugin p;
  ASSERT_TRUE(p.plugin->init(p.plugin));
  {
    test::FailingAllocationScope exhausted;
    EXPECT_FALSE(p.plugin->activate(p.plugin, 48000.0, 1, 4096));
  }
  ASSERT_TRUE(p.plugin->activate(p.plugin, 48000.0, 1, 4096));
  auto inputs = Ramp(2, 4096);
  auto outputs = Ramp(2, 4096);
  ASSERT_TRUE(p.plugin->start_processing(p.plugin));
  EXPECT_EQ(p.Process(inputs, outputs), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
  p.plugin->stop_processing(p.plugin);
}

} // namespace
} // namespace kit
