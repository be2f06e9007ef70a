// The X11 window's pointer and keys: X events in device pixels reach the controls in logical
// units with their buttons and modifiers, double clicks, wheel notches, drags and hover, a
// locked drag that counts the device's own travel (mouse or absolute device, one motion or many)
// and keeps a mouse off the screen's edges, and keys the editor leaves passed on to the host's
// window.
#include "tests/graphics/platform/x11/x11_event_fixture.h"

#include "support/x11_screen.h"

#include <poll.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>

namespace kit::ui::test
{
namespace
{

// Records the buttons and modifiers each event brings.
class ModsControl : public IControl
{
public:
  ModsControl(std::vector<std::string>& eventJournal, const IBounds& area)
      : IControl(area)
      , journal(eventJournal)
  {
  }

  void Paint(IDrawContext&) override {}
  void OnPointerDown(float, float, const IPointerMods& mods) override { journal.push_back("down" + Held(mods)); }
  void OnPointerUp(float, float, const IPointerMods& mods) override { journal.push_back("up" + Held(mods)); }
  void OnPointerDrag(float, float, float, float, const IPointerMods& mods) override
  {
    journal.push_back("drag" + Held(mods));
  }
  void OnPointerWheel(float, float, const IPointerMods& mods, float) override
  {
    journal.push_back("wheel" + Held(mods));
  }

private:
  static std::string Held(const IPointerMods& mods)
  {
    std::string held;
    if (mods.L) held += " L";
    if (mods.R) held += " R";
    if (mods.S) held += " S";
    if (mods.C) held += " C";
    if (mods.A) held += " A";
    return held;
  }

  std::vector<std::string>& journal;
};

// Every case at zoom 1 and 2: the window's pixels are zoom × the editor's units.
class X11InputTest : public X11EventFixture, public ::testing::WithParamInterface<float>
{
public:
  void SetUp() override
  {
    X11EventFixture::SetUp();
    if (HasFatalFailure()) return;
    knob = &Add("knob", kKnobArea);
  }
  [[nodiscard]] float Zoom() const override { return GetParam(); }

  // The window pixel of a logical coordinate.
  [[nodiscard]] int Px(float logical) const { return int(std::lround(logical * GetParam())); }

  // Handles the editor's X events until done() holds; false after 5 s without.
  bool DrainUntil(const std::function<bool()>& done)
  {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done())
    {
      if (std::chrono::steady_clock::now() > deadline) return false;
      XSync(user, False);
      graphics->DrainEvents();
    }
    return true;
  }
  [[nodiscard]] int CountOf(const std::string& prefix) const
  {
    int count = 0;
    for (const std::string& line : journal) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
  }
  // The pointer moved through the server to (x, y) pixels of the window; false when the editor
  // does not see it there in time.
  [[nodiscard]] bool MovePointer(int x, int y)
  {
    kit::test::MovePointerTo(user, window, x, y);
    return DrainUntil([&] { return PointerPixel() == std::make_pair(x, y); });
  }
  // A press through the server that control captures, then the cursor hidden and locked, as a
  // knob holds it; false when the control is not captured in time.
  [[nodiscard]] bool PressAndLock(const IControl& control)
  {
    kit::test::PressButton(user, Button1, true);
    if (!DrainUntil([&] { return graphics->ControlIsCaptured(control); })) return false;
    graphics->HideCursor(true, true);
    return true;
  }
  // The release that ends the capture, then the cursor shown; false when the capture does not
  // end in time.
  [[nodiscard]] bool ReleaseAndShow(const IControl& control)
  {
    kit::test::PressButton(user, Button1, false);
    if (!DrainUntil([&] { return !graphics->ControlIsCaptured(control); })) return false;
    graphics->HideCursor(false, false);
    return true;
  }
  // Where the pointer is inside the editor's window, in pixels, as the server says.
  [[nodiscard]] std::pair<int, int> PointerPixel() const { return kit::test::PointerIn(user, window); }

