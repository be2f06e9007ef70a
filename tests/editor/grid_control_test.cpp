// The frequency grid: its marks and label boxes in exact coordinates, where the screen's
// frequency axis puts their frequencies at every rate (worked out here in long double), its lines
// as pixels against the same lines stroked by Cairo, the labels as pixels in the strip above the
// screen (which the control's own bounds have to take in to be painted at all), and a hit area
// that stays the grid.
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

// The grid's lines by the drawing rules, stroked one by one: the top and bottom edges, five
// inner lines cutting the height into six bands, then the marks.
void StrokeExpectedLines(IDrawContext& drawing, const std::vector<Mark>& marks)
{
  drawing.StrokeLine(kLineColour, 86.0f, 80.0f, 434.0f, 80.0f);
  drawing.StrokeLine(kLineColour, 86.0f, 345.0f, 434.0f, 345.0f);
  for (int band = 1; band < 6; ++band)
  {
    const float y = 80.0f + float(band) * 265.0f / 6.0f;
    drawing.StrokeLine(kLineColour, 86.0f, y, 434.0f, y);
  }
  for (const Mark& mark : marks) drawing.StrokeLine(kLineColour, mark.x, 80.0f, mark.x, 345.0f);
}

TEST(GridControl, TheMarksAndTheirLabelsLieWhereTheAxisPutsTheirFrequenciesAtEveryRate)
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
    const GridControl& added = *static_cast<GridControl*>(recorder.AddControl(std::move(grid)));
    ASSERT_EQ(added.Marks().size(), marks.size());
    std::vector<DrawnText> expectedTexts;
    for (std::size_t i = 0; i < marks.size(); ++i)
    {
      SCOPED_TRACE("mark " + std::to_string(i));
      EXPECT_NEAR(added.Marks()[i].x, marks[i].x, 1e-3f);
      EXPECT_EQ(added.Marks()[i].label, marks[i].label ? marks[i].label : "");
      if (marks[i].label) expectedTexts.push_back({ marks[i].label, { marks[i].x - 15, 64, marks[i].x + 15, 78 } });
    }
    IBoundsList regions;
    regions.Add(IBounds(0.0f, 0.0f, 500.0f, 525.0f));
    recorder.PaintRegions(regions);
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

// The lines, composed once per scale and blitted, look as the same lines stroked one by one with
// Cairo, pixel for pixel within a few levels; a new rate or scale composes them anew.
TEST(GridControl, TheLinesLookAsStrokingThemOneByOneDraws)
{
  for (const double rate : { 44100.0, 32000.0 })
  {
    for (const float zoom : { 1.0f, 1.5f, 2.0f })
    {
      SCOPED_TRACE("rate " + std::to_string(rate) + ", zoom " + std::to_string(zoom));
      kit::test::OpenEditor composed(500, 400, zoom);
      kit::test::OpenEditor stroked(500, 400, zoom);
      AddBlackBackground(*composed);
      AddBlackBackground(*stroked);
      auto grid = std::make_unique<GridControl>(kScreen);
      grid->SetLineColour(kLineColour);
      auto* added = static_cast<GridControl*>(composed->AddControl(std::move(grid)));
      ASSERT_NE(added, nullptr);
      ASSERT_TRUE(composed->Tick());
      // The rate comes after the first frame: the lines are composed again.
      added->SetSampleRate(rate);
      const std::vector<Mark> marks = ExpectedMarks(rate);
      ASSERT_NE(stroked->AddControl(std::make_unique<kit::test::PaintingControl>(
                    IBounds(71.0f, 64.0f, 449.0f, 345.0f),
                    [&](IDrawContext& drawing) { StrokeExpectedLines(drawing, marks); })),
                nullptr);
      composed->MarkAllControlsDirty();
      ASSERT_TRUE(composed->Tick());
      ASSERT_TRUE(stroked->Tick());
      int largest = 0;
      int far = 0;
      int lit = 0;
      // Below the label strip: the lines alone.
      for (int y = int(79.0f * zoom); y < int(347.0f * zoom); ++y)
      {
        for (int x = int(84.0f * zoom); x < int(436.0f * zoom); ++x)
        {
          const kit::test::Pixel p = composed.At(x, y);
          const kit::test::Pixel q = stroked.At(x, y);
          const int channel = std::max({ std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b) });
          largest = std::max(largest, channel);
          far += channel > 4 ? 1 : 0;
          lit += p.r > 0 ? 1 : 0;
        }
      }
      EXPECT_LE(largest, 8);
      EXPECT_EQ(far, 0);
      EXPECT_GT(lit, int(5000.0f * zoom));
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
