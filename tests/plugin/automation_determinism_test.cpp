// Automation of "Shaping Curve", "Psychoacoustic Power", "Target Bits", "Dither" and "Auto
// Blank" lands on the first 512-frame period that starts at or after the event's frame,
// however the host cuts its blocks and whatever the main thread does meanwhile: a render
// driven through the host library with no main-thread service at all equals the plain
// recursion with, period by period, the design of the curve and power, the grid of the depth
// and the switches in force at its start; every pattern of host blocks, from single frames to
// 4096, gives the same output bit for bit; main-thread ticks between the blocks at random, or
// running alongside the audio thread, change no bit of it.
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
constexpr std::uint32_t kMaxFrames = 4096;
constexpr std::uint32_t kPeriod = 512;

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

// One block as the host cuts it: its length, its parameter events in time order, and whether
// the host resets the plug-in (on the audio thread) before it.
struct Block
{
  std::uint32_t frames;
  std::vector<clap_event_param_value> events;
  bool resetBefore = false;
};

// The programme the blocks carry: its length, the changes at their frames and the frames
// before which the host resets the plug-in.
struct Change
{
  std::int64_t frame;
  clap_id param;
  double value;
};
struct Programme
{
  std::int64_t frames = 0;
  std::vector<Change> changes; // in time order
  std::vector<std::int64_t> resets;
  std::vector<std::uint32_t> blocks; // the lengths of the blocks it was made in
};

// 160 blocks of 1 to 512 frames with changes of every parameter that reaches the engine at
// random frames, several in some blocks, and two host resets; drawn from a fixed seed.
Programme AutomatedProgramme()
{
  std::mt19937 random(77);
  const auto below = [&](std::uint32_t n) { return std::uint32_t(random() % n); };
  Programme programme;
  for (int b = 0; b < 160; ++b)
  {
    const std::int64_t start = programme.frames;
    const std::uint32_t frames = below(8) == 0 ? 1 + below(16) : 1 + below(kPeriod);
    if (b == 60 || b == 121) programme.resets.push_back(start);
    const auto at = [&] { return start + std::int64_t(below(frames)); };
    std::vector<Change> changes;
    const int powerEvents = below(3) == 0 ? 1 + int(below(2)) : 0;
    const int bitsEvents = below(3) == 0 ? 1 + int(below(2)) : 0;
    for (int i = 0; i < powerEvents; ++i) changes.push_back({ at(), kParamPsychoacousticPower, double(below(13)) });
    for (int i = 0; i < bitsEvents; ++i) changes.push_back({ at(), kParamTargetBits, double(6 + below(27)) });
    if (below(4) == 0) changes.push_back({ at(), kParamShapingCurve, double(below(2)) });
    if (below(9) == 0) changes.push_back({ at(), kParamDither, double(below(4) != 0) });
    if (below(6) == 0) changes.push_back({ at(), kParamAutoBlank, double(below(2)) });
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& first, const Change& second) { return first.frame < second.frame; });
    programme.changes.insert(programme.changes.end(), changes.begin(), changes.end());
    programme.frames += frames;
    programme.blocks.push_back(frames);
  }
  return programme;
}

// The programme cut into blocks of the lengths pattern gives, round and round; a block also
// ends where the host resets. Each change goes with the block that holds its frame.
std::vector<Block> CutIntoBlocks(const Programme& programme, const std::vector<std::uint32_t>& pattern)
{
  std::vector<Block> blocks;
  std::size_t next = 0;
  std::size_t change = 0;
  for (std::int64_t start = 0; start < programme.frames;)
  {
    std::int64_t end = std::min(programme.frames, start + std::int64_t(pattern[next++ % pattern.size()]));
    for (const std::int64_t reset : programme.resets)
      if (reset > start && reset < end) end = reset;
    Block block { std::uint32_t(end - start), {}, false };
    for (const std::int64_t reset : programme.resets) block.resetBefore = block.resetBefore || reset == start;
    for (; change < programme.changes.size() && programme.changes[change].frame < end; ++change)
    {
      const Change& c = programme.changes[change];
      block.events.push_back(host::ParamValueEvent(c.param, c.value, std::uint32_t(c.frame - start)));
    }
    blocks.push_back(std::move(block));
    start = end;
  }
  return blocks;
}

// Stereo programme material at a level where the dither gain moves, two tones and a ramp, with
// digital silence in both channels, in one alone, and a single sample of sound inside it.
double Input(std::uint32_t channel, std::int64_t frame)
{
  if (frame == 13000 && channel == 0) return 0.25;
  if ((frame >= 12000 && frame < 14600) || (channel == 1 && frame >= 20000 && frame < 21700) || frame >= 38000)
    return 0.0;
  const double t = double(frame);
  return 0.45 * std::sin(0.0191 * t + channel) + 0.2 * std::sin(0.173 * t * (1 + channel)) + 1e-5 * double(frame % 97);
}

