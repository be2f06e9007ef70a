// The captions under the Ombrix editor's knobs say the value the plug-in uses after every drag
// (of one, two, five and twenty steps), wheel notch and double click, and after the host's own
// changes: the CLAP instance built into the test, its editor drawn without a window, the
// host's 20 ms tick and the display tick run between the pointer's motions.
#include "tests/support/in_process_plugin.h"
#include "tests/support/knob_gestures.h"

#include "engine/ombrix_params.h"
#include "graphics/platform/headless/draw_context_headless.h"
#include "support/preference_folder.h"

#include <gtest/gtest.h>

#include <utility>

namespace kit::test
{
namespace
{

struct KnobChange
{
  const char* name;
  int param;
  int steps; // for a drag or a wheel
  bool wheel;
  bool doubleClick;
  double expected;
};

TEST(KnobCaptions, ShowTheValueInUseAfterEveryChange)
{
  const PreferenceFolder preferences;
  InProcessPlugin plugin;
  ASSERT_TRUE(plugin.plugin->init(plugin.plugin));
  ASSERT_NE(plugin.Ombrix().OpenEditorWindow(nullptr), nullptr);
  auto& editor = dynamic_cast<ui::IDrawContextHeadless&>(*plugin.Ombrix().EditorGraphics());
  const auto ticks = [&]
  {
    plugin.Ombrix().OnHostTimer();
    (void)editor.Tick();
  };
  const auto captionOf = [&](int param)
  { return ControlOfParam<ui::ICaptionControl>(editor, param)->Text(); };
  ASSERT_NE(ControlOfParam<ui::ICaptionControl>(editor, kParamTargetBits), nullptr);
  ASSERT_NE(ControlOfParam<ui::ICaptionControl>(editor, kParamPsychoacousticPower), nullptr);

  const KnobChange changes[] = {
    { "bits: a drag of one step down", kParamTargetBits, -1, false, false, 15.0 },
    { "bits: two steps down", kParamTargetBits, -2, false, false, 13.0 },
    { "bits: five steps down", kParamTargetBits, -5, false, false, 8.0 },
    { "bits: twenty steps up", kParamTargetBits, 20, false, false, 28.0 },
    { "bits: a wheel notch down", kParamTargetBits, -1, true, false, 27.0 },
    { "bits: a double click", kParamTargetBits, 0, false, true, 16.0 },
    { "power: two steps up", kParamPsychoacousticPower, 2, false, false, 11.0 },
    { "power: twenty steps down", kParamPsychoacousticPower, -20, false, false, 0.0 },
    { "power: a wheel notch up", kParamPsychoacousticPower, 1, true, false, 1.0 },
    { "power: a double click", kParamPsychoacousticPower, 0, false, true, 9.0 },
  };
  for (const KnobChange& change : changes)
  {
    SCOPED_TRACE(change.name);
    ui::IControl* knob = ControlOfParam<ui::IKnobControlBase>(editor, change.param);
    ASSERT_NE(knob, nullptr);
    if (change.doubleClick)
      DoubleClickKnob(editor, *knob);
    else if (change.wheel)
      WheelKnob(editor, *knob, float(change.steps));
    else
      DragKnob(editor, *knob, change.steps, change.param == kParamTargetBits ? 26 : 12, ticks);
    ticks();
    const double inUse = plugin.Ombrix().GetParam(change.param)->Value();
    EXPECT_EQ(inUse, change.expected);
    EXPECT_EQ(captionOf(change.param), CaptionFor(change.param == kParamPsychoacousticPower, inUse));
  }

  // The host's own changes, as automation flushed to the plug-in.
  const auto* params = static_cast<const clap_plugin_params*>(plugin.plugin->get_extension(plugin.plugin, CLAP_EXT_PARAMS));
  for (const auto& [param, value] : { std::pair { kParamTargetBits, 21.0 }, std::pair { kParamPsychoacousticPower, 0.0 },
                                      std::pair { kParamPsychoacousticPower, 4.0 } })
  {
    SCOPED_TRACE(value);
    EventList events;
    events.AddParam(clap_id(param), value);
    params->flush(plugin.plugin, events.Record(), nullptr);
    ticks();
    EXPECT_EQ(plugin.Ombrix().GetParam(param)->Value(), value);
    EXPECT_EQ(captionOf(param), CaptionFor(param == kParamPsychoacousticPower, value));
  }
}

} // namespace
} // namespace kit::test
