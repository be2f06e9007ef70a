// Speed of one editor frame on the headless platform layer: both spectrum graphs fed with a
// packet each, the grid and the meter over the background picture, painted through
// PaintRegions at zoom 1 and 2. Beside it, the same frame repainted without advancing the
// analysis (as an expose repaints it), and the two 4096-point transforms a frame runs, so that
// the frame's time splits into transform, rest of the analysis and drawing.
// Then the plug-in's own editor, laid out as in a host: one display tick while a programme
// plays (the idle hand-over of the analysis and the tick's painting; the audio between two ticks
// is processed outside the measurement), and one tick after the programme stopped and the
// curves settled. For repeatable instruction counts, run a case under callgrind with
// --toggle-collect='*OmbrixDisplayTick*': it counts the 400 measured ticks alone.
#include "clap/clap_abi.h"
#include "clap/clap_plugin_base.h"
#include "delegate/draw_editor_delegate.h"
#include "delegate/host_base.h"
#include "editor/fft.h"
#include "editor/grid_control.h"
#include "editor/meter_control.h"
#include "editor/ombrix_graph.h"
#include "framework/editor_delegate.h"
#include "graphics/bounds_list.h"
#include "graphics/platform/headless/draw_context_headless.h"
#include "tests/support/in_process_host.h"
#include "tests/support/preference_folder.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace
{

using namespace kit::ui;

class BenchDelegate : public kit::IEditorDelegate
{
public:
  BenchDelegate()
      : IEditorDelegate(0)
  {
  }
};

class BackgroundControl : public IControl
{
public:
  BackgroundControl(const IBounds& area, IBitmapRef picture)
      : IControl(area)
      , bitmap(picture)
  {
  }
  void Paint(IDrawContext& drawing) override { drawing.BlitBitmapFrame(bitmap, bounds, 1); }

private:
  IBitmapRef bitmap;
};

constexpr int kPacketVariants = 8;
constexpr double kRate = 44100.0;

// Sender packets as the plug-in writes them: a programme of two tones and noise for the signal
// graph, dither-level noise for the noise graph.
std::vector<std::uint8_t> Packet(int variant, double noisePeak, bool tones)
{
  std::vector<std::uint8_t> bytes(std::size_t(OmbrixGraph::kPacketBytes));
  const std::int32_t header[3] = { tones ? 1 : 2, 1, 0 };
  std::memcpy(bytes.data(), header, sizeof header);
  std::mt19937 random(unsigned(variant + 1));
  std::uniform_real_distribution<double> noise(-noisePeak, noisePeak);
  for (int i = 0; i < OmbrixGraph::kFftSize; ++i)
  {
    const double t = double(variant * OmbrixGraph::kFftSize + i) / kRate;
    double sample = noise(random);
    if (tones)
      sample +=
          0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * t) + 0.2 * std::sin(2.0 * std::numbers::pi * 3100.0 * t);
    const float value = float(sample);
    std::memcpy(bytes.data() + OmbrixGraph::kPacketHeaderBytes + 4 * i, &value, sizeof value);
  }
  return bytes;
}

struct EditorFrame
{
  BenchDelegate editorDelegate;
  IDrawContextHeadless graphics;
  OmbrixGraph* noise = nullptr;
  OmbrixGraph* signal = nullptr;
  MeterControl* meter = nullptr;
  std::vector<std::vector<std::uint8_t>> signalPackets;
  std::vector<std::vector<std::uint8_t>> noisePackets;
  int next = 0;
  bool ready = false;

  explicit EditorFrame(float zoom)
      : graphics(editorDelegate, 500, 525, 60, zoom)
  {
    static_cast<void>(graphics.OpenWindow(nullptr));
    const IBitmapRef background = graphics.LoadBitmapByName("bg.png");
    if (!background.IsValid() || !graphics.LoadFontByName("Roboto-Regular", "Roboto-Regular.ttf")) return;
    const IBounds screen(86.0f, 80.0f, 434.0f, 345.0f);
    graphics.AddControl(std::make_unique<BackgroundControl>(IBounds(0.0f, 0.0f, 500.0f, 525.0f), background));
    noise = static_cast<OmbrixGraph*>(graphics.AddControl(std::make_unique<OmbrixGraph>(screen, 8192.0f, false), 2));
    signal = static_cast<OmbrixGraph*>(graphics.AddControl(std::make_unique<OmbrixGraph>(screen, 3.0f, true), 1));
    auto grid = std::make_unique<GridControl>(screen);
    grid->SetLineColour(IRgba(255, 128, 128, 128));
    graphics.AddControl(std::move(grid));
    auto bar = std::make_unique<MeterControl>(IBounds(50.0f, 462.0f, 162.0f, 469.0f));
    bar->SetBarColour(IRgba(255, 255, 255, 255));
    meter = static_cast<MeterControl*>(graphics.AddControl(std::move(bar), 3));
    for (int variant = 0; variant < kPacketVariants; ++variant)
    {
      signalPackets.push_back(Packet(variant, 0.05, true));
      noisePackets.push_back(Packet(variant, 3e-5, false));
    }
    ready = noise && signal && meter;
    // The first frame paints everything and fills the caches.
    graphics.Tick();
  }