// The whole output, channel after channel, as the plain recursion makes it: periods of 512
// frames counted from the start and from each host reset, each with the curve, power, depth
// and switches of every change at or before its first frame, starting from Classic, power 9,
// 16 bits, dither on and auto blank off; a host reset clears the channels' state and keeps the
// settings. Classic's designs are the plain reference's; ITU-R 468's are the engine's, whose
// own tests judge them.
std::array<std::vector<double>, 2> ExpectedOutput(const Programme& programme)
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
  double settings[kOmbrixParamCount] = {};
  settings[kParamShapingCurve] = double(ShapingCurve::kClassic);
  settings[kParamPsychoacousticPower] = 9;
  settings[kParamTargetBits] = 16;
  settings[kParamDither] = 1;
  settings[kParamAutoBlank] = 0;
  std::array<std::vector<double>, 2> output;
  std::size_t change = 0;
  std::int64_t periodStart = 0;
  for (std::int64_t start = 0; start < programme.frames;)
  {
    for (const std::int64_t reset : programme.resets)
      if (reset == start)
      {
        reference.Reset();
        periodStart = start;
      }
    std::int64_t end = std::min(programme.frames, periodStart + kPeriod);
    for (const std::int64_t reset : programme.resets)
      if (reset > start && reset < end) end = reset;
    for (; change < programme.changes.size() && programme.changes[change].frame <= start; ++change)
      settings[programme.changes[change].param] = programme.changes[change].value;

    std::vector<std::vector<double>> in(2, std::vector<double>(std::size_t(end - start)));
    for (std::uint32_t c = 0; c < 2; ++c)
      for (std::int64_t i = start; i < end; ++i) in[c][std::size_t(i - start)] = Input(c, i);
    std::vector<std::vector<double>> out(2);
    const int curve = int(settings[kParamShapingCurve]);
    const int power = int(settings[kParamPsychoacousticPower]);
    (void)reference.RenderPeriod(in, out, designs[std::size_t(curve)][std::size_t(power)],
                                 std::ldexp(1.0, int(settings[kParamTargetBits]) - 1), settings[kParamDither] >= 0.5,
                                 settings[kParamAutoBlank] >= 0.5);
    for (std::size_t c = 0; c < 2; ++c) output[c].insert(output[c].end(), out[c].begin(), out[c].end());
    start = end;
    if (end == periodStart + kPeriod) periodStart = end;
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

TEST(AutomationDeterminism, ChangesLandOnThePeriodAtOrAfterTheirFrameWithoutTheMainThread)
{
  const Programme programme = AutomatedProgramme();
  const std::array<std::vector<double>, 2> expected = ExpectedOutput(programme);
  const std::array<std::vector<double>, 2> unserved =
      HostedOutput(CutIntoBlocks(programme, programme.blocks), MainThread::Nothing);
  for (std::size_t c = 0; c < 2; ++c)
    EXPECT_EQ(FirstDifference(unserved[c], expected[c]), -1) << "channel " << c << " differs from the recursion";
}

// Any pattern of host blocks gives the output of 512-frame blocks bit for bit, and both are the
// recursion's.
TEST(AutomationDeterminism, EveryBlockPatternGivesTheSameOutput)
{
  const Programme programme = AutomatedProgramme();
  const std::array<std::vector<double>, 2> expected = ExpectedOutput(programme);
  const std::array<std::vector<double>, 2> whole = HostedOutput(CutIntoBlocks(programme, { kPeriod }), MainThread::Nothing);
  for (std::size_t c = 0; c < 2; ++c) ASSERT_EQ(FirstDifference(whole[c], expected[c]), -1) << "channel " << c;
  // The programme blanks some of its silence, dithers the rest, and dithers its sound.
  for (std::size_t c = 0; c < 2; ++c)
  {
    std::int64_t silentZeros = 0;
    std::int64_t silentDithered = 0;
    for (std::int64_t i = 0; i < programme.frames; ++i)
      if (Input(std::uint32_t(c), i) == 0.0) (whole[c][std::size_t(i)] == 0.0 ? silentZeros : silentDithered)++;
    EXPECT_GT(silentZeros, 1000) << "channel " << c;
    EXPECT_GT(silentDithered, 100) << "channel " << c;
  }

  std::mt19937 random(29);
  std::vector<std::uint32_t> randomLengths;
  for (int i = 0; i < 97; ++i) randomLengths.push_back(1 + std::uint32_t(random() % kMaxFrames));
  const struct
  {
    const char* name;
    std::vector<std::uint32_t> lengths;
  } patterns[] = {
    { "1", { 1 } },
    { "7", { 7 } },
    { "64", { 64 } },
    { "333", { 333 } },
    { "4096", { 4096 } },
    { "random lengths 1 to 4096", randomLengths },
    { "1, 511, 2, 4000, 3", { 1, 511, 2, 4000, 3 } },
  };
  for (const auto& pattern : patterns)
  {
    SCOPED_TRACE(pattern.name);
    const std::array<std::vector<double>, 2> got =
        HostedOutput(CutIntoBlocks(programme, pattern.lengths), MainThread::Nothing);
    for (std::size_t c = 0; c < 2; ++c) EXPECT_EQ(FirstDifference(got[c], whole[c]), -1) << "channel " << c;
  }
}

TEST(AutomationDeterminism, MainThreadTicksChangeNoBit)
{
  const Programme programme = AutomatedProgramme();
  const std::vector<Block> blocks = CutIntoBlocks(programme, programme.blocks);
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
