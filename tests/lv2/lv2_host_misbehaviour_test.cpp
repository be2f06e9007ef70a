/*
 * Checks that the plug-in's sound stays the same whatever a host leaves out or gets wrong. Render
 * drives a fresh instance through a fixed programme, with a fixed seed, dither on and 12 target
 * bits, switching the psychoacoustic power halfway. Before each block it lets a callback
 * misbehave, and the result is compared bit for bit with a run whose callback does nothing. The
 * other tests check how control values are clamped and how NaN is handled, unconnected audio
 * ports, a run before activation, and a block longer than the host announced.
 */
#include "plugin/lv2/ombrix_lv2_seed.h"
#include "tests/support/lv2_instance.h"

#include <lv2/state/state.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace kit
{
namespace
{

using test::HostFeatures;
using test::Lv2Instance;

constexpr std::uint32_t kBlock = 256;
// 12 blocks of 256 frames give 3072 frames per channel; the power change comes at block 6, frame
// 1536.
constexpr int kBlocks = 12;

float Input(std::size_t channel, std::size_t frame)
{
  // Input depends only on channel and frame. Each channel gets its own frequency, slowly
  // modulated, with a peak below 0.6, so a mix-up between channels or blocks changes the output.
  return float(0.6 * std::sin(0.003 * double(frame) * (1.0 + double(channel))) * std::cos(0.0007 * double(frame)));
}

void Seed(Lv2Instance& lv2, std::uint32_t seed)
{
  // The seed extension is looked up by its URI. If it is missing, the ASSERT returns only from
  // this helper, and the test is marked failed.
  const auto* extension = static_cast<const LV2_Ombrix_Seed*>(lv2.Descriptor().extension_data(kLv2SeedUri));
  ASSERT_NE(extension, nullptr);
  // Seeding before activation lets every render dither with the same noise, so different renders
  // can be compared exactly.
  ASSERT_TRUE(extension->set(lv2.Handle(), seed));
}

// The output of kBlocks blocks of the same programme, dithered with a fixed seed; before each
// block `beforeBlock` may misbehave as a host would.
std::vector<std::vector<float>> Render(int channels, HostFeatures offered,
                                       const std::function<void(Lv2Instance&, int)>& beforeBlock,
                                       bool connectBeforeActivation = true)
{
  Lv2Instance lv2(channels, 44100.0, offered);
  Seed(lv2, 1234);
  lv2.controls[kParamDither] = 1.0f;
  lv2.controls[kParamTargetBits] = 12.0f;
  // The flag picks whether ports are connected before or after Activate; either way, the same
  // buffers are in place before the first run.
  if (connectBeforeActivation) lv2.ConnectAll(kBlock);
  lv2.Activate();
  if (!connectBeforeActivation) lv2.ConnectAll(kBlock);
  // One vector per channel, growing by kBlock samples each block.
  std::vector<std::vector<float>> output { std::size_t(channels) };
  for (int b = 0; b < kBlocks; ++b)
  {
    for (std::size_t c = 0; c < lv2.inputs.size(); ++c)
      for (std::size_t i = 0; i < kBlock; ++i) lv2.inputs[c][i] = Input(c, i + kBlock * std::size_t(b));
    // A control change between blocks, so every row also covers a parameter that moves
    // mid-programme.
    if (b == kBlocks / 2) lv2.controls[kParamPsychoacousticPower] = 4.0f;
    beforeBlock(lv2, b);
    lv2.Run(kBlock);
    for (std::size_t c = 0; c < output.size(); ++c)
      output[c].insert(output[c].end(), lv2.outputs[c].begin(), lv2.outputs[c].end());
  }
  return output;
}

const auto kWellBehaved = [](Lv2Instance&, int) {};

// Each row misbehaves differently and must give the well-behaved host's output bit for bit.
TEST(Lv2HostMisbehaviour, SoundOutputWhateverTheHostLeavesOut)
{
  struct Case
  {
    const char* name;
    HostFeatures offered;
    std::function<void(Lv2Instance&, int)> beforeBlock;
    bool connectBeforeActivation;
  };
  const Case cases[] = {
    { "no features at all", { false, 0 }, kWellBehaved, true },
    { "no URID map", { false, 512 }, kWellBehaved, true },
    { "no block length", { true, 0 }, kWellBehaved, true },
    { "ports connected after activation", { true, 512 }, kWellBehaved, false },
    { "runs of 0 frames between the blocks", { true, 512 }, [](Lv2Instance& lv2, int) { lv2.Run(0); }, true },
    { "a NaN in every control now and then",
      { true, 512 },
      [](Lv2Instance& lv2, int b)
      {
        // Only blocks 1, 4, 7 and 10 misbehave.
        if (b % 3 != 1) return;
        const auto kept = lv2.controls;
        for (float& control : lv2.controls) control = std::numeric_limits<float>::quiet_NaN();
        // The NaN controls reach the plug-in through a run of zero frames. The kept values are
        // then restored before the real run, so the output matches only if the NaN left each
        // parameter at its previous value.
        lv2.Run(0);
        lv2.controls = kept;
      },
      true },
  };
  for (const int channels : { 1, 2 })
  {
    // The reference render, with the default host features and no misbehaviour.
    const auto expected = Render(channels, {}, kWellBehaved);
    for (const Case& row : cases)
    {
      SCOPED_TRACE(std::string(row.name) + (channels == 1 ? ", mono" : ", stereo"));
      EXPECT_EQ(Render(channels, row.offered, row.beforeBlock, row.connectBeforeActivation), expected);
    }
  }
}

TEST(Lv2HostMisbehaviour, NaNInAControlKeepsTheValueAndOutOfRangeValuesAreClamped)
{
  struct Case
  {
    float port;
    double expected;
  };
  // Target bits stay within 6..32 and are rounded to whole bits (16.6 gives 17). Infinities go to
  // the nearest end, and a NaN keeps the previous 24.
  const Case cases[] = { { 24.0f, 24.0 },
                         { std::numeric_limits<float>::quiet_NaN(), 24.0 },
                         { 99.0f, 32.0 },
                         { -5.0f, 6.0 },
                         { 16.6f, 17.0 },
                         { std::numeric_limits<float>::infinity(), 32.0 },
                         { -std::numeric_limits<float>::infinity(), 6.0 } };
  Lv2Instance lv2(2, 48000.0);
  lv2.ConnectAll(64);
  lv2.Activate();
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.port);
    lv2.controls[kParamTargetBits] = row.port;
    lv2.Run(64);
    EXPECT_EQ(lv2.Binding().GetParam(kParamTargetBits)->Value(), row.expected);
    for (const std::vector<float>& output : lv2.outputs)
      for (const float sample : output) ASSERT_TRUE(std::isfinite(sample));
  }
}

