// While the connection's descriptor brings the input, the editor's display tick rests once it
// has found nothing to do for a while, so that an idle editor costs the host no timer: a control
// that needs painting, an animation, a prompt, a density change or events read into Xlib's queue
// start it again, and a short pause does not stop it. Without the descriptor the tick reads the
// input and never rests.
#include "tests/graphics/platform/x11/x11_window_fixture.h"

#include <X11/Xatom.h>

namespace kit::test
{
namespace
{

constexpr std::uint32_t kRed = 0xFF0000;
constexpr int kPatience = 200; // ticks: three seconds

class X11TickRestTest : public X11WindowTest
{
protected:
  // Open with the descriptor watched (the test drains the events) and the first frame shown.
  void OpenWatched()
  {
    StartServer();
    editorDelegate.watchesDescriptor = true;
    OpenWithFirstFrame();
  }
  // Ticks until the tick rests: how many it took, or -1 when it still ran after kPatience.
  int TicksUntilResting()
  {
    for (int i = 1; i <= kPatience; ++i)
    {
      Tick();
      if (!editorDelegate.tick) return i;
    }
    return -1;
  }
  // Ticks that all find the tick still running.
  void TickWhileRunning(int count)
  {
    for (int i = 0; i < count; ++i)
    {
      ASSERT_TRUE(editorDelegate.tick) << "rested after " << i << " ticks";
      Tick();
    }
  }
  [[nodiscard]] ui::IControl& Fill() const { return *graphics->GetControl(0); }
  void PaintOverInBlue() const
  {
    GC blue = XCreateGC(display, child, 0, nullptr);
    XSetForeground(display, blue, 0x0000FF);
    XFillRectangle(display, child, blue, 0, 0, 500, 525);
    XFreeGC(display, blue);
    XSync(display, False);
  }
};

TEST_F(X11TickRestTest, AnIdleEditorRestsItsTickUntilAControlNeedsPainting)
{
  ASSERT_NO_FATAL_FAILURE(OpenWatched());
  ASSERT_NO_FATAL_FAILURE(TickWhileRunning(3)) << "a short pause keeps the tick";
  const int idle = TicksUntilResting();
  EXPECT_GT(idle, 0);
  EXPECT_TRUE(graphics->DisplayTickResting());

  // Something covers the window; the control is marked for painting, as a host's parameter
  // change would mark it: the tick runs again at its rate and paints it.
  PaintOverInBlue();
  Fill().MarkDirty(false, -1);
  ASSERT_TRUE(editorDelegate.tick);
  EXPECT_FALSE(graphics->DisplayTickResting());
  EXPECT_EQ(editorDelegate.tickStarts, 2);
  EXPECT_EQ(editorDelegate.tickIntervalMs, 15u);
  Tick();
  EXPECT_EQ(ReadWindow(display, child).At(60, 35), kRed);
  EXPECT_GT(TicksUntilResting(), 0);

  // An animation keeps it running for as long as it goes on.
  Fill().SetAnimation([](ui::IControl&) {});
  ASSERT_TRUE(editorDelegate.tick);
  ASSERT_NO_FATAL_FAILURE(TickWhileRunning(kPatience));
  Fill().FinishAnimation();
  EXPECT_GT(TicksUntilResting(), 0);
  EXPECT_EQ(editorDelegate.tickStarts, 3);
}

TEST_F(X11TickRestTest, WithoutTheDescriptorTheTickReadsTheInputAndNeverRests)
{
  StartServer();
  ASSERT_NO_FATAL_FAILURE(OpenWithFirstFrame());
  ASSERT_NO_FATAL_FAILURE(TickWhileRunning(kPatience));
  EXPECT_EQ(editorDelegate.tickStarts, 1);
}

TEST_F(X11TickRestTest, APromptADensityChangeOrWaitingEventsStartTheRestingTick)
{
  ASSERT_NO_FATAL_FAILURE(OpenWatched());
  ASSERT_GT(TicksUntilResting(), 0);

  // A text field wants its ticks for as long as it is open.
  graphics->CreateTextField(-1, ui::ITextStyle {}, ui::IBounds(10, 10, 60, 30), 8, "12");
  ASSERT_TRUE(editorDelegate.tick);
  ASSERT_NO_FATAL_FAILURE(TickWhileRunning(kPatience));
  graphics->EndTextEntry();
  EXPECT_GT(TicksUntilResting(), 0);
  EXPECT_EQ(graphics->TextEntry(), nullptr);

  // Xft.dpi changes: the next tick applies the new density.
  const std::string resources = "Xft.dpi:\t192\n";
  XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "RESOURCE_MANAGER", False), XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()), int(resources.size()));
  XSync(display, False);
  graphics->DrainEvents();
  ASSERT_TRUE(editorDelegate.tick);
  Tick();
  EXPECT_EQ(graphics->ScreenScale(), 2.0f);
  EXPECT_GT(TicksUntilResting(), 0);

  // The pointer moves over the window while the editor asks where it is: the motion is read with
  // the answer into Xlib's queue, where the descriptor no longer shows it; the tick takes it.
  XWarpPointer(display, None, child, 0, 0, 0, 0, 30, 30);
  XSync(display, False);
  float x = 0.0f;
  float y = 0.0f;
  ASSERT_TRUE(graphics->GetPointerPosition(x, y));
  ASSERT_TRUE(editorDelegate.tick);
  Tick();
  EXPECT_EQ(graphics->LastPointerX(), 15.0f); // 30 pixels at 2 pixels a unit
  EXPECT_GT(TicksUntilResting(), 0);
}

} // namespace
} // namespace kit::test
