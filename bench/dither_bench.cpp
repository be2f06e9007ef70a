// Cost of the dither engine: RenderBlock on 512-frame stereo and mono blocks at 48 kHz, reported
// as time per sample per channel, with either shaping curve, and the designs of every curve and
// power that an activation makes.

#include "engine/dither_processor.h"
#include "engine/ombrix_params.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace kit;

constexpr int kFrames = 512;
constexpr int kChannels = 2;

struct BenchEngine
{
  BenchEngine(int power, bool ditherOn, ShapingCurve shapingCurve = ShapingCurve::kClassic)
  {
    for (int i = 0; i < kOmbrixParamCount; ++i) SetupOmbrixParam(i, params[std::size_t(i)]);
    params[kParamPsychoacousticPower].Set(power);
    params[kParamShapingCurve].Set(double(shapingCurve));
    dither = std::make_unique<DitherProcessor>(params[kParamPsychoacousticPower], params[kParamTargetBits],
                                               params[kParamShapingCurve], 1u);
    dither->Activate(48000.0, kFrames);
    dither->SetDitherOn(ditherOn);
    for (int c = 0; c < kChannels; ++c)
    {
      in[std::size_t(c)].resize(kFrames);
      out[std::size_t(c)].resize(kFrames);
      for (int s = 0; s < kFrames; ++s) in[std::size_t(c)][std::size_t(s)] = 0.5 * std::sin(0.031 * s + c);
      inputs[std::size_t(c)] = in[std::size_t(c)].data();
      outputs[std::size_t(c)] = out[std::size_t(c)].data();
    }
  }

  std::array<IParam, kOmbrixParamCount> params;
  std::unique_ptr<DitherProcessor> dither;
  std::array<std::vector<double>, kChannels> in;
  std::array<std::vector<double>, kChannels> out;
  std::array<double*, kChannels> inputs {};
  std::array<double*, kChannels> outputs {};
};

void RenderBlocks(benchmark::State& state, int channels)
{
  BenchEngine engine(int(state.range(0)), state.range(1) != 0,
                     state.range(2) != 0 ? ShapingCurve::kItu468 : ShapingCurve::kClassic);
  for (auto _ : state)
  {
    engine.dither->RenderBlock(engine.inputs.data(), engine.outputs.data(), kFrames, channels);
    benchmark::DoNotOptimize(engine.out[0].data());
    benchmark::ClobberMemory();
  }
  const double samples = double(state.iterations()) * kFrames * channels;
  state.counters["ns_per_sample_channel"] =
      benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(int64_t(samples));
}

// Arguments: power, dither on (1) or off (0), curve (0 Classic, 1 ITU-R 468).
void BM_RenderBlock(benchmark::State& state)
{
  RenderBlocks(state, kChannels);
}
BENCHMARK(BM_RenderBlock)
    ->ArgNames({ "power", "dither", "curve" })
    ->Args({ 9, 1, 0 })
    ->Args({ 12, 1, 0 })
    ->Args({ 12, 1, 1 })
    ->Args({ 0, 1, 0 })
    ->Args({ 0, 0, 0 })
    ->Args({ 9, 0, 0 });

// The same for one channel, which has no second recursion to run beside its own.
void BM_RenderBlockMono(benchmark::State& state)
{
  RenderBlocks(state, 1);
}
BENCHMARK(BM_RenderBlockMono)->ArgNames({ "power", "dither", "curve" })->Args({ 9, 1, 0 })->Args({ 12, 1, 1 });

// Argument: the sample rate.
void BM_DesignShapingFilters(benchmark::State& state)
{
  ShapingDesigns designs;
  const double rate = double(state.range(0));
  for (auto _ : state)
  {
    designs.Design(rate);
    benchmark::DoNotOptimize(designs.ForPower(12).coefficients.data());
  }
  state.SetLabel("both curves, powers 0 to 12");
}
BENCHMARK(BM_DesignShapingFilters)
    ->ArgName("rate")
    ->Arg(44100)
    ->Arg(48000)
    ->Arg(96000)
    ->Arg(192000)
    ->Arg(768000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
