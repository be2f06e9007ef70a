#include "graphics/control.h"
#include "graphics/draw_context.h"
#include "tests/support/lv2_instance.h"
#include "tests/support/preference_folder.h"
#include "tests/support/xvfb_server.h"

#include <gtest/gtest.h>

// Last: Xlib's macros would spoil the declarations above.
#include <X11/Xlib.h>

#include <cstdlib>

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
    server = test::XvfbServer::Start(error);
    ASSERT_NE(server, nullptr) << error;
    ::setenv("DISPLAY", server->DisplayName().c_str(), 1);
    display = XOpenDisplay(server->DisplayName().c_str());
    ASSERT_NE(display, nullptr);
    parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 500, 525, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
  }
  void TearDown() override
  {
    lv2.reset();
    if (display) XCloseDisplay(display);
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
  std::unique_ptr<test::XvfbServer> server;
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

// The zoom corner's resize reaches the host through its resize feature.
TEST_F(Lv2Editor, ZoomingAsksTheHostToResize)
{
  ASSERT_TRUE(lv2->OpenUi(parent));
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
