#include "plugin/ombrix_seed.h"
#include "tests/lv2-hosts/installed_bundle.h"
#include "tools/host/audio_buffers.h"
#include "tools/host/event_lists.h"
#include "tools/host/host.h"
#include "tools/host/plugin_instance.h"
#include "tools/host/plugin_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace kit
{
namespace
{

using test::InstalledBundle;
using test::LilvOmbrix;

constexpr std::uint32_t kBlock = 64;
// 13 powers and 27 depths are coprime: block b takes power b mod 13 and depth 6 + b mod 27,
// so the run passes every pair once.
constexpr int kBlocks = 13 * 27;

// How "Shaping Curve" goes through a run: held at one curve, or switched every seven blocks.
enum class CurvePlan
{
  kClassic,
  kItu468,
  kSwitching,
};

struct BlockSettings
{
  double power;
  double bits;
  double curve;
};

BlockSettings SettingsOfBlock(int b, CurvePlan curves)
{
  const double curve = curves == CurvePlan::kSwitching ? double((b / 7) % 2) : curves == CurvePlan::kItu468 ? 1.0 : 0.0;
  return { double(b % 13), double(6 + b % 27), curve };
}

float Input(std::size_t channel, std::size_t frame, double rate)
{
  // A chord that decays into a quiet passage, so the dither's level adapts as it goes.
  const double t = double(frame) / rate;
  const double level = 0.7 * std::exp(-3.0 * t) + 1e-3;
  return float(
      level * (std::sin(2.0 * M_PI * (220.0 + 110.0 * double(channel)) * t) + 0.3 * std::sin(2.0 * M_PI * 3520.0 * t)));
}

using Channels = std::vector<std::vector<float>>;

Channels RenderThroughLv2(const InstalledBundle& bundle, int channels, double rate, bool dither,
                          std::optional<std::uint32_t> seed, CurvePlan curves = CurvePlan::kClassic)
{
  LilvOmbrix lv2(bundle, channels == 1 ? kLv2MonoUri : kLv2StereoUri, rate, kBlock);
  EXPECT_TRUE(lv2.Valid());
  if (!lv2.Valid()) return {};
  if (seed)
  {
    EXPECT_TRUE(lv2.Seed(*seed));
  }
  lv2.controls[test::kDitherPort] = dither ? 1.0f : 0.0f;
  lv2.Activate();
  Channels output { std::size_t(channels) };
  for (int b = 0; b < kBlocks; ++b)
  {
    const BlockSettings settings = SettingsOfBlock(b, curves);
    lv2.controls[test::kPowerPort] = float(settings.power);
    lv2.controls[test::kBitsPort] = float(settings.bits);
    lv2.controls[test::kCurvePort] = float(settings.curve);
    for (std::size_t c = 0; c < std::size_t(channels); ++c)
      for (std::size_t i = 0; i < kBlock; ++i) lv2.inputs[c][i] = Input(c, i + kBlock * std::size_t(b), rate);
    lv2.Run(kBlock);
    for (std::size_t c = 0; c < std::size_t(channels); ++c)
      output[c].insert(output[c].end(), lv2.outputs[c].begin(), lv2.outputs[c].end());
  }
  return output;
}

// The same blocks through Ombrix.clap in 32-bit buffers, each block's settings as parameter
// events of that block.
Channels RenderThroughClap(int channels, double rate, bool dither, std::optional<std::uint32_t> seed, CurvePlan curves)
{
  std::string error;
  auto library = host::PluginLibrary::Load(OMBRIX_CLAP_PATH, error);
  EXPECT_NE(library, nullptr) << error;
  if (!library) return {};
  host::Host clapHost;
  auto plugin = host::PluginInstance::Create(*library, clapHost, error);
  EXPECT_NE(plugin, nullptr) << error;
  if (!plugin) return {};
  const auto* configs = plugin->Extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  EXPECT_TRUE(configs->select(plugin->Plugin(), channels == 1 ? 0 : 1));
  if (seed)
  {
    const auto* seeding = plugin->Extension<clap_plugin_ombrix_seed>(CLAP_EXT_OMBRIX_SEED);
    EXPECT_TRUE(seeding->set(plugin->Plugin(), *seed));
  }
  const std::pair<clap_id, double> ditherValue[] = { { 0, dither ? 1.0 : 0.0 } };
  plugin->FlushParams(ditherValue);
  EXPECT_TRUE(plugin->Activate(rate, 1, kBlock));
  EXPECT_TRUE(plugin->StartProcessing());

  host::AudioBuffers input(host::SampleWidth::Float32, { std::uint32_t(channels) }, kBlock);
  host::AudioBuffers outputBuffers(host::SampleWidth::Float32, { std::uint32_t(channels) }, kBlock);
  host::OutputEventList outEvents;
  host::InputEventList inEvents;
  Channels output { std::size_t(channels) };
  for (int b = 0; b < kBlocks; ++b)
  {
    const BlockSettings settings = SettingsOfBlock(b, curves);
    inEvents.Clear();
    for (const auto& [id, value] :
         { std::pair<clap_id, double> { 1, settings.power }, { 2, settings.bits }, { 4, settings.curve } })
    {
      clap_event_param_value event {};
      event.header = { sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
      event.param_id = id;
      event.note_id = -1;
      event.port_index = -1;
      event.channel = -1;
      event.key = -1;
      event.value = value;
      EXPECT_TRUE(inEvents.Add(event));
    }
    for (std::uint32_t c = 0; c < std::uint32_t(channels); ++c)
    {
      auto samples = input.Channel32(0, c);
      for (std::size_t i = 0; i < kBlock; ++i) samples[i] = Input(c, i + kBlock * std::size_t(b), rate);
    }
    clap_process process {};
    process.steady_time = -1;
    process.frames_count = kBlock;
    process.audio_inputs = input.Ports();
    process.audio_inputs_count = 1;
    process.audio_outputs = outputBuffers.Ports();
    process.audio_outputs_count = 1;
    process.in_events = inEvents.Record();
    process.out_events = outEvents.Record();
    EXPECT_NE(plugin->Process(process), CLAP_PROCESS_ERROR);
    for (std::uint32_t c = 0; c < std::uint32_t(channels); ++c)
    {
      const auto samples = outputBuffers.Channel32(0, c);
      output[c].insert(output[c].end(), samples.begin(), samples.end());
    }
  }
  return output;
}

// Samples whose bits differ.
std::size_t Differences(const Channels& a, const Channels& b)
{
  std::size_t differences = 0;
  for (std::size_t c = 0; c < std::min(a.size(), b.size()); ++c)
    for (std::size_t i = 0; i < std::min(a[c].size(), b[c].size()); ++i)
      if (std::memcmp(&a[c][i], &b[c][i], sizeof(float)) != 0) ++differences;
  return differences;
}

// With dither off, or on with one seed, the LV2 plug-in's output is the CLAP plug-in's bit for
// bit: mono and stereo, 44.1, 96 and 192 kHz, at every power and depth, changed from block to
// block, with either shaping curve held or the curves switched as the run goes.
TEST(LilvRender, BitIdenticalToTheClapPlugin)
{
  const InstalledBundle bundle;
  struct Case
  {
    bool dither;
    std::optional<std::uint32_t> seed;
    CurvePlan curves;
    const char* curveName;
  };
  const Case cases[] = {
    { false, std::nullopt, CurvePlan::kClassic, "classic" },  { true, 20260101u, CurvePlan::kClassic, "classic" },
    { false, std::nullopt, CurvePlan::kItu468, "ITU-R 468" }, { true, 20260101u, CurvePlan::kItu468, "ITU-R 468" },
    { true, 20260102u, CurvePlan::kSwitching, "switching" },
  };
  for (const int channels : { 1, 2 })
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
      for (const Case& row : cases)
      {
        SCOPED_TRACE(std::to_string(channels) + " channels at " + std::to_string(int(rate)) + " Hz, dither " +
                     (row.dither ? "on" : "off") + ", curve " + row.curveName);
        const Channels lv2 = RenderThroughLv2(bundle, channels, rate, row.dither, row.seed, row.curves);
        const Channels clap = RenderThroughClap(channels, rate, row.dither, row.seed, row.curves);
        ASSERT_EQ(lv2.size(), std::size_t(channels));
        ASSERT_EQ(clap.size(), std::size_t(channels));
        ASSERT_EQ(lv2[0].size(), std::size_t(kBlock) * std::size_t(kBlocks));
        EXPECT_EQ(Differences(lv2, clap), 0u);
        // The comparison has something to compare: the output is not silence, and with dither
        // the noise is there.
        EXPECT_NE(lv2[0], std::vector<float>(lv2[0].size(), 0.0f));
      }
}

// The comparison above compares two curves: with one seed, the ITU-R 468 curve's output is
// not the classic one's, at any of its rates, in a good share of the samples (power 0 shapes
// nothing, and a float sample cannot tell the finest depths apart).
TEST(LilvRender, TheCurvesShapeDifferently)
{
  const InstalledBundle bundle;
  for (const double rate : { 44100.0, 96000.0, 192000.0 })
  {
    SCOPED_TRACE(rate);
    const Channels classic = RenderThroughLv2(bundle, 2, rate, true, 7u, CurvePlan::kClassic);
    const Channels itu468 = RenderThroughLv2(bundle, 2, rate, true, 7u, CurvePlan::kItu468);
    EXPECT_GT(Differences(classic, itu468), std::size_t(kBlock) * std::size_t(kBlocks) / 4);
  }
}

// Without a seed each instance draws its own: two dithered LV2 renders differ.
TEST(LilvRender, UnseededDitherDiffersFromRunToRun)
{
  const InstalledBundle bundle;
  const Channels first = RenderThroughLv2(bundle, 2, 48000.0, true, std::nullopt);
  const Channels second = RenderThroughLv2(bundle, 2, 48000.0, true, std::nullopt);
  EXPECT_GT(Differences(first, second), 0u);
}

} // namespace
} // namespace kit
