// The shaping curve's selector: a left click steps to the next curve and wraps, each click one
// gesture that reaches the host; the right button, or the left one on the marker, opens the
// menu of every curve with the current one checked; the caption shows the curve the parameter
// holds, whoever set it.
#include "editor/curve_selector_control.h"
#include "tests/editor/stock_fixture.h"

#include <gtest/gtest.h>

namespace kit::ui::test
{
namespace
{

// The selector's box is 70 wide and 12 high. Clicks at x 220 land on the curve's name, and clicks
// at x 264 land inside the bounds that MarkerBounds reports.
constexpr IBounds kSelector { 200, 200, 270, 212 };

ITextStyle SelectorStyle()
{
  ITextStyle style;
  style.size = 12.0f;
  style.colour = { 255, 255, 255, 255 };
  style.align = EAlign::kCenter;
  return style;
}

// The editor takes ownership and hands back a reference. Tests keep that reference to read Text
// and MarkerBounds after clicks and repaints.
CurveSelectorControl& AddSelector(StockEditor& editor, int param)
{
  auto selector = std::make_unique<CurveSelectorControl>(kSelector, param, SelectorStyle());
  // As the editor opens: the control starts from its parameter's value.
  selector->SetValue(editor.params.Unit(param));
  return editor.Add(std::move(selector));
}

TEST(CurveSelector, AClickStepsToTheNextCurveAndWraps)
{
  struct Case
  {
    const char* name;
    int param;
    std::vector<double> afterEachClick;
    std::vector<std::string> shown;
  };
  // For each click, the expected real value and caption. The shaping curve starts at 0 (Classic),
  // so clicks give 1, 0, 1 and wrap after its last choice. kShape starts at 1 (Gentle), so clicks
  // give 2, 0, 1.
  const Case cases[] = {
    { "the two curves", kParamShapingCurve, { 1, 0, 1 }, { "ITU-R 468", "Classic", "ITU-R 468" } },
    { "three choices", kShape, { 2, 0, 1 }, { "Steep", "Flat", "Gentle" } },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    StockEditor editor;
    CurveSelectorControl& selector = AddSelector(editor, c.param);
    for (std::size_t n = 0; n < c.afterEachClick.size(); ++n)
    {
      // Cleared before every click, so the count of exactly three covers only this click's begin,
      // set and end.
      editor.params.calls.clear();
      editor.Click(220, 206);
      EXPECT_FALSE(editor.graphics->PopupMenu().has_value());
      EXPECT_EQ(editor.params.Real(c.param), c.afterEachClick[n]) << "click " << n;
      const std::string index = std::to_string(c.param);
      ASSERT_EQ(editor.params.calls.size(), 3u);
      EXPECT_EQ(editor.params.calls.front(), "begin " + index);
      // rfind at position 0 checks a prefix: the set call must name this index, but the value it
      // sends is not pinned here.
      EXPECT_EQ(editor.params.calls[1].rfind("set " + index + " ", 0), 0u) << editor.params.calls[1];
      EXPECT_EQ(editor.params.calls.back(), "end " + index);
      // The caption text is read after a repaint, once the new value has reached the control.
      ASSERT_TRUE(editor.graphics->Tick());
      EXPECT_EQ(selector.Text(), c.shown[n]);
    }
  }
}

TEST(CurveSelector, TheRightButtonOrTheMarkerOpensTheMenuOfEveryCurve)
{
  struct Case
  {
    const char* name;
    float x;
    IPointerMods mods;
  };
  IPointerMods right;
  right.R = true;
  // Every way in opens the same menu while the value stays 0, so item 0 is the checked one.
  const Case cases[] = {
    { "right button on the name", 220, right },
    { "right button on the marker", 264, right },
    { "left button on the marker", 264, Left() },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    StockEditor editor;
    const CurveSelectorControl& selector = AddSelector(editor, kParamShapingCurve);
    ASSERT_TRUE(selector.MarkerBounds().Contains(264, 206)) << "the marker sits at the right end";
    editor.Click(c.x, 206, c.mods);
    EXPECT_EQ(editor.params.Real(kParamShapingCurve), 0.0) << "opening the menu changes nothing";
    const auto& request = editor.graphics->PopupMenu();
    ASSERT_TRUE(request.has_value());
    IMenu& menu = *request->menu;
    EXPECT_EQ(menu.RootTitle(), "Shaping Curve");
    ASSERT_EQ(menu.NItems(), 2);
    EXPECT_EQ(menu.Item(0)->Text(), "Classic");
    EXPECT_EQ(menu.Item(1)->Text(), "ITU-R 468");
    EXPECT_TRUE(menu.Item(0)->Checked());
    EXPECT_FALSE(menu.Item(1)->Checked());
    // Choosing item 1 and committing sets the real value to 1. The host sees it as index 4 with
    // value 1, wrapped in its own begin and end.
    menu.SetChosenIndex(1);
    editor.graphics->CommitMenuChoice(&menu);
    EXPECT_EQ(editor.params.Real(kParamShapingCurve), 1.0);
    // The choice reaches the host inside one gesture.
    EXPECT_EQ(editor.params.Calls("begin"), std::vector<std::string> { "begin 4" });
    EXPECT_EQ(editor.params.Calls("set"), std::vector<std::string> { "set 4 1" });
    EXPECT_EQ(editor.params.Calls("end"), std::vector<std::string> { "end 4" });
    ASSERT_TRUE(editor.graphics->Tick());
    EXPECT_EQ(selector.Text(), "ITU-R 468");
  }
}

TEST(CurveSelector, ShowsTheCurveTheParameterHolds)
{
  StockEditor editor;
  CurveSelectorControl& selector = AddSelector(editor, kParamShapingCurve);
  ASSERT_TRUE(editor.graphics->Tick());
  EXPECT_EQ(selector.Text(), "Classic");
  // Both steps a host update would take: the parameter holds 1, and the control's slot receives
  // the same value, so the next paint shows ITU-R 468.
  editor.params.GetParam(kParamShapingCurve)->Set(1.0);
  selector.ApplyHostValue(1.0);
  ASSERT_TRUE(editor.graphics->Tick());
  EXPECT_EQ(selector.Text(), "ITU-R 468");
}

} // namespace
} // namespace kit::ui::test
