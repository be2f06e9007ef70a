// The cost of the plug-in's CLAP calls: a whole process call (events, buffer hand-over, 64-bit
// directly or 32-bit converted both ways, the dither engine and the output events) per sample
// and channel, for comparison with the engine's own figure; an activation, which prepares the
// shaping; and a host reset between blocks, which runs on the audio thread.
#include "clap/clap_abi.h"
#include "tests/support/in_process_host.h"
#include "tools/host/audio_buffers.h"
#include "tools/host/event_builders.h"
#include "tools/host/event_lists.h"
#include "tools/host/process_record.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

constexpr std::uint32_t kFrames = 512;

// One instance of the plug-in under a host that offers no extensions, set as a host restores
// it: dither on, the given power, 16 bits.
class BenchPlugin
{
public:
  explicit BenchPlugin(double power)
      : plugin(host.CreatePlugin())
  {
    (void)plugin->init(plugin);
    kit::host::InputEventList settings;
    (void)settings.Add(kit::host::ParamValueEvent(0, 1.0));
    (void)settings.Add(kit::host::ParamValueEvent(1, power));
    const auto* params = static_cast<const clap_plugin_params*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
    params->flush(plugin, settings.Record(), nullptr);
  }
  ~BenchPlugin() { plugin->destroy(plugin); }
  BenchPlugin(const BenchPlugin&) = delete;
  BenchPlugin& operator=(const BenchPlugin&) = delete;

  [[nodiscard]] const clap_plugin* Plugin() const noexcept { return plugin; }

private:
  kit::test::InProcessHost host { "bench" };
  const clap_plugin* plugin = nullptr;
};

void BM_ProcessBlock(benchmark::State& state)
{
  const bool wide = state.range(0) != 0;
  const BenchPlugin bench(double(state.range(1)));
  const clap_plugin* plugin = bench.Plugin();
  (void)plugin->activate(plugin, 48000.0, 1, kFrames);
  (void)plugin->start_processing(plugin);

  const kit::host::SampleWidth width = wide ? kit::host::SampleWidth::Float64 : kit::host::SampleWidth::Float32;
  kit::host::AudioBuffers inputs(width, { 2 }, kFrames);
  kit::host::AudioBuffers outputs(width, { 2 }, kFrames);
  for (std::uint32_t c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < kFrames; ++i)
    {
      const double sample = 0.5 * std::sin(0.01 * double(i) + double(c));
      if (wide)
        inputs.Channel64(0, c)[i] = sample;
      else
        inputs.Channel32(0, c)[i] = float(sample);
    }
  kit::host::ProcessPieces pieces;
  pieces.inputs = &inputs;
  pieces.outputs = &outputs;
  pieces.frames = kFrames;
  const clap_process process = kit::host::ProcessRecord(pieces);

  for (auto _ : state)
  {
    benchmark::DoNotOptimize(plugin->process(plugin, &process));
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_sample_channel"] = benchmark::Counter(
      double(state.iterations()) * kFrames * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

  plugin->stop_processing(plugin);
  plugin->deactivate(plugin);
}

BENCHMARK(BM_ProcessBlock)->ArgNames({ "wide", "power" })->ArgsProduct({ { 1, 0 }, { 9, 0 } });

// Activation and deactivation at the given sample rate, on the main thread.
void BM_Activate(benchmark::State& state)
{
  const BenchPlugin bench(9.0);
  const clap_plugin* plugin = bench.Plugin();
  const double rate = double(state.range(0));
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(plugin->activate(plugin, rate, 1, kFrames));
    plugin->deactivate(plugin);
  }
}
BENCHMARK(BM_Activate)->ArgName("rate")->Arg(44100)->Arg(48000)->Arg(96000)->Unit(benchmark::kMillisecond);

// A host reset of a processing instance, as the audio thread makes it between blocks.
void BM_HostReset(benchmark::State& state)
{
  const BenchPlugin bench(9.0);
  const clap_plugin* plugin = bench.Plugin();
  (void)plugin->activate(plugin, 48000.0, 1, kFrames);
  (void)plugin->start_processing(plugin);
  for (auto _ : state)
  {
    plugin->reset(plugin);
    benchmark::ClobberMemory();
  }
  plugin->stop_processing(plugin);
  plugin->deactivate(plugin);
}
BENCHMARK(BM_HostReset)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