  static inline const IBounds kKnobArea { 300, 300, 400, 400 };
  JournalControl* knob = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Zooms, X11InputTest, ::testing::Values(1.0f, 2.0f));

TEST_P(X11InputTest, ButtonsReachTheControlInLogicalUnits)
{
  Click(Px(150), Px(100));
  Click(Px(150), Px(100), Button3);
  Click(Px(150), Px(100), Button2);
  Click(Px(150), Px(100), 8);
  EXPECT_EQ(TakeEvents(), Lines({ "bg down 150 100", "bg up 150 100", "bg down 150 100 right", "bg up 150 100" }));
  EXPECT_EQ(graphics->LastPointerX(), 150.0f);
  EXPECT_EQ(graphics->LastPointerY(), 100.0f);
}

TEST_P(X11InputTest, ModifiersComeFromTheStateAndThePressedButtonCountsAsHeld)
{
  graphics->AddControl(std::make_unique<ModsControl>(journal, IBounds(0, 0, 100, 100)));
  struct Case
  {
    int type;
    unsigned int button;
    unsigned int state;
    const char* expected;
  };
  const Case cases[] = {
    { ButtonPress, Button1, 0, "down L" },
    { ButtonRelease, Button1, Button1Mask, "up" },
    { ButtonPress, Button1, ShiftMask, "down L S" },
    { ButtonRelease, Button1, Button1Mask | ShiftMask, "up S" },
    { ButtonPress, Button1, ControlMask | Mod1Mask, "down L C A" },
    { ButtonRelease, Button1, Button1Mask | ControlMask | Mod1Mask, "up C A" },
    { ButtonPress, Button4, ShiftMask, "wheel S" },
    { ButtonPress, Button5, Button1Mask, "wheel L" },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.expected);
    journal.clear();
    Button(c.type, c.button, Px(50), Px(50), c.state);
    EXPECT_EQ(journal, Lines({ c.expected }));
  }
}

TEST_P(X11InputTest, TwoPressesCloseInTimeAndPlaceMakeADoubleClick)
{
  struct Case
  {
    const char* name;
    Time afterMs;
    int dx; // window pixels
    int dy;
    unsigned int secondButton;
    bool isDouble;
  };
  const Case cases[] = {
    { "at once", 100, 0, 0, Button1, true },         { "400 ms and 4 pixels away", 400, 4, -4, Button1, true },
    { "401 ms", 401, 0, 0, Button1, false },         { "5 pixels across", 100, 5, 0, Button1, false },
    { "5 pixels down", 100, 0, -5, Button1, false }, { "another button", 100, 0, 0, Button3, false },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const int x = 100;
    const int y = 100;
    Button(ButtonPress, Button1, x, y, 0, 5000);
    Button(ButtonRelease, Button1, x, y, Button1Mask, 50);
    journal.clear();
    Button(ButtonPress, c.secondButton, x + c.dx, y + c.dy, 0, c.afterMs - 50);
    const Lines events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].rfind(c.isDouble ? "bg double" : "bg down", 0), 0u) << events[0];
    Button(ButtonRelease, c.secondButton, x + c.dx, y + c.dy, c.secondButton == Button1 ? Button1Mask : Button3Mask);
  }
}

TEST_P(X11InputTest, APressAfterADoubleClickStartsAnew)
{
  for (int press = 0; press < 3; ++press)
  {
    Button(ButtonPress, Button1, 100, 100, 0, 100);
    Button(ButtonRelease, Button1, 100, 100, Button1Mask, 10);
  }
  const Lines events = TakeEvents();
  // The double click lets the pointer go, so only the third press's release reaches the control.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[2].rfind("bg double", 0), 0u);
  EXPECT_EQ(events[3].rfind("bg down", 0), 0u);
  EXPECT_EQ(events[4].rfind("bg up", 0), 0u);
}

TEST_P(X11InputTest, WheelButtonsAreNotchesAndTheirReleasesNothing)
{
  Click(Px(350), Px(350), Button4);
  Click(Px(350), Px(350), Button5);
  EXPECT_EQ(TakeEvents(), Lines({ "knob wheel 1", "knob wheel -1" }));
}

TEST_P(X11InputTest, MotionWithAButtonDragsTheCapturedControlAndWithoutHovers)
{
  graphics->EnableHover(true);
  Motion(Px(350), Px(350));
  EXPECT_EQ(TakeEvents(), Lines({ "knob hover" }));
  Button(ButtonPress, Button1, Px(350), Px(350));
  Motion(Px(360), Px(345), Button1Mask);
  Motion(Px(360), Px(345), Button1Mask);
  Motion(Px(250), Px(345), Button3Mask);
  EXPECT_EQ(TakeEvents(), Lines({ "knob down 350 350", "knob drag 360 345 by 10 -5", "knob drag 250 345 by -110 0" }));
}

TEST_P(X11InputTest, LeavingTheWindowReachesTheControlsOnlyForAPlainLeave)
{
  Leave(NotifyGrab);
  Leave(NotifyUngrab);
  EXPECT_EQ(TakeEvents(), Lines {});
  Leave(NotifyNormal);
  EXPECT_EQ(TakeEvents(), Lines({ "bg leave", "knob leave" }));
}