TEST(Lv2HostMisbehaviour, UnconnectedPortsAreSilenceAndUnwritten)
{
  // The right input left out reads as silence: the right output is the dither of silence,
  // with dither off exactly zero, and the left channel is untouched by it.
  Lv2Instance lv2(2, 48000.0);
  Lv2Instance reference(2, 48000.0);
  for (Lv2Instance* instance : { &lv2, &reference })
  {
    instance->ConnectAll(128);
    instance->Activate();
    for (std::size_t i = 0; i < 128; ++i) instance->inputs[0][i] = Input(0, i);
  }
  // Passing null for the right input disconnects it.
  lv2.Descriptor().connect_port(lv2.Handle(), lv2.Binding().FirstAudioInputPort() + 1, nullptr);
  for (std::size_t i = 0; i < 128; ++i) lv2.inputs[1][i] = 0.9f; // not connected: never read
  lv2.Run(128);
  reference.Run(128);
  EXPECT_EQ(lv2.outputs[0], reference.outputs[0]);
  EXPECT_EQ(lv2.outputs[1], std::vector<float>(128, 0.0f));

  // An output left out is not written; the other still is.
  std::vector<float> untouched(128, 7.0f);
  lv2.Descriptor().connect_port(lv2.Handle(), lv2.Binding().FirstAudioOutputPort(), nullptr);
  lv2.outputs[0].assign(128, 7.0f);
  lv2.Run(128);
  EXPECT_EQ(lv2.outputs[0], untouched);
  EXPECT_NE(lv2.outputs[1], untouched);
}

TEST(Lv2HostMisbehaviour, RunBeforeActivationIsSilence)
{
  Lv2Instance lv2(1, 48000.0);
  lv2.ConnectAll(64);
  lv2.inputs[0].assign(64, 0.5f);
  lv2.outputs[0].assign(64, 0.25f);
  lv2.Run(64);
  // A run before Activate overwrites the 0.25 prefill with zeros instead of processing the 0.5
  // input.
  EXPECT_EQ(lv2.outputs[0], std::vector<float>(64, 0.0f));
}

TEST(Lv2HostMisbehaviour, ABlockLongerThanAnnouncedIsRenderedWhole)
{
  // Without dither the output does not depend on how a run is cut into pieces.
  std::vector<float> outputs[2];
  const int lengths[] = { 100, 5000 };
  for (int i = 0; i < 2; ++i)
  {
    // The first instance announces a largest block of 100 frames, but it is run with 5000. It must
    // render all 5000 frames, just like the instance that announced 5000.
    Lv2Instance lv2(1, 48000.0, { true, lengths[i] });
    lv2.ConnectAll(5000);
    lv2.Activate();
    for (std::size_t f = 0; f < 5000; ++f) lv2.inputs[0][f] = Input(0, f);
    lv2.Run(5000);
    outputs[i] = lv2.outputs[0];
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_NE(outputs[0], std::vector<float>(5000, 0.0f));
}

} // namespace
} // namespace kit
