#include "graphics/control.h"
#include "graphics/draw_context.h"
#include "tests/support/knob_gestures.h"
#include "tests/support/lv2_instance.h"
#include "tests/support/preference_folder.h"

#include <gtest/gtest.h>

// Last: Xlib's macros would spoil the declarations above.
#include "tests/support/editor_parent_window.h"

#include <X11/Xutil.h>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

namespace kit
{
namespace
{

using test::Lv2Instance;

// The instance's editor as its LV2 UI, in a window of the test's own on an X server of its own,
// with a preference folder of its own: no zoom another test saved.
class Lv2Editor : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(screen.Open(error)) << error;
    display = screen.display;
    parent = screen.parent;
  }
  void TearDown() override
  {
    lv2.reset();
  }

  // The first control bound to parameter index.
  [[nodiscard]] ui::IControl* ControlOf(int index) const
  {
    ui::IDrawContext* editor = lv2->Binding().EditorGraphics();
    for (int i = 0; editor && i < editor->NControls(); ++i)
      if (editor->GetControl(i)->ParamIndexOf() == index) return editor->GetControl(i);
    return nullptr;
  }

  const test::PreferenceFolder preferences;
  test::EditorParentWindow screen;
  Display* display = nullptr;
  Window parent = 0;
  std::unique_ptr<Lv2Instance> lv2 = std::make_unique<Lv2Instance>(2, 48000.0);
};

TEST_F(Lv2Editor, OpensInTheParentAndTellsTheHostItsSize)
{
  ASSERT_TRUE(lv2->OpenUi(parent));
  EXPECT_NE(lv2->Binding().EditorGraphics(), nullptr);
  ASSERT_FALSE(lv2->resizes.empty());
  EXPECT_EQ(lv2->resizes.front(), std::make_pair(500, 525));
  EXPECT_EQ(lv2->Idle(), 0);
}

TEST_F(Lv2Editor, RefusesAHostWithoutAParent)
{
  EXPECT_FALSE(lv2->OpenUi(0));
  EXPECT_EQ(lv2->Binding().EditorGraphics(), nullptr);
}

// An edit is a port write between touches; the parameter follows the port in the next run,
// and the editor's caption shows what the plug-in took after the next idle call.
TEST_F(Lv2Editor, EditsWriteTheControlPortAndThePluginFollowsIt)
{
  lv2->ConnectAll(64);
  lv2->Activate();
  ASSERT_TRUE(lv2->OpenUi(parent));
  ILv2Binding& binding = lv2->Binding();
  const IParam& bits = *binding.GetParam(kParamTargetBits);
  binding.BeginParamGestureFromEditor(kParamTargetBits);
  binding.SetParamFromEditor(kParamTargetBits, bits.ToNormalized(24.0));
  binding.EndParamGestureFromEditor(kParamTargetBits);

  EXPECT_EQ(lv2->writes, (std::vector<std::pair<std::uint32_t, float>> { { kParamTargetBits, 24.0f } }));
  EXPECT_EQ(lv2->touches,
            (std::vector<std::pair<std::uint32_t, bool>> { { kParamTargetBits, true }, { kParamTargetBits, false } }));
  EXPECT_EQ(bits.Value(), 16.0);
  lv2->Run(64);
  EXPECT_EQ(bits.Value(), 24.0);
  EXPECT_EQ(lv2->Idle(), 0);
  ASSERT_NE(ControlOf(kParamTargetBits), nullptr);
  EXPECT_EQ(ControlOf(kParamTargetBits)->GetValue(), bits.ToNormalized(24.0));
}

// "Shaping Curve" travels on its own port, after the audio and atom ports (10 on the stereo plug-in):
// the editor writes and touches that port, the plug-in follows it, and the host's value for it
// shows on the selector; port 4, the left input, and port 8, the analysis output, are no parameter's.
TEST_F(Lv2Editor, TheCurveTravelsOnItsPortAfterTheAudioPorts)
{
  lv2->ConnectAll(64);
  lv2->Activate();
  ASSERT_TRUE(lv2->OpenUi(parent));
  ILv2Binding& binding = lv2->Binding();
  ASSERT_EQ(binding.ControlPort(kParamShapingCurve), 10u);
  const IParam& curve = *binding.GetParam(kParamShapingCurve);
  binding.BeginParamGestureFromEditor(kParamShapingCurve);
  binding.SetParamFromEditor(kParamShapingCurve, curve.ToNormalized(1.0));
  binding.EndParamGestureFromEditor(kParamShapingCurve);
  EXPECT_EQ(lv2->writes, (std::vector<std::pair<std::uint32_t, float>> { { 10u, 1.0f } }));
  EXPECT_EQ(lv2->touches, (std::vector<std::pair<std::uint32_t, bool>> { { 10u, true }, { 10u, false } }));
  lv2->Run(64);
  EXPECT_EQ(curve.Value(), 1.0);
  EXPECT_EQ(lv2->Idle(), 0);

  ASSERT_NE(ControlOf(kParamShapingCurve), nullptr);
  EXPECT_EQ(ControlOf(kParamShapingCurve)->GetValue(), 1.0);
  lv2->PortEvent(4, 0.0f);
  lv2->PortEvent(8, 0.0f);
  EXPECT_EQ(ControlOf(kParamShapingCurve)->GetValue(), 1.0);
  lv2->PortEvent(10, 0.0f);
  EXPECT_EQ(ControlOf(kParamShapingCurve)->GetValue(), 0.0);
}

