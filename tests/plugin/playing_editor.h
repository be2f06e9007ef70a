#pragma once
// An Ombrix instance with a fixed dither seed made inside the test program, activated at a rate
// and playing a stereo programme while its editor is open on the headless platform: the
// plug-in's 20 ms timer and the editor's 15 ms display tick come in audio time, as when
// ombrix-render pictures the editor. Two instances with the same settings play alike to the bit.

#include "clap/clap_abi.h"
#include "editor/grid_control.h"
#include "editor/meter_control.h"
#include "editor/ombrix_graph.h"
#include "editor/ombrix_layout.h"
#include "engine/ombrix_params.h"
#include "graphics/platform/headless/draw_context_headless.h"
#include "plugin/ombrix.h"
#include "support/preference_folder.h"
#include "tests/support/in_process_host.h"
#include "tools/host/event_builders.h"
#include "tools/host/event_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace kit::test
{

class PlayingEditor
{
public:
  struct Settings
  {
    double rate = 44100.0;
    bool dither = true;
    double power = 9.0;
    double bits = 16.0;
    float zoom = 1.0f;
    std::uint32_t seed = 1;
  };

  // Sample `frame` of channel 0 or 1.
  using Programme = std::function<double(std::int64_t frame, int channel)>;

  explicit PlayingEditor(const Settings& settings)
      : rate(settings.rate)
  {
    ombrix = new ui::Ombrix(PluginCreateInfo { host.Descriptor(), host.Record() }, settings.seed);
    plugin = ombrix->PluginRecord();
    EXPECT_TRUE(plugin->init(plugin));
    ombrix->GetParam(kParamDither)->Set(settings.dither ? 1.0 : 0.0);
    ombrix->GetParam(kParamPsychoacousticPower)->Set(settings.power);
    ombrix->GetParam(kParamTargetBits)->Set(settings.bits);
    EXPECT_TRUE(plugin->activate(plugin, rate, 1, kBlockFrames));
    EXPECT_TRUE(plugin->start_processing(plugin));
    EXPECT_NE(ombrix->OpenEditorWindow(nullptr), nullptr);
    editor = dynamic_cast<ui::IDrawContextHeadless*>(ombrix->EditorGraphics());
    EXPECT_NE(editor, nullptr);
    if (editor && settings.zoom != 1.0f)
    {
      editor->ApplySize(editor->Width(), editor->Height(), settings.zoom, false);
      editor->FinishResizeGesture();
    }
  }
  ~PlayingEditor()
  {
    if (plugin) plugin->destroy(plugin);
  }
  PlayingEditor(const PlayingEditor&) = delete;
  PlayingEditor& operator=(const PlayingEditor&) = delete;

  [[nodiscard]] bool Ready() const noexcept { return editor != nullptr; }
  [[nodiscard]] ui::IDrawContextHeadless& Editor() const { return *editor; }
  [[nodiscard]] ui::Ombrix& Plugin() const { return *ombrix; }
  [[nodiscard]] double Rate() const noexcept { return rate; }

  [[nodiscard]] ui::OmbrixGraph& Graph(int tag) const
  {
    return dynamic_cast<ui::OmbrixGraph&>(*editor->ControlWithTag(tag));
  }
  [[nodiscard]] ui::MeterControl& Meter() const
  {
    return dynamic_cast<ui::MeterControl&>(*editor->ControlWithTag(ui::kMeterTag));
  }
  [[nodiscard]] const ui::GridControl& Grid() const
  {
    const ui::GridControl* grid = nullptr;
    editor->ForEachControl(
        [&](ui::IControl& control)
        {
          if (auto* found = dynamic_cast<ui::GridControl*>(&control)) grid = found;
        });
    return *grid;
  }

  // A parameter change from the host, sent with the next block.
  void Automate(clap_id param, double value) { EXPECT_TRUE(pendingEvents.Add(host::ParamValueEvent(param, value, 0))); }

  // Plays the programme for the given time. Every display tick paints when paintEveryTick is
  // set; otherwise the ticks step the controls and paint nothing (PaintAll shows the result).
  void Play(double seconds, const Programme& programme, bool paintEveryTick = false)
  {
    const auto end = frame + std::int64_t(std::llround(seconds * rate));
    std::vector<double> left(kBlockFrames);
    std::vector<double> right(kBlockFrames);
    std::vector<double> outLeft(kBlockFrames);
    std::vector<double> outRight(kBlockFrames);
    while (frame < end)
    {
      const std::int64_t next = std::min({ end, Due(timers, 0.020), Due(ticks, 0.015), frame + kBlockFrames });
      const auto count = std::uint32_t(next - frame);
      for (std::uint32_t i = 0; i < count; ++i)
      {
        left[i] = programme(frame + i, 0);
        right[i] = programme(frame + i, 1);
      }
      double* in[2] = { left.data(), right.data() };
      double* out[2] = { outLeft.data(), outRight.data() };
      EXPECT_NE(ProcessOnePort(plugin, in, 2, out, 2, count, pendingEvents.Record(), outputs.Record(), frame),
                CLAP_PROCESS_ERROR);
      pendingEvents.Clear();
      outputs.Clear();
      frame = next;
      for (; Due(timers, 0.020) <= frame; ++timers) ombrix->OnHostTimer();
      for (; Due(ticks, 0.015) <= frame; ++ticks)
      {
        if (paintEveryTick)
          (void)editor->Tick();
        else
          editor->TickWithoutPainting();
      }
    }
  }

  // The frame a snapshot writes: everything painted anew.
  void PaintAll()
  {
    editor->MarkAllControlsDirty();
    (void)editor->Tick();
  }

  // A sine of amplitude at hz in both channels.
  [[nodiscard]] Programme Sine(double hz, double amplitude) const
  {
    const double step = 2.0 * std::numbers::pi * hz / rate;
    return [step, amplitude](std::int64_t n, int) { return amplitude * std::sin(step * double(n)); };
  }

private:
  static constexpr std::uint32_t kBlockFrames = 512;

  [[nodiscard]] std::int64_t Due(std::int64_t count, double period) const
  {
    return std::int64_t(std::llround(double(count) * period * rate));
  }

  PreferenceFolder preferences; // the zoom the editor keeps stays out of the user's folder
  InProcessHost host { "Analysis display test host" };
  ui::Ombrix* ombrix = nullptr;
  const clap_plugin* plugin = nullptr;
  ui::IDrawContextHeadless* editor = nullptr;
  host::InputEventList pendingEvents;
  host::OutputEventList outputs;
  double rate;
  std::int64_t frame = 0;
  std::int64_t timers = 1;
  std::int64_t ticks = 1;
};

} // namespace kit::test
