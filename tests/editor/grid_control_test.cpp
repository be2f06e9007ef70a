// The frequency grid: its lines and label boxes in exact coordinates, with the marks where the
// screen's frequency axis puts their frequencies at every rate (worked out here in long double),
// the labels as pixels in the strip above the screen (which the control's own bounds have to take
// in to be painted at all), and a hit area that stays the grid.
#include "editor/grid_control.h"

#include "editor_pictures.h"
#include "graphics/bounds_list.h"
#include "graphics/cairo_test_support.h"
#include "graphics/input_fixture.h"
#include "stroke_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kit::ui::test
{
namespace
{

const IBounds kScreen(86.0f, 80.0f, 434.0f, 345.0f); // the layout's grid
const IRgba kLineColour(255, 128, 128, 128);

struct Mark
{
  float x;
  const char* label; // null for the unlabelled end of the axis
};

// 86 + 348 × (w(f) − w(100)) / (w(top) − w(100)) with w(f) = 4096^(−f / 44100), top the lower of
// 20 kHz and the Nyquist frequency; frequencies above the top get no mark, and the top gets an
// unlabelled one when no label is there.
std::vector<Mark> ExpectedMarks(double rate)
{
  const auto warp = [](long double hz) { return std::pow(4096.0L, -hz / 44100.0L); };
  const long double top = std::min(20000.0L, static_cast<long double>(rate) / 2.0L);
  const auto x = [&](long double hz)
  { return float(86.0L + 348.0L * (warp(hz) - warp(100.0L)) / (warp(top) - warp(100.0L))); };
  struct Labelled
  {
    long double hz;
    const char* label;
  };
  const Labelled labelled[] = { { 100, "100" }, { 500, "500" }, { 1000, "1k" },   { 2000, "2k" },  { 3000, "3k" },
                                { 4000, "4k" }, { 5000, "5k" }, { 10000, "10k" }, { 20000, "20k" } };
  std::vector<Mark> marks;
  for (const Labelled& mark : labelled)
    if (mark.hz <= top) marks.push_back({ x(mark.hz), mark.label });
  if (top < 20000.0L) marks.push_back({ x(top), nullptr });
  return marks;
}

void ExpectStroke(const Stroke& stroke, float x1, float y1, float x2, float y2)
{
  EXPECT_EQ(stroke.colour, kLineColour);
  EXPECT_NEAR(stroke.x1, x1, 1e-4f);
  EXPECT_NEAR(stroke.y1, y1, 1e-4f);
  EXPECT_NEAR(stroke.x2, x2, 1e-4f);
  EXPECT_NEAR(stroke.y2, y2, 1e-4f);
  EXPECT_FALSE(stroke.blended);
  EXPECT_EQ(stroke.thickness, 1.0f);
}

TEST(GridControl, DrawsEdgesSixBandsAndTheMarksOfTheAxisAtEveryRate)
{
  struct Case
  {
    double rate;
    std::size_t marks;
  };
  // From 40 kHz on the axis ends at 20 kHz, which is labelled; below, at Nyquist, unlabelled.
  const Case cases[] = {
    { 44100.0, 9 }, { 48000.0, 9 }, { 96000.0, 9 }, { 192000.0, 9 }, { 32000.0, 9 }, { 16000.0, 8 }
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE("rate " + std::to_string(c.rate));
    const std::vector<Mark> marks = ExpectedMarks(c.rate);
    ASSERT_EQ(marks.size(), c.marks);
    EditorParams editorDelegate;
    StrokeRecorder recorder(editorDelegate);
    auto grid = std::make_unique<GridControl>(kScreen);
    grid->SetLineColour(kLineColour);
    if (c.rate != 44100.0) grid->SetSampleRate(c.rate);
    ASSERT_NE(recorder.AddControl(std::move(grid)), nullptr);
    IBoundsList regions;
    regions.Add(IBounds(0.0f, 0.0f, 500.0f, 525.0f));
    recorder.PaintRegions(regions);

    const std::vector<Stroke> strokes = recorder.Strokes();
    ASSERT_EQ(strokes.size(), 2u + 5u + marks.size());
    ExpectStroke(strokes[0], 86.0f, 80.0f, 434.0f, 80.0f);
    ExpectStroke(strokes[1], 86.0f, 345.0f, 434.0f, 345.0f);
    // 265 / 6 = 44.1667 per band.
    const float bandLines[] = { 124.16667f, 168.33333f, 212.5f, 256.66667f, 300.83333f };
    for (int i = 0; i < 5; ++i)
    {
      SCOPED_TRACE("band line " + std::to_string(i + 1));
      ExpectStroke(strokes[std::size_t(2 + i)], 86.0f, bandLines[i], 434.0f, bandLines[i]);
    }
    std::vector<DrawnText> expectedTexts;
    for (std::size_t i = 0; i < marks.size(); ++i)
    {
      SCOPED_TRACE("mark " + std::to_string(i));
      ExpectStroke(strokes[7 + i], marks[i].x, 80.0f, marks[i].x, 345.0f);
      if (marks[i].label) expectedTexts.push_back({ marks[i].label, { marks[i].x - 15, 64, marks[i].x + 15, 78 } });
    }
    ASSERT_EQ(recorder.texts.size(), expectedTexts.size());
    for (std::size_t i = 0; i < expectedTexts.size(); ++i)
    {
      SCOPED_TRACE(expectedTexts[i].text);
      EXPECT_EQ(recorder.texts[i].text, expectedTexts[i].text);
      EXPECT_NEAR(recorder.texts[i].bounds.left, expectedTexts[i].bounds.left, 1e-3f);
      EXPECT_EQ(recorder.texts[i].bounds.top, expectedTexts[i].bounds.top);
      EXPECT_NEAR(recorder.texts[i].bounds.right, expectedTexts[i].bounds.right, 1e-3f);
      EXPECT_EQ(recorder.texts[i].bounds.bottom, expectedTexts[i].bounds.bottom);
    }
  }
}

TEST(GridControl, ANewRateRepaintsTheGridAndNonsenseChangesNothing)
{
  GridControl grid(kScreen);
  const std::vector<Mark> at44 = ExpectedMarks(44100.0);
  const std::vector<Mark> at32 = ExpectedMarks(32000.0);
  const auto xs = [](std::span<const GridControl::Mark> marks)
  {
    std::vector<float> positions;
    for (const GridControl::Mark& mark : marks) positions.push_back(mark.x);
    return positions;
  };
  ASSERT_EQ(grid.Marks().size(), at44.size());
  grid.MarkClean();
  grid.SetSampleRate(32000.0);
  EXPECT_TRUE(grid.IsDirty());
  ASSERT_EQ(grid.Marks().size(), at32.size());
  EXPECT_EQ(grid.Marks().back().label, "");
  EXPECT_NEAR(xs(grid.Marks()).back(), 434.0f, 1e-3f);
  for (const double nonsense : { 0.0, -1.0, std::nan("") })
  {
    grid.SetSampleRate(nonsense);
    EXPECT_EQ(grid.Marks().size(), at32.size());
  }
}

// The graphs repaint the grid every frame in their own region, which ends above at the grid's
// top edge: the labels, all clipped away there, are not laid out at all.
TEST(GridControl, LaysOutOnlyTheLabelsTheRegionShows)
{
  struct Case
  {
    const char* what;
    IBounds region;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
    { "the graphs' region", { 85.0f, 79.0f, 435.0f, 346.0f }, {} },
    { "the left part of the strip", { 0.0f, 60.0f, 120.0f, 79.0f }, { "100", "500" } },
    { "one pixel row of the strip",
      { 0.0f, 77.0f, 500.0f, 78.0f },
      { "100", "500", "1k", "2k", "3k", "4k", "5k", "10k", "20k" } },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    EditorParams editorDelegate;
    StrokeRecorder recorder(editorDelegate);
    ASSERT_NE(recorder.AddControl(std::make_unique<GridControl>(kScreen)), nullptr);
    IBoundsList regions;
    regions.Add(c.region);
    recorder.PaintRegions(regions);
    std::vector<std::string> labels;
    for (const DrawnText& text : recorder.texts) labels.push_back(text.text);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(recorder.Strokes().size(), 16u) << "every line, whatever the clip";
  }
}

TEST(GridControl, RepaintsTheLabelStripButIsHitOnlyOnTheGrid)
{
  GridControl grid(kScreen);
  EXPECT_EQ(grid.HitBounds(), kScreen);
  EXPECT_EQ(grid.GridArea(), kScreen);
  EXPECT_EQ(grid.Bounds(), IBounds(71.0f, 64.0f, 449.0f, 345.0f));
  struct Case
  {
    float x;
    float y;
    bool hit;
  };
  const Case cases[] = {
    { 86.0f, 80.0f, true },   { 433.9f, 344.9f, true },  { 200.0f, 70.0f, false }, // on a label
    { 75.0f, 200.0f, false }, { 440.0f, 200.0f, false }, { 434.0f, 200.0f, false },
  };
  for (const Case& c : cases) EXPECT_EQ(grid.HitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;

  kit::test::OpenEditor editor(500, 525);
  ASSERT_NE(editor->AddControl(std::make_unique<GridControl>(kScreen)), nullptr);
  IBoundsList regions;
  ASSERT_TRUE(editor->CollectDirtyRegions(regions));
  ASSERT_EQ(regions.Size(), 1u);
  EXPECT_TRUE(regions.Get(0).Contains(IBounds(71.0f, 64.0f, 449.0f, 80.0f)));
}

TEST(GridControl, LabelsAppearAboveTheirMarks)
{
  kit::test::OpenEditor editor(500, 525);
  ASSERT_TRUE(editor->LoadFontByName("Roboto-Regular", "Roboto-Regular.ttf"));
  AddBlackBackground(*editor);
  auto grid = std::make_unique<GridControl>(kScreen);
  grid->SetLineColour(kLineColour);
  ASSERT_NE(editor->AddControl(std::move(grid)), nullptr);
  ASSERT_TRUE(editor->Tick());
  ASSERT_TRUE(editor->WritePng(ArtifactPath("grid_labels.png")));

  // The strip rows 64 … 77 hold nothing but the labels: the top edge at y = 80 reaches up to 79.5.
  for (const Mark& mark : ExpectedMarks(44100.0))
  {
    if (!mark.label) continue;
    SCOPED_TRACE(mark.label);
    int litPixels = 0;
    double weight = 0.0;
    double weightedX = 0.0;
    for (int y = 64; y < 78; ++y)
    {
      for (int x = int(mark.x) - 15; x <= int(mark.x) + 15; ++x)
      {
        const kit::test::Pixel pixel = editor.At(x, y);
        if (pixel.r >= 128) ++litPixels;
        // White text on black: grey levels only.
        EXPECT_EQ(pixel.g, pixel.r);
        weight += pixel.r;
        weightedX += pixel.r * (x + 0.5);
      }
    }
    EXPECT_GE(litPixels, 8);
    ASSERT_GT(weight, 0.0);
    EXPECT_NEAR(weightedX / weight, mark.x, 2.0) << "centred over its mark";
  }
  // The grid's own lines are still drawn: the top edge straddles rows 79 and 80.
  EXPECT_GT(editor.At(200, 80).r, 0);
  EXPECT_GT(editor.At(200, 79).r, 0);
  EXPECT_EQ(editor.At(200, 60).r, 0);
}

} // namespace
} // namespace kit::ui::test