// A value the host shows for a port reaches the editor before the plug-in has run with it.
TEST_F(Lv2Editor, HostPortEventsShowOnTheControls)
{
  ASSERT_TRUE(lv2->OpenUi(parent));
  const IParam& power = *lv2->Binding().GetParam(kParamPsychoacousticPower);
  lv2->PortEvent(kParamPsychoacousticPower, 3.0f);
  ASSERT_NE(ControlOf(kParamPsychoacousticPower), nullptr);
  EXPECT_EQ(ControlOf(kParamPsychoacousticPower)->GetValue(), power.ToNormalized(3.0));
  EXPECT_EQ(power.Value(), 9.0);
  lv2->PortEvent(kParamPsychoacousticPower, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(ControlOf(kParamPsychoacousticPower)->GetValue(), power.ToNormalized(3.0));
}

// What the user does to a knob, and the value it takes in steps from where it is.
struct KnobChange
{
  const char* name;
  int param;
  int steps;       // for a drag or a wheel; 0 with a double click
  bool wheel;
  bool doubleClick;
  double expected;
};

const KnobChange kKnobChanges[] = {
  { "bits: a drag of one step down", kParamTargetBits, -1, false, false, 15.0 },
  { "bits: two steps down", kParamTargetBits, -2, false, false, 13.0 },
  { "bits: five steps down", kParamTargetBits, -5, false, false, 8.0 },
  { "bits: twenty steps up", kParamTargetBits, 20, false, false, 28.0 },
  { "bits: a wheel notch up", kParamTargetBits, 1, true, false, 29.0 },
  { "bits: a double click", kParamTargetBits, 0, false, true, 16.0 },
  { "power: two steps up", kParamPsychoacousticPower, 2, false, false, 11.0 },
  { "power: five steps down", kParamPsychoacousticPower, -5, false, false, 6.0 },
  { "power: twenty steps down", kParamPsychoacousticPower, -20, false, false, 0.0 },
  { "power: a wheel notch up", kParamPsychoacousticPower, 1, true, false, 1.0 },
  { "power: a double click", kParamPsychoacousticPower, 0, false, true, 9.0 },
};

void ApplyKnobChange(ui::IDrawContext& editor, const KnobChange& change, const std::function<void()>& between)
{
  ui::IControl* knob = test::ControlOfParam<ui::IKnobControlBase>(editor, change.param);
  ASSERT_NE(knob, nullptr);
  if (change.doubleClick)
    test::DoubleClickKnob(editor, *knob);
  else if (change.wheel)
    test::WheelKnob(editor, *knob, float(change.steps));
  else
    test::DragKnob(editor, *knob, change.steps, change.param == kParamTargetBits ? 26 : 12, between);
}

// The captions under the knobs show the value the plug-in runs with after every drag, wheel
// notch and double click, and after the host's own changes, in a host that passes the editor's
// writes on to the ports at once but runs and idles at its own pace in between.
TEST_F(Lv2Editor, TheCaptionsShowTheValueInUseAfterEveryChange)
{
  lv2->ConnectAll(64);
  lv2->Activate();
  lv2->Run(64);
  ASSERT_TRUE(lv2->OpenUi(parent));
  ILv2Binding& binding = lv2->Binding();
  ui::IDrawContext& editor = *binding.EditorGraphics();
  int motions = 0;
  // The host idles after every motion and runs after every second one.
  const auto host = [&]
  {
    if (++motions % 2 == 0) lv2->Run(64);
    (void)lv2->Idle();
  };
  const auto settle = [&]
  {
    lv2->Run(64);
    (void)lv2->Idle();
    (void)lv2->Idle();
  };
  for (const KnobChange& change : kKnobChanges)
  {
    SCOPED_TRACE(change.name);
    ApplyKnobChange(editor, change, host);
    settle();
    const float inUse = lv2->controls[std::size_t(change.param)];
    EXPECT_EQ(inUse, float(change.expected));
    EXPECT_EQ(binding.GetParam(change.param)->Value(), double(inUse));
    const auto* caption = test::ControlOfParam<ui::ICaptionControl>(editor, change.param);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Text(), test::CaptionFor(change.param == kParamPsychoacousticPower, double(inUse)));
  }
  // The host's own changes: automation writing the ports, shown to the editor by port events.
  for (const auto& [param, value] : { std::pair { kParamTargetBits, 21.0f }, std::pair { kParamPsychoacousticPower, 0.0f },
                                      std::pair { kParamPsychoacousticPower, 4.0f } })
  {
    SCOPED_TRACE(value);
    lv2->controls[std::size_t(param)] = value;
    lv2->PortEvent(std::uint32_t(param), value);
    settle();
    EXPECT_EQ(test::ControlOfParam<ui::ICaptionControl>(editor, param)->Text(),
              test::CaptionFor(param == kParamPsychoacousticPower, double(value)));
  }
}

