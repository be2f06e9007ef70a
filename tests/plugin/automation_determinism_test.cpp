// Automation of "Shaping Curve", "Psychoacoustic Power" and "Target Bits" lands on the block
// whose events carry it, whatever the main thread does meanwhile: a render driven through the
// host library with no main-thread service at all equals the plain recursion with, block by
// block, the design of the curve and power and the grid of the depth that block's events set; main-thread ticks between the
// blocks at random, or running alongside the audio thread, change no bit of it.
#include "engine/ombrix_params.h"
#include "engine/shaping_designs.h"
#include "plugin/ombrix.h"
#include "tests/engine/reference_design.h"
#include "tests/engine/reference_dither.h"
#include "tools/host/audio_buffers.h"
#include "tools/host/event_builders.h"
#include "tools/host/event_lists.h"
#include "tools/host/host.h"
#include "tools/host/plugin_instance.h"
#include "tools/host/plugin_library.h"
#include "tools/host/process_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern "C" const clap_plugin_entry clap_entry;

namespace kit::test
{
namespace
{

constexpr std::uint32_t kDitherSeed = 20240519;
constexpr double kRate = 48000.0;
constexpr std::uint32_t kMaxFrames = 512;

// The library's own entry, but with a factory whose instances dither from kDitherSeed, so
// that the plain recursion can draw the same random numbers.
const clap_plugin_factory& OmbrixFactory()
{
  return *static_cast<const clap_plugin_factory*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
}

const clap_plugin_factory kSeededFactory {
  [](const clap_plugin_factory*) noexcept { return OmbrixFactory().get_plugin_count(&OmbrixFactory()); },
  [](const clap_plugin_factory*, std::uint32_t index) noexcept
  { return OmbrixFactory().get_plugin_descriptor(&OmbrixFactory(), index); },
  [](const clap_plugin_factory*, const clap_host* host, const char* pluginId) noexcept -> const clap_plugin*
  {
    const clap_plugin_descriptor* descriptor = OmbrixFactory().get_plugin_descriptor(&OmbrixFactory(), 0);
    if (!host || !pluginId || !descriptor || std::strcmp(descriptor->id, pluginId) != 0) return nullptr;
    return (new ui::Ombrix(PluginCreateInfo { descriptor, host }, kDitherSeed))->PluginRecord();
  },
};

const clap_plugin_entry kSeededEntry {
  CLAP_VERSION,
  [](const char* path) noexcept { return clap_entry.init(path); },
  []() noexcept { clap_entry.deinit(); },
  [](const char* factoryId) noexcept -> const void*
  { return std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kSeededFactory : nullptr; },
};

// One block of the programme: its length, its parameter events in time order, and whether the
// host resets the plug-in (on the audio thread) before it.
struct Block
{
  std::uint32_t frames;
  std::vector<clap_event_param_value> events;
  bool resetBefore = false;
};

// Blocks of every length from 1 to the maximum, a third carrying a power change, a third a
// depth change, a quarter a curve change, some several or two of one kind, and two host
// resets; drawn from a fixed seed.
std::vector<Block> AutomatedProgramme()
{
  std::mt19937 random(77);
  const auto below = [&](std::uint32_t n) { return std::uint32_t(random() % n); };
  std::vector<Block> blocks;
  for (int b = 0; b < 160; ++b)
  {
    Block block { below(8) == 0 ? 1 + below(16) : 1 + below(kMaxFrames), {}, b == 60 || b == 121 };
    const int powerEvents = below(3) == 0 ? 1 + int(below(2)) : 0;
    const int bitsEvents = below(3) == 0 ? 1 + int(below(2)) : 0;
    for (int i = 0; i < powerEvents; ++i)
      block.events.push_back(host::ParamValueEvent(kParamPsychoacousticPower, double(below(13)), below(block.frames)));
    for (int i = 0; i < bitsEvents; ++i)
      block.events.push_back(host::ParamValueEvent(kParamTargetBits, double(6 + below(27)), below(block.frames)));
    if (below(4) == 0)
      block.events.push_back(host::ParamValueEvent(kParamShapingCurve, double(below(2)), below(block.frames)));
    std::stable_sort(block.events.begin(), block.events.end(),
                     [](const auto& first, const auto& second) { return first.header.time < second.header.time; });
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// Stereo programme material at a level where the dither gain moves: two tones and a ramp.
double Input(std::uint32_t channel, std::int64_t frame)
{
  const double t = double(frame);
  return 0.45 * std::sin(0.0191 * t + channel) + 0.2 * std::sin(0.173 * t * (1 + channel)) + 1e-5 * double(frame % 97);
}

// The whole output, channel after channel, as the plain recursion makes it: before each block
// the curve, power and depth its events leave, starting from Classic, power 9 and 16 bits; a
// host reset clears the channels' state and keeps the curve, power and depth. Classic's designs
// are the plain reference's; ITU-R 468's are the engine's, whose own tests judge them.
std::array<std::vector<double>, 2> ExpectedOutput(const std::vector<Block>& blocks)
{
  std::array<std::array<std::vector<double>, 13>, 2> designs;
  ShapingDesigns itu468;
  itu468.Design(kRate);
  for (int power = 1; power <= 12; ++power)
  {
    designs[std::size_t(ShapingCurve::kClassic)][std::size_t(power)] = ReferenceDesign(power, kRate);
    const ShapingFilter& filter = itu468.For(ShapingCurve::kItu468, power);
    designs[std::size_t(ShapingCurve::kItu468)][std::size_t(power)].assign(filter.coefficients.begin(),
                                                     filter.coefficients.begin() + filter.tapCount);
  }
  ReferenceDither reference(kDitherSeed);
  int curve = int(ShapingCurve::kClassic);
  int power = 9;
  int bits = 16;
  std::array<std::vector<double>, 2> output;
  std::int64_t position = 0;
  for (const Block& block : blocks)
  {
    if (block.resetBefore) reference.Reset();
    for (const clap_event_param_value& event : block.events)
      (event.param_id == kParamShapingCurve ? curve : event.param_id == kParamPsychoacousticPower ? power : bits) =
          int(event.value);
    std::vector<std::vector<double>> in(2, std::vector<double>(block.frames));
    for (std::uint32_t c = 0; c < 2; ++c)
      for (std::uint32_t i = 0; i < block.frames; ++i) in[c][i] = Input(c, position + i);
    std::vector<std::vector<double>> out(2);
    (void)reference.Render(in, out, designs[std::size_t(curve)][std::size_t(power)], std::ldexp(1.0, bits - 1), true);
    for (std::size_t c = 0; c < 2; ++c) output[c].insert(output[c].end(), out[c].begin(), out[c].end());
    position += block.frames;
  }
  return output;
}

// What the main thread does while the programme renders.
enum class MainThread
{
  Nothing,             // no timer, no on_main_thread, no flush: nothing at all
  TicksBetweenBlocks,  // the host's idle (timers, callbacks) before a block, at random
  TicksAlongsideAudio, // the host's idle in a loop while another thread renders
};

std::array<std::vector<double>, 2> HostedOutput(const std::vector<Block>& blocks, MainThread mainThread)
{
  host::Host host;
  std::string error;
  const std::unique_ptr<host::PluginLibrary> library =
      host::PluginLibrary::FromEntry(kSeededEntry, "/in-process/Ombrix.clap", error);
  EXPECT_NE(library, nullptr) << error;
  if (!library) return {};
  const std::unique_ptr<host::PluginInstance> instance = host::PluginInstance::Create(*library, host, error);
  EXPECT_NE(instance, nullptr) << error;
  if (!instance) return {};

  const std::pair<clap_id, double> settings[] = { { kParamDither, 1.0 },
                                                  { kParamPsychoacousticPower, 9.0 },
                                                  { kParamTargetBits, 16.0 } };
  instance->FlushParams(settings);
  EXPECT_TRUE(instance->Activate(kRate, 1, kMaxFrames));
  EXPECT_TRUE(instance->StartProcessing());

  std::array<std::vector<double>, 2> output;
  const auto render = [&](const std::function<void()>& beforeBlock)
  {
    host::AudioBuffers inputs(host::SampleWidth::Float64, { 2 }, kMaxFrames);
    host::AudioBuffers outputs(host::SampleWidth::Float64, { 2 }, kMaxFrames);
    host::InputEventList events;
    host::OutputEventList outEvents;
    std::int64_t position = 0;
    for (const Block& block : blocks)
    {
      beforeBlock();
      if (block.resetBefore) instance->Reset();
      events.Clear();
      for (const clap_event_param_value& event : block.events) EXPECT_TRUE(events.Add(event));
      for (std::uint32_t c = 0; c < 2; ++c)
        for (std::uint32_t i = 0; i < block.frames; ++i) inputs.Channel64(0, c)[i] = Input(c, position + i);
      host::ProcessPieces pieces;
      pieces.inputs = &inputs;
      pieces.outputs = &outputs;
      pieces.in = &events;
      pieces.out = &outEvents;
      pieces.frames = block.frames;
      EXPECT_NE(instance->Process(host::ProcessRecord(pieces)), CLAP_PROCESS_ERROR);
      for (std::uint32_t c = 0; c < 2; ++c)
      {
        const std::span<const double> channel = outputs.Channel64(0, c).first(block.frames);
        output[c].insert(output[c].end(), channel.begin(), channel.end());
      }
      position += block.frames;
    }
  };

  switch (mainThread)
  {
  case MainThread::Nothing:
    render([] {});
    break;
  case MainThread::TicksBetweenBlocks:
  {
    std::mt19937 random(5);
    render(
        [&]
        {
          if (random() % 3 == 0) instance->Idle();
        });
    break;
  }
  case MainThread::TicksAlongsideAudio:
  {
    std::atomic<bool> done { false };
    std::thread audio(
        [&]
        {
          render([] {});
          done.store(true, std::memory_order_release);
        });
    while (!done.load(std::memory_order_acquire)) instance->Idle();
    audio.join();
    break;
  }
  }
  instance->StopProcessing();
  // The audio thread asked nothing of the host: no callback, no log, no flush request.
  for (const host::HostCall& call : host.Journal().Calls())
    EXPECT_NE(call.role, host::ThreadRole::Audio) << host::HostFunctionName(call.function);
  return output;
}

// The first frame at which two outputs differ, -1 when they are equal bit for bit.
std::int64_t FirstDifference(const std::vector<double>& got, const std::vector<double>& expected)
{
  if (got.size() != expected.size()) return 0;
  for (std::size_t i = 0; i < got.size(); ++i)
    if (std::memcmp(&got[i], &expected[i], sizeof(double)) != 0) return std::int64_t(i);
  return -1;
}

TEST(AutomationDeterminism, PowerAndBitsLandOnTheirBlockWithoutTheMainThread)
{
  const std::vector<Block> blocks = AutomatedProgramme();
  const std::array<std::vector<double>, 2> expected = ExpectedOutput(blocks);
  const std::array<std::vector<double>, 2> unserved = HostedOutput(blocks, MainThread::Nothing);
  for (std::size_t c = 0; c < 2; ++c)
    EXPECT_EQ(FirstDifference(unserved[c], expected[c]), -1) << "channel " << c << " differs from the recursion";
}

TEST(AutomationDeterminism, MainThreadTicksChangeNoBit)
{
  const std::vector<Block> blocks = AutomatedProgramme();
  const std::array<std::vector<double>, 2> unserved = HostedOutput(blocks, MainThread::Nothing);
  for (const MainThread mainThread : { MainThread::TicksBetweenBlocks, MainThread::TicksAlongsideAudio })
  {
    SCOPED_TRACE(mainThread == MainThread::TicksBetweenBlocks ? "ticks between blocks" : "ticks alongside audio");
    const std::array<std::vector<double>, 2> served = HostedOutput(blocks, mainThread);
    for (std::size_t c = 0; c < 2; ++c) EXPECT_EQ(FirstDifference(served[c], unserved[c]), -1) << "channel " << c;
  }
}

} // namespace
} // namespace kit::test