TEST_P(X11InputTest, KeysGoToTheControlUnderThePointerWithTheirCharacter)
{
  knob->handlesKeys = true;
  Key(XK_a, 0, Px(350), Px(350));
  Key(XK_a, ShiftMask, Px(350), Px(350));
  Key(XK_Left, 0, Px(350), Px(350));
  EXPECT_EQ(TakeEvents(), Lines({ "knob key down a", "knob key up a", "knob key down A", "knob key up A",
                                  "knob key down ", "knob key up " }));
}

TEST_P(X11InputTest, KeysTheEditorLeavesReachTheHostsWindow)
{
  XSelectInput(user, parent, KeyPressMask | KeyReleaseMask);
  XSync(user, False);
  knob->handlesKeys = true;
  Key(XK_a, 0, Px(350), Px(350));       // taken by the knob
  Key(XK_b, ShiftMask, Px(10), Px(10)); // over the background: nobody takes it
  const KeyCode b = XKeysymToKeycode(user, XK_b);
  std::vector<XKeyEvent> received;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (received.size() < 2 && std::chrono::steady_clock::now() < deadline)
  {
    if (XPending(user) == 0)
    {
      pollfd readable { ConnectionNumber(user), POLLIN, 0 };
      ::poll(&readable, 1, 100);
      continue;
    }
    XEvent event;
    XNextEvent(user, &event);
    if (event.type == KeyPress || event.type == KeyRelease) received.push_back(event.xkey);
  }
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].type, KeyPress);
  EXPECT_EQ(received[1].type, KeyRelease);
  for (const XKeyEvent& event : received)
  {
    EXPECT_EQ(event.keycode, b);
    EXPECT_EQ(event.window, parent);
    EXPECT_EQ(event.state, unsigned(ShiftMask));
    EXPECT_TRUE(event.send_event);
  }
}

TEST_P(X11InputTest, MovingTheCursorPutsThePointerThere)
{
  graphics->MoveCursor(40.0f, 30.0f);
  EXPECT_EQ(PointerPixel(), std::make_pair(Px(40), Px(30)));
  EXPECT_EQ(graphics->LastPointerX(), 40.0f);
  EXPECT_EQ(graphics->LastPointerY(), 30.0f);
  float x = 0.0f;
  float y = 0.0f;
  ASSERT_TRUE(graphics->GetPointerPosition(x, y));
  EXPECT_EQ(x, 40.0f);
  EXPECT_EQ(y, 30.0f);
}

TEST_P(X11InputTest, SettingACursorAnswersTheKindBefore)
{
  EXPECT_EQ(graphics->SetCursor(int(ECursor::kCross)), int(ECursor::kArrow));
  EXPECT_EQ(graphics->SetCursor(99), int(ECursor::kCross));
  EXPECT_EQ(graphics->SavedCursor(), 99);
  graphics->HideCursor(true, false);
  EXPECT_EQ(graphics->SetCursor(int(ECursor::kHand)), 99);
  EXPECT_TRUE(graphics->CursorHidden());
  graphics->HideCursor(false, false);
  EXPECT_FALSE(graphics->CursorHidden());
  EXPECT_EQ(graphics->SavedCursor(), int(ECursor::kHand));
}

// Adds up the travel of the drags it receives.
class TravelControl : public IControl
{
public:
  explicit TravelControl(const IBounds& area)
      : IControl(area)
  {
    // Drags follow one another quickly at one place: a second press is a press, as on a knob.
    SetDoubleClickAsSingle(true);
  }
  void Paint(IDrawContext&) override {}
  void OnPointerDrag(float, float, float dX, float dY, const IPointerMods&) override
  {
    travelX += dX;
    travelY += dY;
  }
  float travelX = 0.0f;
  float travelY = 0.0f;
};