  // What the plug-in's idle processing hands the editor between two display ticks.
  void Feed()
  {
    const auto& signalPacket = signalPackets[std::size_t(next)];
    const auto& noisePacket = noisePackets[std::size_t(next)];
    signal->ReceivePacket(0, int(signalPacket.size()), signalPacket.data());
    noise->ReceivePacket(0, int(noisePacket.size()), noisePacket.data());
    std::array<std::uint8_t, 16> level {};
    const float value = 0.1f * float(next);
    std::memcpy(level.data() + 12, &value, sizeof value);
    meter->ReceivePacket(0, int(level.size()), level.data());
    next = (next + 1) % kPacketVariants;
  }
};

// A display tick: packets in, dirty regions collected, flags cleared, regions painted.
void EditorFrameTick(benchmark::State& state)
{
  EditorFrame frame(float(state.range(0)));
  if (!frame.ready) state.SkipWithError("the editor could not be set up");
  IBoundsList regions;
  for (auto _ : state)
  {
    frame.Feed();
    regions.Clear();
    static_cast<void>(frame.graphics.CollectDirtyRegions(regions));
    frame.graphics.MarkAllControlsClean();
    frame.graphics.PaintRegions(regions);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EditorFrameTick)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same regions repainted without a tick in between: drawing only, no analysis.
void EditorFrameRepaint(benchmark::State& state)
{
  EditorFrame frame(float(state.range(0)));
  if (!frame.ready) state.SkipWithError("the editor could not be set up");
  frame.Feed();
  IBoundsList regions;
  static_cast<void>(frame.graphics.CollectDirtyRegions(regions));
  frame.graphics.MarkAllControlsClean();
  frame.graphics.PaintRegions(regions);
  const IBoundsList painted = regions;
  for (auto _ : state)
  {
    regions = painted;
    frame.graphics.PaintRegions(regions);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EditorFrameRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The two forward transforms of one frame, each on a fresh copy of its windowed input as the
// graph prepares it (the copy is part of the figure).
void TwoGraphTransforms(benchmark::State& state)
{
  BuildFftTables();
  std::vector<float> input(2 * OmbrixGraph::kFftSize);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
  for (std::size_t i = 0; i < input.size(); i += 2) input[i] = sample(random);
  std::vector<float> first(input.size());
  std::vector<float> second(input.size());
  for (auto _ : state)
  {
    std::memcpy(first.data(), input.data(), input.size() * sizeof(float));
    std::memcpy(second.data(), input.data(), input.size() * sizeof(float));
    Fft(first.data(), OmbrixGraph::kFftSize, false);
    Fft(second.data(), OmbrixGraph::kFftSize, false);
    benchmark::DoNotOptimize(first.data());
    benchmark::DoNotOptimize(second.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TwoGraphTransforms)->Unit(benchmark::kMicrosecond);

// Ombrix itself through its entry, activated at 48 kHz, dither on at 16 bits and power 9, its
// editor open on the headless platform at a zoom. Between two display ticks, 15 ms of a stereo
// chord over quiet noise run through it as 720-frame blocks, and the 20 ms timer's hand-over
// comes when due.
class PlayingEditor
{
public:
  static constexpr double kRate = 48000.0;
  static constexpr std::uint32_t kTickFrames = 720; // 15 ms

  explicit PlayingEditor(float zoom)
      : plugin(host.CreatePlugin())
  {
    if (!plugin || !plugin->init(plugin)) return;
    binding = dynamic_cast<kit::IDrawEditorDelegate*>(static_cast<kit::ClapPluginBase*>(plugin->plugin_data));
    hostSide = dynamic_cast<kit::IHostBase*>(binding);
    if (!binding || !hostSide) return;
    binding->GetParam(0)->Set(1.0); // dither on
    binding->GetParam(2)->Set(16.0);
    if (!plugin->activate(plugin, kRate, 1, kTickFrames) || !plugin->start_processing(plugin)) return;
    if (!binding->OpenEditorWindow(nullptr)) return;
    editor = dynamic_cast<IDrawContextHeadless*>(binding->EditorGraphics());
    if (!editor) return;
    editor->ApplySize(editor->Width(), editor->Height(), zoom, false);
    editor->FinishResizeGesture();
    for (auto& channel : inputs) channel.resize(kTickFrames);
    for (auto& channel : outputs) channel.resize(kTickFrames);
    (void)editor->Tick();
  }
  ~PlayingEditor()
  {
    if (plugin)
    {
      if (binding) binding->CloseEditorWindow();
      plugin->destroy(plugin);
    }
  }
  PlayingEditor(const PlayingEditor&) = delete;
  PlayingEditor& operator=(const PlayingEditor&) = delete;

  [[nodiscard]] bool Ready() const noexcept { return editor != nullptr; }

  // 15 ms of the programme, or of nothing at all once it stopped: a stopped transport processes
  // no audio.
  void PlayBetweenTicks()
  {
    if (playing)
    {
      FillProgramme();
      double* in[2] = { inputs[0].data(), inputs[1].data() };
      double* out[2] = { outputs[0].data(), outputs[1].data() };
      (void)kit::test::ProcessOnePort(plugin, in, 2, out, 2, kTickFrames);
    }
    elapsedMs += 15;
  }
  void Stop() noexcept { playing = false; }

  // The main thread's share of one display tick: the timer's hand-over when it is due, then the
  // tick. True when the tick painted.
  bool DisplayTick()
  {
    while (timerMs <= elapsedMs)
    {
      hostSide->OnHostTimer();
      timerMs += 20;
    }
    return editor->Tick();
  }
  // The same, for the measured ticks alone: callgrind counts this function.
  [[gnu::noinline]] bool OmbrixDisplayTick() { return DisplayTick(); }

private:
  // A major chord with a little noise in both channels, the right a little behind the left.
  void FillProgramme()
  {
    std::uniform_real_distribution<double> hiss(-0.003, 0.003);
    for (std::size_t i = 0; i < kTickFrames; ++i)
    {
      const double t = double(frame++) / kRate;
      double left = 0.0;
      double right = 0.0;
      for (const double hz : { 220.0, 277.18, 329.63 })
      {
        left += 0.2 * std::sin(2.0 * std::numbers::pi * hz * t);
        right += 0.2 * std::sin(2.0 * std::numbers::pi * hz * t - 0.5);
      }
      inputs[0][i] = left + hiss(random);
      inputs[1][i] = right + hiss(random);
    }
  }

  kit::test::PreferenceFolder preferences; // the zoom the editor keeps stays out of the user's
  kit::test::InProcessHost host { "bench" };
  const clap_plugin* plugin = nullptr;
  kit::IDrawEditorDelegate* binding = nullptr;
  kit::IHostBase* hostSide = nullptr;
  IDrawContextHeadless* editor = nullptr;
  std::array<std::vector<double>, 2> inputs;
  std::array<std::vector<double>, 2> outputs;
  std::mt19937 random { 5 };
  std::int64_t frame = 0;
  std::int64_t elapsedMs = 0;
  std::int64_t timerMs = 0;
  bool playing = true;
};

constexpr int kMeasuredTicks = 400; // six seconds of display ticks

// One display tick of the editor while the programme plays, at the zoom of the case: the median
// tick's time, and the share of ticks that painted.
void OmbrixEditorTickPlaying(benchmark::State& state)
{
  PlayingEditor session(float(state.range(0)));
  if (!session.Ready()) state.SkipWithError("the plug-in's editor did not open");
  // The graphs fill and the curves rise before the count starts.
  for (int tick = 0; tick < 60 && session.Ready(); ++tick)
  {
    session.PlayBetweenTicks();
    (void)session.DisplayTick();
  }
  int painted = 0;
  for (auto _ : state)
  {
    session.PlayBetweenTicks();
    const auto start = std::chrono::steady_clock::now();
    painted += session.OmbrixDisplayTick() ? 1 : 0;
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["painted_pct"] = 100.0 * double(painted) / double(state.iterations());
}
BENCHMARK(OmbrixEditorTickPlaying)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(kMeasuredTicks)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// One display tick a few seconds after the programme stopped (no more audio, no more packets).
void OmbrixEditorTickStopped(benchmark::State& state)
{
  PlayingEditor session(float(state.range(0)));
  if (!session.Ready()) state.SkipWithError("the plug-in's editor did not open");
  for (int tick = 0; tick < 60 && session.Ready(); ++tick)
  {
    session.PlayBetweenTicks();
    (void)session.DisplayTick();
  }
  session.Stop();
  // The curves settle: the counter tells after how many ticks the last paint came.
  int lastPaint = -1;
  for (int tick = 0; tick < 300 && session.Ready(); ++tick)
  {
    session.PlayBetweenTicks();
    if (session.DisplayTick()) lastPaint = tick;
  }
  state.counters["settled_after_ticks"] = lastPaint + 1;
  int painted = 0;
  for (auto _ : state)
  {
    session.PlayBetweenTicks();
    const auto start = std::chrono::steady_clock::now();
    painted += session.OmbrixDisplayTick() ? 1 : 0;
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["painted_pct"] = 100.0 * double(painted) / double(state.iterations());
}
BENCHMARK(OmbrixEditorTickStopped)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(kMeasuredTicks)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
