// Hosts that break the rules, one way per row: calls out of order or on the wrong thread,
// host records with null functions or no get_extension at all, malformed audio buffers and
// extension and parameter calls with bad arguments. Every row must leave the plug-in standing,
// answer with false, null or CLAP_PROCESS_ERROR where CLAP has such an answer, and log only
// the host misbehaviour the plug-in reports (to the host's log, or the error stream without one).
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/deadlock_watch.h"
#include "tests/support/misbehaving_host.h"
#include "tools/host/event_builders.h"
#include "tools/host/streams.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kit::test
{
namespace
{

using host::HostFunction;
using host::SampleWidth;

// The maximum block size Session::Activate passes by default. Blocks above it are refused with
// CLAP_PROCESS_ERROR.
constexpr std::uint32_t kMaxFrames = 256;

// One raw instance with the calls a misbehaving host makes, each straight to the plug-in.
struct Session
{
  // If LoadOmbrix fails, raw stays null. RunRows asserts on raw before it calls anything through
  // Plugin().
  explicit Session(host::HostConfig config)
      : host(std::move(config))
      , library(LoadOmbrix())
  {
    if (library) raw = std::make_unique<RawInstance>(host, *library);
  }

  // Plugin() dereferences raw without a check, so every helper below needs a Session whose raw was
  // created.
  [[nodiscard]] const clap_plugin* Plugin() const { return raw->Plugin(); }
  template <class Record>
  [[nodiscard]] const Record* Extension(const char* id) const
  {
    return static_cast<const Record*>(Plugin()->get_extension(Plugin(), id));
  }
  [[nodiscard]] const clap_plugin_params& Params() const { return *Extension<clap_plugin_params>(CLAP_EXT_PARAMS); }
  [[nodiscard]] const clap_plugin_state& State() const { return *Extension<clap_plugin_state>(CLAP_EXT_STATE); }

  // Passes 1 as the minimum block size. The 48000 Hz and kMaxFrames defaults match the StereoBlock
  // sizes most rows use.
  [[nodiscard]] bool Activate(double rate = 48000.0, std::uint32_t maxFrames = kMaxFrames)
  {
    return Plugin()->activate(Plugin(), rate, 1, maxFrames);
  }
  void Deactivate() { Plugin()->deactivate(Plugin()); }
  [[nodiscard]] bool StartProcessing()
  {
    // The scope lasts only for the call. The main-thread row calls start_processing and process
    // directly on the plug-in to skip it.
    const host::AudioThreadScope audio;
    return Plugin()->start_processing(Plugin());
  }
  void StopProcessing()
  {
    const host::AudioThreadScope audio;
    Plugin()->stop_processing(Plugin());
  }
  [[nodiscard]] clap_process_status Process(clap_process& process)
  {
    const host::AudioThreadScope audio;
    return Plugin()->process(Plugin(), &process);
  }
  // One block over the given ports, no input events.
  [[nodiscard]] clap_process_status ProcessBlock(host::AudioBuffers& inputs, host::AudioBuffers& outputs,
                                                 std::uint32_t frames)
  {
    // Input events are the empty noEvents. Output events go into the session's outEvents, which
    // keeps whatever earlier blocks produced.
    host::ProcessPieces pieces;
    pieces.inputs = &inputs;
    pieces.outputs = &outputs;
    pieces.in = &noEvents;
    pieces.out = &outEvents;
    pieces.frames = frames;
    clap_process process = host::ProcessRecord(pieces);
    return Process(process);
  }
  // save must succeed. Every row and RunRows expect these bytes to number 48.
  [[nodiscard]] std::vector<std::uint8_t> SavedState() const
  {
    host::OutputStream stream;
    EXPECT_TRUE(State().save(Plugin(), stream.Record()));
    return stream.Bytes();
  }

  host::Host host;
  std::unique_ptr<host::PluginLibrary> library;
  std::unique_ptr<RawInstance> raw;
  host::InputEventList noEvents;
  host::OutputEventList outEvents;
};

// Stereo 64-bit ports, input at 0.25, output at 9.0 so that an untouched output shows.
struct StereoBlock
{
  // The 9.0 in the outputs lets Untouched and Rendered tell a block the plug-in wrote from one it
  // refused.
  explicit StereoBlock(std::uint32_t frames, SampleWidth width = SampleWidth::Float64)
      : inputs(width, { 2 }, frames)
      , outputs(width, { 2 }, frames)
  {
    for (std::uint32_t c = 0; c < 2; ++c)
      for (std::uint32_t i = 0; i < frames; ++i)
      {
        if (width == SampleWidth::Float64)
        {
          inputs.Channel64(0, c)[i] = 0.25;
          outputs.Channel64(0, c)[i] = 9.0;
        }
        else
        {
          inputs.Channel32(0, c)[i] = 0.25f;
          outputs.Channel32(0, c)[i] = 9.0f;
        }
      }
  }
  host::AudioBuffers inputs;
  host::AudioBuffers outputs;
};

// Every sample of the 64-bit output is the untouched 9.0.
bool Untouched(host::AudioBuffers& outputs)
{
  // Reads only the 64-bit channels of port 0, so it means something only for Float64 blocks.
  for (std::uint32_t c = 0; c < 2; ++c)
    for (const double sample : outputs.Channel64(0, c))
      if (sample != 9.0) return false;
  return true;
}

// Every sample is finite and near the 0.25 input: the block was dithered, not left or blown up.
bool Rendered(std::span<const double> channel)
{
  // The tolerance of 0.01 around 0.25 allows dither noise. A refused block (9.0) or a silent one
  // (0.0) fails.
  for (const double sample : channel)
    if (!std::isfinite(sample) || std::abs(sample - 0.25) > 0.01) return false;
  return true;
}

// A session a well-behaved host runs, for rows whose misbehaviour is in the host's records:
// activate, process with a parameter event, flush, state round trip, an unknown render mode,
// a main-thread callback, and back down.
void OrdinarySession(Session& s)
{
  ASSERT_TRUE(s.Activate());
  ASSERT_TRUE(s.StartProcessing());
  StereoBlock block(kMaxFrames);
  host::InputEventList events;
  ASSERT_TRUE(events.Add(host::ParamValueEvent(kTargetBits, 20.0)));
  host::ProcessPieces pieces;
  pieces.inputs = &block.inputs;
  pieces.outputs = &block.outputs;
  pieces.in = &events;
  pieces.out = &s.outEvents;
  pieces.frames = kMaxFrames;
  clap_process process = host::ProcessRecord(pieces);
  // The parameter event sets the target bit depth to 20 inside this block.
  EXPECT_EQ(s.Process(process), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
  EXPECT_TRUE(Rendered(block.outputs.Channel64(0, 0)));
  s.StopProcessing();
  s.Deactivate();

  host::OutputEventList flushed;
  // Flushes the same event list again outside processing. The value then reads 20, whichever path
  // applied it.
  s.Params().flush(s.Plugin(), events.Record(), flushed.Record());
  double bits = 0.0;
  EXPECT_TRUE(s.Params().get_value(s.Plugin(), kTargetBits, &bits));
  EXPECT_EQ(bits, 20.0);

  const std::vector<std::uint8_t> saved = s.SavedState();
  EXPECT_EQ(saved.size(), 48u);
  host::InputStream stream(saved);
  EXPECT_TRUE(s.State().load(s.Plugin(), stream.Record()));

  const auto* render = s.Extension<clap_plugin_render>(CLAP_EXT_RENDER);
  ASSERT_NE(render, nullptr);
  // Render mode 7 is unknown, so set returns false and logs kUnknownMode. This is why nearly every
  // row that runs OrdinarySession lists that message among its logs.
  EXPECT_FALSE(render->set(s.Plugin(), 7));
  s.Plugin()->on_main_thread(s.Plugin());
}

// RunRows compares these texts exactly, in order and count, with what the plug-in logged.
const char* const kUnknownMode = "host called clap_plugin_render.set_mode with an unknown mode : 7";
// Expected only from the row that nulls the host's params functions.
const char* const kPartialParams = "clap_host_params is partially implemented";

using Row = MisbehaviourRow<Session>;

std::vector<Row> OutOfOrderRows()
{
  return {
    { "process before activate",
      {},
      [](Session& s)
      {
        StereoBlock block(64);
        // start_processing before activate is refused, and the process call that follows must not
        // write the outputs.
        EXPECT_FALSE(s.StartProcessing());
        EXPECT_EQ(s.ProcessBlock(block.inputs, block.outputs, 64), CLAP_PROCESS_ERROR);
        EXPECT_TRUE(Untouched(block.outputs));
      },
      {} },
    { "activate twice, the second time for smaller blocks",
      {},
      [](Session& s)
      {
        ASSERT_TRUE(s.Activate(48000.0, 512));
        // A second activate without deactivate succeeds and replaces the first. The 512-frame
        // block then exceeds the new maximum of 64 and is refused, while a 64-frame block renders.
        ASSERT_TRUE(s.Activate(96000.0, 64));
        ASSERT_TRUE(s.StartProcessing());
        StereoBlock large(512);
        EXPECT_EQ(s.ProcessBlock(large.inputs, large.outputs, 512), CLAP_PROCESS_ERROR);
        EXPECT_TRUE(Untouched(large.outputs));
        StereoBlock block(64);
        EXPECT_EQ(s.ProcessBlock(block.inputs, block.outputs, 64), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        EXPECT_TRUE(Rendered(block.outputs.Channel64(0, 1)));
      },
      {} },
    { "start processing while inactive, then process",
      {},
      [](Session& s)
      {
        // Refused while inactive. The unmatched stop_processing below is then harmless, and a
        // proper activate and start afterwards still renders.
        EXPECT_FALSE(s.StartProcessing());
        StereoBlock block(64);
        EXPECT_EQ(s.ProcessBlock(block.inputs, block.outputs, 64), CLAP_PROCESS_ERROR);
        EXPECT_TRUE(Untouched(block.outputs));
        s.StopProcessing();
        ASSERT_TRUE(s.Activate());
        ASSERT_TRUE(s.StartProcessing());
        EXPECT_EQ(s.ProcessBlock(block.inputs, block.outputs, 64), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        EXPECT_TRUE(Rendered(block.outputs.Channel64(0, 0)));
      },
      {} },
    { "activate while processing",
      {},
      [](Session& s)
      {
        ASSERT_TRUE(s.Activate(48000.0, kMaxFrames));
        ASSERT_TRUE(s.StartProcessing());
        // Refused: the audio thread may be in the buffers it would resize. The first activation
        // stands, blocks of its size and all.
        EXPECT_FALSE(s.Activate(96000.0, 64));
        StereoBlock block(kMaxFrames);
        EXPECT_EQ(s.ProcessBlock(block.inputs, block.outputs, kMaxFrames), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        EXPECT_TRUE(Rendered(block.outputs.Channel64(0, 0)));
      },
      {} },
    { "init twice",
      {},
      [](Session& s)
      {
        // The first init stands: the host is not asked for its extensions again.
        const std::size_t queries = s.host.Journal().Count(HostFunction::GetExtension);
        // The second init also returns true. The unchanged count of host get_extension calls shows
        // it did not run the first init's queries again.
        EXPECT_TRUE(s.Plugin()->init(s.Plugin()));
        EXPECT_EQ(s.host.Journal().Count(HostFunction::GetExtension), queries);
        OrdinarySession(s);
      },
      { kUnknownMode } },
    { "deactivate while processing, then process",
      {},
      [](Session& s)
      {
        ASSERT_TRUE(s.Activate());
        ASSERT_TRUE(s.StartProcessing());
        // After deactivate, processing is refused, even though stop_processing was never called.
        s.Deactivate();
        StereoBlock block(64);
        EXPECT_EQ(s.ProcessBlock(block.inputs, block.outputs, 64), CLAP_PROCESS_ERROR);
        EXPECT_TRUE(Untouched(block.outputs));
      },
      {} },
    { "destroy while active and processing",
      {},
      [](Session& s)
      {
        ASSERT_TRUE(s.Activate());
        ASSERT_TRUE(s.StartProcessing());
        StereoBlock block(64);
        EXPECT_EQ(s.ProcessBlock(block.inputs, block.outputs, 64), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        // Destroys with no stop_processing or deactivate. The journal then allows a single call
        // outside the instance's life, an UnregisterTimer.
        s.raw->Destroy();
        const auto outside = s.host.Journal().CallsOutsideInstanceLife();
        ASSERT_EQ(outside.size(), 1u);
        EXPECT_EQ(outside[0].function, HostFunction::UnregisterTimer);
      },
      {} },
    { "state load while the audio thread processes",
      {},
      [](Session& s)
      {
        ASSERT_TRUE(s.Activate());
        ASSERT_TRUE(s.StartProcessing());
        std::vector<std::uint8_t> state = s.SavedState();
        ASSERT_EQ(state.size(), 48u);
        // Written by the audio thread and read after join. The sample tolerance is widened to 0.25
        // because each load changes the bit depth, from 8 to 32, while blocks are rendered.
        std::atomic<bool> allRendered { true };
        std::thread audio(
            [&]
            {
              for (int b = 0; b < 200; ++b)
              {
                StereoBlock block(kMaxFrames);
                if (s.ProcessBlock(block.inputs, block.outputs, kMaxFrames) != CLAP_PROCESS_CONTINUE_IF_NOT_QUIET)
                  allRendered = false;
                for (std::uint32_t c = 0; c < 2; ++c)
                  for (const double sample : block.outputs.Channel64(0, c))
                    if (!std::isfinite(sample) || std::abs(sample - 0.25) > 0.25) allRendered = false;
              }
            });
        for (int i = 0; i < 200; ++i)
        {
          const double bits = double(8 + i % 25);
          // Offset 16 of the saved state holds the target bit depth as a double. The get_value
          // check below reads it back.
          std::memcpy(state.data() + 16, &bits, sizeof bits);
          host::InputStream stream(state);
          EXPECT_TRUE(s.State().load(s.Plugin(), stream.Record()));
        }
        audio.join();
        EXPECT_TRUE(allRendered.load());
        double bits = 0.0;
        EXPECT_TRUE(s.Params().get_value(s.Plugin(), kTargetBits, &bits));
        // The last load had i = 199, and 199 % 25 = 24, so the bit depth left is 8 + 24 = 32.
        EXPECT_EQ(bits, double(8 + 199 % 25));
      },
      {} },
  };
}

std::vector<Row> WrongThreadRows()
{
  return {
    { "main-thread calls from another thread",
      {},
      [](Session& s)
      {
        // Every main-thread call comes from a second thread. The row expects no log, so the
        // plug-in must serve these calls without a complaint.
        std::thread other(
            [&]
            {
              ASSERT_TRUE(s.Activate());
              const std::vector<std::uint8_t> saved = s.SavedState();
              EXPECT_EQ(saved.size(), 48u);
              host::InputStream stream(saved);
              EXPECT_TRUE(s.State().load(s.Plugin(), stream.Record()));
              std::array<char, 64> text {};
              // Power at 0.0 reads "off".
              EXPECT_TRUE(s.Params().value_to_text(s.Plugin(), kPower, 0.0, text.data(), 64));
              EXPECT_STREQ(text.data(), "off");
              s.Plugin()->on_main_thread(s.Plugin());
              s.Deactivate();
            });
        other.join();
      },
      {} },
    { "process on the main thread",
      {},
      [](Session& s)
      {
        ASSERT_TRUE(s.Activate());
        // The call bypasses Session::StartProcessing, so there is no AudioThreadScope. The pieces
        // also set no event lists. The block must still render.
        ASSERT_TRUE(s.Plugin()->start_processing(s.Plugin()));
        StereoBlock block(64);
        host::ProcessPieces pieces;
        pieces.inputs = &block.inputs;
        pieces.outputs = &block.outputs;
        pieces.frames = 64;
        const clap_process process = host::ProcessRecord(pieces);
        EXPECT_EQ(s.Plugin()->process(s.Plugin(), &process), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        EXPECT_TRUE(Rendered(block.outputs.Channel64(0, 0)));
        s.Plugin()->stop_processing(s.Plugin());
      },
      {} },
  };
}

std::vector<Row> NullFunctionRows()
{
  using F = HostFunction;
  // Each row nulls the named host functions through WithNull and then runs an ordinary session.
  // Only missing params functions add a log of their own; the others must be survived silently.
  return {
    { "log without its function",
      [](host::HostConfig& c) { c = WithNull({ F::Log }); },
      OrdinarySession,
      { kUnknownMode } },
    { "params without functions",
      [](host::HostConfig& c) {
        c = WithNull({ F::ParamsRescan, F::ParamsClear, F::ParamsRequestFlush });
      },
      OrdinarySession,
      { kPartialParams, kUnknownMode } },
    { "latency without its function",
      [](host::HostConfig& c) { c = WithNull({ F::LatencyChanged }); },
      OrdinarySession,
      { kUnknownMode } },
    { "state without its function",
      [](host::HostConfig& c) { c = WithNull({ F::StateMarkDirty }); },
      OrdinarySession,
      { kUnknownMode } },
    { "timer support without functions",
      [](host::HostConfig& c) {
        c = WithNull({ F::RegisterTimer, F::UnregisterTimer });
      },
      OrdinarySession,
      { kUnknownMode } },
    { "posix fd support without functions",
      [](host::HostConfig& c) {
        c = WithNull({ F::PosixFdRegister, F::PosixFdModify, F::PosixFdUnregister });
      },
      OrdinarySession,
      { kUnknownMode } },
    { "gui without functions",
      [](host::HostConfig& c)
      {
        c = WithNull(
            { F::GuiResizeHintsChanged, F::GuiRequestResize, F::GuiRequestShow, F::GuiRequestHide, F::GuiClosed });
      },
      OrdinarySession,
      { kUnknownMode } },
    { "thread check without functions",
      [](host::HostConfig& c) {
        c = WithNull({ F::IsMainThread, F::IsAudioThread });
      },
      OrdinarySession,
      { kUnknownMode } },
    { "no get_extension",
      [](host::HostConfig& c) { c = WithNull({ F::GetExtension }); },
      OrdinarySession,
      { kUnknownMode } },
    { "no extensions and no request functions",
      [](host::HostConfig& c)
      {
        c = WithNull({ F::RequestCallback, F::RequestRestart, F::RequestProcess });
        // Turns off all nine offered host extensions on top of the nulled request functions.
        c.offered = host::OfferedExtensions { false, false, false, false, false, false, false, false, false };
      },
      OrdinarySession,
      { kUnknownMode } },
  };
}

// Ports over the given channel pointer arrays, one port per direction.
clap_process ProcessOver(clap_audio_buffer& in, clap_audio_buffer& out, std::uint32_t frames)
{
  clap_process process {};
  // A steady_time of -1 is CLAP's value for "no steady time available". No event lists are set on
  // this record.
  process.steady_time = -1;
  process.frames_count = frames;
  process.audio_inputs = &in;
  process.audio_outputs = &out;
  process.audio_inputs_count = 1;
  process.audio_outputs_count = 1;
  return process;
}

std::vector<Row> AudioBufferRows()
{
  // An ASSERT inside this lambda ends only the lambda, so a failed activate still lets the row go
  // on and report further failures.
  const auto started = [](Session& s)
  {
    ASSERT_TRUE(s.Activate());
    ASSERT_TRUE(s.StartProcessing());
  };
  return {
    { "null channel pointers",
      {},
      [started](Session& s)
      {
        started(s);
        StereoBlock block(64);
        clap_audio_buffer in = block.inputs.Ports()[0];
        clap_audio_buffer out = block.outputs.Ports()[0];
        // Each case spoils a fresh copy of the ports, so only one pointer, or one whole array, is
        // wrong at a time. The real output buffers must stay at 9.0 in all four cases.
        double* nullChannels[] = { nullptr, nullptr };
        struct Spoil
        {
          const char* what;
          bool input;
          bool wholeArray;
        };
        for (const Spoil spoil : { Spoil { "input channel", true, false }, Spoil { "output channel", false, false },
                                   Spoil { "input array", true, true }, Spoil { "output array", false, true } })
        {
          SCOPED_TRACE(spoil.what);
          clap_audio_buffer spoiledIn = in;
          clap_audio_buffer spoiledOut = out;
          clap_audio_buffer& port = spoil.input ? spoiledIn : spoiledOut;
          port.data64 = spoil.wholeArray ? nullptr : nullChannels;
          clap_process process = ProcessOver(spoiledIn, spoiledOut, 64);
          EXPECT_EQ(s.Process(process), CLAP_PROCESS_ERROR);
          EXPECT_TRUE(Untouched(block.outputs));
        }
      },
      {} },
    { "channel counts that do not match the port",
      {},
      [started](Session& s)
      {
        started(s);
        // Ports of 0, 1, 3 and 8 channels are all processed and answer CONTINUE_IF_NOT_QUIET. With
        // one channel only channel 0 is rendered; with 3 or 8, channels from 2 up are set to 0.0.
        for (const std::uint32_t channels : { 0u, 1u, 3u, 8u })
        {
          SCOPED_TRACE(channels);
          host::AudioBuffers inputs(SampleWidth::Float64, { channels }, 64);
          host::AudioBuffers outputs(SampleWidth::Float64, { channels }, 64);
          for (std::uint32_t c = 0; c < channels; ++c)
          {
            std::fill(inputs.Channel64(0, c).begin(), inputs.Channel64(0, c).end(), 0.25);
            std::fill(outputs.Channel64(0, c).begin(), outputs.Channel64(0, c).end(), 9.0);
          }
          EXPECT_EQ(s.ProcessBlock(inputs, outputs, 64), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
          // The selected stereo layout renders two channels; any further channel is silence.
          for (std::uint32_t c = 0; c < channels; ++c)
          {
            SCOPED_TRACE(c);
            if (c < 2)
              EXPECT_TRUE(Rendered(outputs.Channel64(0, c)));
            else
              for (const double sample : outputs.Channel64(0, c)) EXPECT_EQ(sample, 0.0);
          }
        }
      },
      {} },
    { "both 32- and 64-bit buffers",
      {},
      [started](Session& s)
      {
        started(s);
        StereoBlock wide(64);
        StereoBlock narrow(64, SampleWidth::Float32);
        clap_audio_buffer in = wide.inputs.Ports()[0];
        clap_audio_buffer out = wide.outputs.Ports()[0];
        // Both data32 and data64 are set on the same ports.
        in.data32 = narrow.inputs.Ports()[0].data32;
        out.data32 = narrow.outputs.Ports()[0].data32;
        clap_process process = ProcessOver(in, out, 64);
        EXPECT_EQ(s.Process(process), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        // The plug-in prefers 64-bit samples: those are rendered, the 32-bit ones stay.
        EXPECT_TRUE(Rendered(wide.outputs.Channel64(0, 0)));
        for (const float sample : narrow.outputs.Channel32(0, 1)) EXPECT_EQ(sample, 9.0f);
      },
      {} },
    { "zero frames",
      {},
      [started](Session& s)
      {
        started(s);
        StereoBlock block(64);
        // A block of zero frames succeeds and writes nothing. The next full block shows that the
        // state is intact.
        EXPECT_EQ(s.ProcessBlock(block.inputs, block.outputs, 0), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        EXPECT_TRUE(Untouched(block.outputs));
        EXPECT_EQ(s.ProcessBlock(block.inputs, block.outputs, 64), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        EXPECT_TRUE(Rendered(block.outputs.Channel64(0, 0)));
      },
      {} },
    { "frames above the activated maximum",
      {},
      [started](Session& s)
      {
        started(s);
        // 257 frames exceeds the activated 256, so the block is refused and left unwritten.
        StereoBlock block(kMaxFrames + 1);
        EXPECT_EQ(s.ProcessBlock(block.inputs, block.outputs, kMaxFrames + 1), CLAP_PROCESS_ERROR);
        EXPECT_TRUE(Untouched(block.outputs));
      },
      {} },
  };
}

std::vector<Row> BadArgumentRows()
{
  return {
    { "get_extension with null and very long ids",
      {},
      [](Session& s)
      {
        EXPECT_EQ(s.Plugin()->get_extension(s.Plugin(), nullptr), nullptr);
        // The ids are 1 MiB of 'x', the params id with a long suffix, the first nine characters of
        // the state id, and an empty string. Only an exact id may match.
        for (const std::string& id : { std::string(1 << 20, 'x'), std::string(CLAP_EXT_PARAMS) + std::string(4096, 's'),
                                       std::string(CLAP_EXT_STATE).substr(0, 9), std::string() })
        {
          SCOPED_TRACE(id.substr(0, 24));
          EXPECT_EQ(s.Plugin()->get_extension(s.Plugin(), id.c_str()), nullptr);
        }
      },
      {} },
    { "parameter calls with out-of-range indexes and ids",
      {},
      [](Session& s)
      {
        const clap_plugin_params& params = s.Params();
        std::array<char, 64> text {};
        // Id 6 and above are unknown. A failed call must leave value at its -7.0 sentinel.
        for (const clap_id id : { clap_id(6), clap_id(1000), clap_id(0x7fffffff), CLAP_INVALID_ID })
        {
          SCOPED_TRACE(id);
          clap_param_info info {};
          double value = -7.0;
          EXPECT_FALSE(params.get_info(s.Plugin(), id, &info));
          EXPECT_FALSE(params.get_value(s.Plugin(), id, &value));
          EXPECT_EQ(value, -7.0);
          EXPECT_FALSE(params.value_to_text(s.Plugin(), id, 1.0, text.data(), 64));
          EXPECT_FALSE(params.text_to_value(s.Plugin(), id, "1", &value));
          EXPECT_EQ(value, -7.0);
        }
        EXPECT_FALSE(params.get_info(s.Plugin(), 0, nullptr));
        EXPECT_FALSE(params.get_value(s.Plugin(), 0, nullptr));
        EXPECT_FALSE(params.text_to_value(s.Plugin(), 0, nullptr, nullptr));
        const auto* ports = s.Extension<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
        clap_audio_port_info port {};
        // One port per direction, so index 1 is out of range. Index 2 is out of range for the
        // configs, and selecting it or CLAP_INVALID_ID is refused.
        EXPECT_FALSE(ports->get(s.Plugin(), 1, true, &port));
        EXPECT_FALSE(ports->get(s.Plugin(), 0xffffffffu, false, &port));
        const auto* configs = s.Extension<clap_plugin_audio_ports_config>(CLAP_EXT_AUDIO_PORTS_CONFIG);
        clap_audio_ports_config config {};
        EXPECT_FALSE(configs->get(s.Plugin(), 2, &config));
        EXPECT_FALSE(configs->select(s.Plugin(), 2));
        EXPECT_FALSE(configs->select(s.Plugin(), CLAP_INVALID_ID));
      },
      {} },
    { "text buffers of size 0 and 1",
      {},
      [](Session& s)
      {
        const clap_plugin_params& params = s.Params();
        for (const clap_id id : { kDither, kPower, kTargetBits, kShowGraph })
          for (const std::uint32_t capacity : { 0u, 1u })
          {
            SCOPED_TRACE(testing::Message() << "id " << id << " capacity " << capacity);
            // Both capacities are refused for every parameter, and not even a terminator may be
            // written into the two-byte buffer.
            char text[2] = { 'z', 'z' };
            EXPECT_FALSE(params.value_to_text(s.Plugin(), id, 1.0, text, capacity));
            EXPECT_EQ(text[0], 'z');
            EXPECT_EQ(text[1], 'z');
          }
      },
      {} },
  };
}

// A host's own lock, which it takes in request_callback and holds around destroy, and whether
// a request is waiting for it.
struct HostLock
{
  std::mutex mutex;
  std::atomic<bool> waiting { false };
};

std::vector<Row> HostHabitRows()
{
  return {
    { "track info with a stale channel count and no channel flag",
      [](host::HostConfig& c)
      {
        c.trackInfoFlags = CLAP_TRACK_INFO_HAS_TRACK_NAME | CLAP_TRACK_INFO_HAS_TRACK_COLOR;
        c.trackChannelCount = 1;
      },
      [](Session& s)
      {
        // The count is not the track's: the plug-in takes its stereo ports, as without a count.
        const auto* ports = s.Extension<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
        ASSERT_NE(ports, nullptr);
        for (const bool input : { true, false })
        {
          clap_audio_port_info info {};
          // Both ports still report two channels despite the track's count of 1.
          ASSERT_TRUE(ports->get(s.Plugin(), 0, input, &info));
          EXPECT_EQ(info.channel_count, 2u) << (input ? "input" : "output");
        }
        OrdinarySession(s);
      },
      { kUnknownMode } },
    { "request_callback takes a lock the host also holds around destroy",
      // Without host timers the plug-in's ticker thread asks for main-thread callbacks.
      [](host::HostConfig& c) { c.offered.timerSupport = false; },
      [](Session& s)
      {
        // After Destroy returns, the handler may still be blocked on the mutex in the ticker's
        // request. The lock is therefore shared with the handler rather than kept on the stack.
        const auto hostLock = std::make_shared<HostLock>();
        s.host.SetCallbackRequestHandler(
            [hostLock]
            {
              hostLock->waiting = true;
              const std::lock_guard lock(hostLock->mutex);
            });
        // Takes a request the ticker may have made already, so that its next tick asks again.
        s.Plugin()->on_main_thread(s.Plugin());
        {
          const std::lock_guard lock(hostLock->mutex);
          // The test holds the mutex and waits until the ticker's request is blocked on it.
          // Destroy must then finish without that thread ever getting past the lock; the watch
          // reports a hang after 30 seconds.
          ASSERT_TRUE(WaitUntil([&] { return hostLock->waiting.load(); }));
          const DeadlockWatch watch(std::chrono::seconds(30), "destroy while the ticker waited for the host's lock");
          s.raw->Destroy();
        }
        // Clears the handler so that the host holds no closure over hostLock after the row.
        s.host.SetCallbackRequestHandler({});
      },
      {} },
  };
}

// The messages the plug-in logged: the host's log entries, or the error stream's lines when
// the host has no usable log. Every host-log entry must carry the host-misbehaving severity.
std::vector<std::string> LoggedMessages(const host::Host& host, const std::string& stderrText)
{
  // Host-log entries come first, then error-stream lines. That order must match row.logs.
  std::vector<std::string> messages;
  for (const host::LogEntry& entry : host.Journal().Logs())
  {
    EXPECT_EQ(entry.severity, CLAP_LOG_HOST_MISBEHAVING) << entry.text;
    messages.push_back(entry.text);
  }
  AppendLines(stderrText, messages);
  return messages;
}

void RunRows(const std::vector<Row>& rows)
{
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    host::HostConfig config;
    if (row.configure) row.configure(config);
    std::vector<std::string> logged;
    {
      // The capture encloses the whole session, so output during destroy and library unload is
      // collected too.
      StderrCapture capture;
      Session s(config);
      ASSERT_NE(s.raw, nullptr);
      ASSERT_NE(s.Plugin(), nullptr);
      ASSERT_TRUE(s.raw->Init());
      row.misbehave(s);
      // Whatever the host did, the instance still answers.
      if (s.raw->Plugin())
      {
        double value = -1.0;
        EXPECT_TRUE(s.Params().get_value(s.Plugin(), kDither, &value));
        EXPECT_EQ(s.SavedState().size(), 48u);
        s.raw->Destroy();
      }
      logged = LoggedMessages(s.host, capture.Text());
    }
    // Exact equality: a missing, extra or reordered message fails the row.
    EXPECT_EQ(logged, row.logs);
  }
}

TEST(HostMisbehaviour, CallsOutOfOrder)
{
  RunRows(OutOfOrderRows());
}

TEST(HostMisbehaviour, CallsOnTheWrongThread)
{
  RunRows(WrongThreadRows());
}

TEST(HostMisbehaviour, HostRecordsWithNullFunctions)
{
  RunRows(NullFunctionRows());
}

TEST(HostMisbehaviour, MalformedAudioBuffers)
{
  RunRows(AudioBufferRows());
}

TEST(HostMisbehaviour, BadArgumentsToExtensionsAndParameters)
{
  RunRows(BadArgumentRows());
}

TEST(HostMisbehaviour, HostsWithHabitsOfTheirOwn)
{
  RunRows(HostHabitRows());
}

} // namespace
} // namespace kit::test