// A host whose instance behind the editor never runs (or not yet), and which shows its ports
// to the editor through port events alone: the captions follow those events.
TEST_F(Lv2Editor, TheCaptionsFollowThePortEventsOfAHostThatRunsAnotherInstance)
{
  lv2->ConnectAll(64);
  ASSERT_TRUE(lv2->OpenUi(parent));
  ui::IDrawContext& editor = *lv2->Binding().EditorGraphics();
  // The host echoes each write as the port's new value.
  std::size_t echoed = 0;
  const auto host = [&]
  {
    for (; echoed < lv2->writes.size(); ++echoed) lv2->PortEvent(lv2->writes[echoed].first, lv2->writes[echoed].second);
    (void)lv2->Idle();
  };
  for (const KnobChange& change : kKnobChanges)
  {
    SCOPED_TRACE(change.name);
    ApplyKnobChange(editor, change, host);
    host();
    (void)lv2->Idle();
    const float inUse = lv2->controls[std::size_t(change.param)];
    EXPECT_EQ(inUse, float(change.expected));
    EXPECT_EQ(test::ControlOfParam<ui::ICaptionControl>(editor, change.param)->Text(),
              test::CaptionFor(change.param == kParamPsychoacousticPower, double(inUse)));
  }
  lv2->PortEvent(kParamTargetBits, 9.0f);
  (void)lv2->Idle();
  EXPECT_EQ(test::ControlOfParam<ui::ICaptionControl>(editor, kParamTargetBits)->Text(), "9 ");
  // The plug-in's parameter, never run, still says 16: the caption goes by the host's port.
  lv2->PortEvent(kParamTargetBits, 16.0f);
  (void)lv2->Idle();
  EXPECT_EQ(test::ControlOfParam<ui::ICaptionControl>(editor, kParamTargetBits)->Text(), "16 ");
}

// The smallest and the natural size the editor's window states in its normal size hints, as
// suil's GTK wrapper reads them: {min width, min height, natural width, natural height}.
std::array<int, 4> SizeHints(Display* display, Window window)
{
  XSizeHints hints {};
  long supplied = 0;
  if (!XGetWMNormalHints(display, window, &hints, &supplied)) return {};
  if ((hints.flags & PMinSize) == 0 || (hints.flags & PBaseSize) == 0) return {};
  return { hints.min_width, hints.min_height, hints.base_width, hints.base_height };
}

// The zoom corner's resize reaches the host through its resize feature, and the window's size
// hints say the new size as both its smallest and its natural size, at every zoom.
TEST_F(Lv2Editor, ZoomingAsksTheHostToResize)
{
  ASSERT_TRUE(lv2->OpenUi(parent));
  const auto editorWindow = static_cast<Window>(
      reinterpret_cast<std::uintptr_t>(lv2->Binding().EditorGraphics()->WindowHandle()));
  EXPECT_EQ(SizeHints(display, editorWindow), (std::array<int, 4> { 500, 525, 500, 525 }));
  for (const float zoom : { 1.25f, 1.5f, 0.75f, 1.0f })
  {
    SCOPED_TRACE(zoom);
    lv2->resizes.clear();
    lv2->Binding().EditorGraphics()->ApplySize(500, 525, zoom, true);
    ASSERT_EQ(lv2->resizes.size(), 1u);
    const auto [width, height] = lv2->resizes.front();
    EXPECT_NEAR(width, 500.0f * zoom, 1.0f);
    EXPECT_NEAR(height, 525.0f * zoom, 1.0f);
    EXPECT_EQ(SizeHints(display, editorWindow), (std::array<int, 4> { width, height, width, height }));
  }
  lv2->resizes.clear();
  lv2->Binding().EditorGraphics()->ApplySize(500, 525, 2.0f, true);
  EXPECT_EQ(lv2->resizes, (std::vector<std::pair<int, int>> { { 1000, 1050 } }));
  XWindowAttributes attributes {};
  XGetWindowAttributes(display, parent, &attributes);
  Window root = 0;
  Window parentOfEditor = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  ASSERT_NE(XQueryTree(display, parent, &root, &parentOfEditor, &children, &count), 0);
  ASSERT_EQ(count, 1u);
  XGetWindowAttributes(display, children[0], &attributes);
  XFree(children);
  EXPECT_EQ(attributes.width, 1000);
  EXPECT_EQ(attributes.height, 1050);
}

TEST_F(Lv2Editor, WithoutTheResizeFeatureTheEditorStillZooms)
{
  ASSERT_TRUE(lv2->OpenUi(parent, false));
  lv2->Binding().EditorGraphics()->ApplySize(500, 525, 1.5f, true);
  EXPECT_TRUE(lv2->resizes.empty());
  EXPECT_EQ(lv2->Binding().EditorGraphics()->DrawScale(), 1.5f);
}

} // namespace
} // namespace kit