// A drag through the server with the cursor hidden and locked, as a knob holds it: the travel
// is the device's own, in one motion or many, whether the device moves by steps (a mouse, XTest's
// relative moves) or to places (a tablet, XTest's absolute moves); showing the cursor puts the
// pointer back where it was hidden.
TEST_P(X11InputTest, ALockedDragCountsTheDevicesOwnTravelInOneMotionOrMany)
{
  const float zoom = GetParam();
  auto& travel = *static_cast<TravelControl*>(graphics->AddControl(std::make_unique<TravelControl>(kKnobArea)));
  const int startX = Px(350);
  const int startY = Px(350);
  for (const bool relative : { true, false })
  {
    for (const int moves : { 1, 20 })
    {
      SCOPED_TRACE(std::string(relative ? "relative" : "absolute") + " in " + std::to_string(moves) + " moves");
      ASSERT_TRUE(MovePointer(startX, startY));
      travel.travelX = 0.0f;
      travel.travelY = 0.0f;
      ASSERT_TRUE(PressAndLock(travel));
      // 20 pixels up, in steps of 20 / moves, each taken before the next comes, as a hand moves.
      const int step = 20 / moves;
      for (int move = 1; move <= moves; ++move)
      {
        const float before = travel.travelY;
        if (relative)
          XTestFakeRelativeMotionEvent(user, 0, -step, CurrentTime);
        else
          kit::test::MovePointerTo(user, window, startX, startY - move * step);
        XFlush(user);
        ASSERT_TRUE(DrainUntil([&] { return travel.travelY < before; })) << move;
      }
      const float expected = -20.0f / zoom;
      ASSERT_TRUE(ReleaseAndShow(travel));
      EXPECT_EQ(travel.travelY, expected);
      EXPECT_EQ(travel.travelX, 0.0f);
      ASSERT_TRUE(DrainUntil([&] { return PointerPixel() == std::make_pair(startX, startY); })) << "back";
    }
  }
}

// A mouse dragged far is put back in the screen's middle whenever it comes near an edge (a
// quarter of the screen's smaller side), so its travel never stops at one: 1000 pixels down from
// a point 850 or fewer above the bottom of the 1200-pixel screen all count.
TEST_P(X11InputTest, ALockedMouseNeverMeetsTheScreensEdge)
{
  const float zoom = GetParam();
  auto& travel = *static_cast<TravelControl*>(graphics->AddControl(std::make_unique<TravelControl>(kKnobArea)));
  const int startX = Px(350);
  const int startY = Px(350);
  ASSERT_TRUE(MovePointer(startX, startY));
  ASSERT_TRUE(PressAndLock(travel));
  for (int move = 0; move < 100; ++move)
  {
    XTestFakeRelativeMotionEvent(user, 0, 10, CurrentTime);
    // One step at a time, as a hand moves a mouse: each recentring is seen before the next step.
    ASSERT_TRUE(DrainUntil([&] { return travel.travelY >= float(10 * (move + 1)) / zoom; }))
        << move << " " << travel.travelY << " " << PointerPixel().first << "," << PointerPixel().second;
  }
  EXPECT_EQ(travel.travelY, 1000.0f / zoom);
  ASSERT_TRUE(ReleaseAndShow(travel));
  EXPECT_TRUE(DrainUntil([&] { return PointerPixel() == std::make_pair(startX, startY); })) << "back";
}

// An absolute device the tests' server cannot make (a tablet), emulated where the window reads its
// events: its motions give its own places and ignore the warp that recentres the pointer. The
// first motion after that warp gives it away; from then on its travel goes on from its own
// places and it is not recentred again.
TEST_P(X11InputTest, AnAbsoluteDeviceThatIgnoresTheRecentringIsMeasuredFromItsOwnPlaces)
{
  const float zoom = GetParam();
  auto& travel = *static_cast<TravelControl*>(graphics->AddControl(std::make_unique<TravelControl>(kKnobArea)));
  const int startX = Px(350);
  const int startY = Px(350);
  // The press through the server, so that the window holds the pointer's grab and hears the warp.
  ASSERT_TRUE(MovePointer(startX, startY));
  ASSERT_TRUE(PressAndLock(travel));
  // 40 motions of 20 pixels down: past the bottom quarter of the screen, where a mouse would be
  // recentred.
  for (int move = 1; move <= 40; ++move)
  {
    XEvent event = ForWindow(MotionNotify);
    event.xmotion.x = startX;
    event.xmotion.y = startY + 20 * move;
    event.xmotion.x_root = startX; // the window sits at the screen's corner
    event.xmotion.y_root = startY + 20 * move;
    event.xmotion.state = Button1Mask;
    event.xmotion.time = Later(10);
    graphics->HandleEvent(event);
    // The warp's own motion, if one was made, arrives before the device's next.
    XSync(user, False);
    graphics->DrainEvents();
  }
  EXPECT_EQ(travel.travelY, 800.0f / zoom);
  ASSERT_TRUE(ReleaseAndShow(travel));
  EXPECT_TRUE(DrainUntil([&] { return PointerPixel() == std::make_pair(startX, startY); })) << "back";
}

} // namespace
} // namespace kit::ui::test
