// The pointer and the keyboard on the editor in a host's window: the knobs follow a drag with
// the pointer hidden and put back where it was pressed, by the travel alone (one motion or many,
// relative or absolute), the wheel steps a value, and the caption's text field takes typed
// digits, ignores letters, commits on Return or a click outside and cancels on Escape.
#include "tests/support/panel_points.h"
#include "tests/window/editor_window_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

namespace kit::test
{
namespace
{

struct EditorInput : ::testing::Test
{
  void SetUp() override
  {
    server = StartServer();
    ASSERT_NE(server, nullptr);
    editor = std::make_unique<EditorHost>(*server, kTimerAndFd);
    ASSERT_TRUE(editor->Ready());
    ASSERT_TRUE(editor->Open());
  }

  // The host sets the parameter, as automation would, and the editor shows it.
  void SetFromHost(clap_id id, double value)
  {
    if (editor->Value(id) == value) return;
    const WindowPicture before = editor->Picture();
    host::InputEventList in;
    clap_event_param_value event {};
    event.header = { sizeof(event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = id;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    ASSERT_TRUE(in.Add(event));
    host::OutputEventList out;
    editor->instance->FlushParams(in, out);
    ASSERT_EQ(editor->Value(id), value);
    EXPECT_TRUE(editor->RunUntilChanged(before, 0, 400, 500, 480));
  }

  // Presses at the knob, moves the pointer dY pixels down in `moves` motions (relative moves, or
  // absolute ones to the places on the way) at a hand's pace of one every 20 ms, lets go and waits
  // for the host to hear the gesture end: by then the editor has taken every motion, which the
  // server sent before the release.
  static void DragKnob(EditorHost& host, int x, int y, int dY, bool shift, int moves = 1, bool relative = false)
  {
    host.MoveTo(x, y);
    if (shift) PressKey(host.input, XK_Shift_L, true);
    PressButton(host.input, 1, true);
    for (int move = 1; move <= moves; ++move)
    {
      if (relative)
        XTestFakeRelativeMotionEvent(host.input, 0, dY / moves, CurrentTime);
      else
        host.MoveTo(x, y + dY * move / moves);
      XFlush(host.input);
      if (moves > 1) host.RunFor(std::chrono::milliseconds(20));
    }
    PressButton(host.input, 1, false);
    if (shift) PressKey(host.input, XK_Shift_L, false);
    bool ended = false;
    EXPECT_TRUE(host.RunUntil(
        [&]
        {
          for (const std::uint16_t type : host.FlushedEventTypes())
            ended = ended || type == CLAP_EVENT_PARAM_GESTURE_END;
          return ended;
        }));
  }

  // Clicks the "Target Bits" caption and waits for its text field to show.
  void OpenBitsField()
  {
    const WindowPicture before = editor->Picture();
    editor->Click(kBitsCaptionX, kBitsCaptionY);
    EXPECT_TRUE(editor->RunUntilChanged(before, 410, 455, 445, 475));
  }

  void TypeAndWait(const std::string& text)
  {
    const WindowPicture before = editor->Picture();
    editor->Type(text);
    EXPECT_TRUE(editor->RunUntilChanged(before, 410, 455, 445, 475));
  }

  std::unique_ptr<XvfbServer> server;
  std::unique_ptr<EditorHost> editor;
};

TEST_F(EditorInput, TheKnobFollowsADragAndThePointerComesBackWhereItWasPressed)
{
  // The presses lie 10 pixels apart: two presses within 4 pixels and 400 ms are a double click.
  struct Case
  {
    bool shift;
    int y;
    double expected;
  };
  for (const Case& c : { Case { false, kPowerKnobY - 5, 3.0 }, Case { true, kPowerKnobY + 5, 8.0 } })
  {
    SCOPED_TRACE(c.shift ? "with shift" : "plain");
    SetFromHost(kPower, 9.0);
    const WindowPicture before = editor->Picture();
    DragKnob(*editor, kPowerKnobX, c.y, 62, c.shift);
    EXPECT_TRUE(editor->RunUntil([&] { return editor->Value(kPower) == c.expected; })) << editor->Value(kPower);
    // The knob and its caption show the new value.
    EXPECT_TRUE(editor->RunUntilChanged(before, 340, 410, 380, 475));
    EXPECT_TRUE(editor->RunUntil([&] { return editor->PointerInEditor() == std::make_pair(kPowerKnobX, c.y); }));
    editor->KeepPicture(c.shift ? "knob-dragged-with-shift" : "knob-dragged");
  }
}

// 20 points of upward travel move a knob by 20 / 124 of its range (the gearing of 4 on a
// 31-point knob), whether they come in one motion or twenty, from a mouse or from a device that
// puts the pointer at places (XTest's absolute moves, as a tablet or a remote desktop sends).
TEST_F(EditorInput, TheTravelAloneMovesTheKnobsInOneMotionOrTwentyFromAnyDevice)
{
  struct Knob
  {
    const char* name;
    clap_id param;
    int x;
    int y;
    double minimum;
    double maximum;
    double start;
  };
  const Knob knobs[] = { { "Psychoacoustic Power", kPower, kPowerKnobX, kPowerKnobY, 0.0, 12.0, 9.0 },
                         { "Target Bits", kTargetBits, kBitsKnobX, kBitsKnobY, 6.0, 32.0, 16.0 } };
  for (const Knob& knob : knobs)
  {
    const double share = (knob.start - knob.minimum) / (knob.maximum - knob.minimum) + 20.0 / 124.0;
    const double expected = std::round(knob.minimum + (knob.maximum - knob.minimum) * share);
    for (const bool relative : { true, false })
    {
      for (const int moves : { 1, 20 })
      {
        SCOPED_TRACE(std::string(knob.name) + (relative ? ", relative" : ", absolute") + " in " +
                     std::to_string(moves) + " motions");
        // An instance of its own for each drag, at its default settings.
        EditorHost fresh(*server, kTimerAndFd);
        ASSERT_TRUE(fresh.Ready());
        ASSERT_TRUE(fresh.Open());
        ASSERT_EQ(fresh.Value(knob.param), knob.start);
        const int x = knob.x * fresh.scale;
        const int y = knob.y * fresh.scale;
        DragKnob(fresh, x, y, -20 * fresh.scale, false, moves, relative);
        EXPECT_EQ(fresh.Value(knob.param), expected);
        EXPECT_TRUE(fresh.RunUntil([&] { return fresh.PointerInEditor() == std::make_pair(x, y); }))
            << "back where it was pressed";
      }
    }
  }
}

TEST_F(EditorInput, OneWheelNotchUpStepsTargetBits)
{
  ASSERT_EQ(editor->Value(kTargetBits), 16.0);
  editor->Click(kBitsKnobX, kBitsKnobY, 4);
  EXPECT_TRUE(editor->RunUntil([&] { return editor->Value(kTargetBits) == 17.0; })) << editor->Value(kTargetBits);
}

// A click on the curve's name in a real window switches the curve, the host hears it, and the
// curve the host sets back is drawn.
TEST_F(EditorInput, AClickSwitchesTheCurveAndTheHostsCurveIsShown)
{
  constexpr clap_id kShapingCurve = 4;
  ASSERT_EQ(editor->Value(kShapingCurve), 0.0);
  const WindowPicture classic = editor->Picture();
  editor->Click(kCurveSelectorX, kCurveSelectorY);
  EXPECT_TRUE(editor->RunUntil([&] { return editor->Value(kShapingCurve) == 1.0; })) << editor->Value(kShapingCurve);
  EXPECT_TRUE(editor->RunUntilChanged(classic, 263, 460, 333, 472));
  editor->KeepPicture("curve-itu-r-468");
  // Away from the selector, whose marker lights under the pointer.
  editor->MoveTo(100, 500);
  SetFromHost(kShapingCurve, 0.0);
  // The selector is drawn as it was at "Classic".
  EXPECT_TRUE(editor->RunUntil(
      [&]
      {
        const WindowPicture now = editor->Picture();
        for (int y = 460; y < 472; ++y)
          for (int x = 263; x < 333; ++x)
            if (now.At(x, y) != classic.At(x, y)) return false;
        return true;
      }));
}

TEST_F(EditorInput, TheCaptionsTextFieldCommitsCancelsAndFilters)
{
  ASSERT_EQ(editor->Value(kTargetBits), 16.0);
  // Return commits; a letter is not taken.
  OpenBitsField();
  editor->KeepPicture("text-field-open");
  TypeAndWait("2a4");
  editor->KeepPicture("text-field-typed");
  editor->Key(XK_Return);
  EXPECT_TRUE(editor->RunUntil([&] { return editor->Value(kTargetBits) == 24.0; })) << editor->Value(kTargetBits);
  editor->KeepPicture("text-field-committed");

  // Escape cancels: the field closes and the value stays.
  OpenBitsField();
  TypeAndWait("30");
  const WindowPicture typed = editor->Picture();
  editor->Key(XK_Escape);
  EXPECT_TRUE(editor->RunUntilChanged(typed, 410, 455, 445, 475));
  EXPECT_EQ(editor->Value(kTargetBits), 24.0);

  // A click outside the field commits, and that press does nothing else.
  OpenBitsField();
  TypeAndWait("20");
  editor->Click(kDitherSwitchX, kDitherSwitchY);
  EXPECT_TRUE(editor->RunUntil([&] { return editor->Value(kTargetBits) == 20.0; })) << editor->Value(kTargetBits);
  EXPECT_EQ(editor->Value(kDither), 0.0);
}

} // namespace
} // namespace kit::test
