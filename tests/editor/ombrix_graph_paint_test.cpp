// How the spectrum graph draws its columns: the picture it composes itself matches, pixel for
// pixel within a few levels, what stroking its lines one by one with Cairo draws (column lines,
// mirror images and outline, clamped at the edges), at several zooms; it paints while its
// spectrum moves and stops once it settled, with the settled picture unchanged; one display tick
// advances the analysis once however many regions it paints; a hidden graph rests.
#include "editor/ombrix_graph.h"

#include "editor_pictures.h"
#include "graph_packets.h"
#include "graphics/bounds_list.h"
#include "graphics/cairo_test_support.h"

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

const IBounds kScreen(86.0f, 80.0f, 434.0f, 345.0f);
constexpr float kTop = 80.0f;
constexpr float kBottom = 345.0f;

struct Kind
{
  const char* what;
  float gain;
  bool mirrored;
  float baseline;
  float scale; // gain, times half the height when mirrored
  IRgba fill;
  IRgba line;
};
const Kind kKinds[] = {
  { "noise graph", 163840.0f, false, 344.0f, 163840.0f, { 154, 128, 255, 255 }, { 255, 128, 255, 255 } },
  { "signal graph", 3.0f, true, 212.5f, 397.5f, { 154, 255, 255, 255 }, { 255, 255, 255, 255 } },
};

// The lines a graph of this kind stands for, by the drawing rules, in stroking order: each
// column's line down to the baseline (and its mirror image), then the outline from the previous
// column's top.
void StrokeExpectedLines(IDrawContext& drawing, const Kind& kind, std::span<const float> columns)
{
  const float b = kind.baseline;
  float yPrev = b;
  for (std::size_t k = 0; k < columns.size(); ++k)
  {
    const float x = 86.0f + float(k);
    const float y = std::max(kTop, b - std::sqrt(columns[k]) * kind.scale);
    drawing.StrokeLine(kind.fill, x, y, x, b);
    if (kind.mirrored) drawing.StrokeLine(kind.fill, x, std::min(kBottom, 2.0f * b - y), x, b);
    if (k > 0)
    {
      drawing.StrokeLine(kind.line, x - 1.0f, yPrev, x, y);
      if (kind.mirrored) drawing.StrokeLine(kind.line, x - 1.0f, 2.0f * b - yPrev, x, 2.0f * b - y);
    }
    yPrev = y;
  }
}

// A display tick for a graph on its own: its animation's step.
void Tick(OmbrixGraph& graph)
{
  graph.StepAnimation();
}

struct Difference
{
  int largest = 0;  // of any channel of any pixel
  double share = 0; // of the pixels differing by more than 4 in some channel
  int lit = 0;      // pixels of the first picture with some light in them
};

Difference Compare(const kit::test::OpenEditor& a, const kit::test::OpenEditor& b)
{
  Difference difference;
  int pixels = 0;
  int far = 0;
  for (int y = 0; y < a->FramePixelHeight(); ++y)
  {
    for (int x = 0; x < a->FramePixelWidth(); ++x)
    {
      const kit::test::Pixel p = a.At(x, y);
      const kit::test::Pixel q = b.At(x, y);
      const int channel =
          std::max({ std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a) });
      difference.largest = std::max(difference.largest, channel);
      far += channel > 4 ? 1 : 0;
      difference.lit += p.r + p.g + p.b > 0 ? 1 : 0;
      ++pixels;
    }
  }
  difference.share = double(far) / double(pixels);
  return difference;
}

TEST(OmbrixGraphPaint, TheGraphDrawsWhatStrokingItsLinesOneByOneDraws)
{
  struct Input
  {
    const char* what;
    bool tone; // a loud tone over faint noise, whose columns reach the top edge; else no packets
  };
  const Input inputs[] = { { "no packets: flat lines on the baseline", false },
                           { "a loud tone over faint noise", true } };
  // Zoom 1.5 puts the signal graph's centre line between pixel rows: its lower half is then
  // drawn rather than mirrored.
  for (const float zoom : { 1.0f, 1.5f, 2.0f, 3.0f })
  {
    for (const Kind& kind : kKinds)
    {
      for (const Input& input : inputs)
      {
        SCOPED_TRACE(std::string(kind.what) + ", " + input.what + ", zoom " + std::to_string(zoom));
        kit::test::OpenEditor composed(500, 400, zoom);
        kit::test::OpenEditor stroked(500, 400, zoom);
        AddBlackBackground(*composed);
        AddBlackBackground(*stroked);
        auto* graph = static_cast<OmbrixGraph*>(
            composed->AddControl(std::make_unique<OmbrixGraph>(kScreen, kind.gain, kind.mirrored)));
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->FillColour(), kind.fill);
        EXPECT_EQ(graph->LineColour(), kind.line);
        for (int frame = 0; frame < 12 && input.tone; ++frame)
        {
          Send(*graph, SineSamples(2000.0, 1.0, long(frame) * 4096, kind.mirrored ? 1e-3 : 2e-5, unsigned(frame + 1)));
          Tick(*graph);
        }
        ASSERT_EQ(graph->Columns().size(), 348u);
        // Stroked with the same clip as the graph (its bounds grown by the dirty padding), from
        // the columns the graph drew.
        ASSERT_NE(stroked->AddControl(std::make_unique<kit::test::PaintingControl>(
                      kScreen, [&](IDrawContext& drawing) { StrokeExpectedLines(drawing, kind, graph->Columns()); })),
                  nullptr);
        composed->MarkAllControlsDirty();
        stroked->MarkAllControlsDirty();
        ASSERT_TRUE(composed->Tick());
        ASSERT_TRUE(stroked->Tick());

        const Difference difference = Compare(composed, stroked);
        EXPECT_LE(difference.largest, 24);
        EXPECT_LT(difference.share, 0.001);
        EXPECT_GT(difference.lit, int(300.0f * zoom)) << "there is something to compare";
      }
    }
  }
}

TEST(OmbrixGraphPaint, TopsAreClampedToTheScreenAndTheMirrorToItsBottom)
{
  // A full-scale tone lifts its columns far beyond the top: they stop at the top edge, and the
  // mirrored column lines at the bottom edge, whatever the outline does.
  kit::test::OpenEditor editor(500, 400);
  AddBlackBackground(*editor);
  auto* graph = static_cast<OmbrixGraph*>(editor->AddControl(std::make_unique<OmbrixGraph>(kScreen, 3.0f, true)));
  ASSERT_NE(graph, nullptr);
  for (int frame = 0; frame < 12; ++frame)
  {
    Send(*graph, SineSamples(2000.0, 1.0, long(frame) * 4096, 1e-3, unsigned(frame + 1)));
    Tick(*graph);
  }
  ASSERT_TRUE(editor->Tick());
  ASSERT_TRUE(editor->WritePng(ArtifactPath("graph_clamped.png")));
  const auto peak = std::max_element(graph->Columns().begin(), graph->Columns().end()) - graph->Columns().begin();
  const int x = 86 + int(peak);
  EXPECT_GT(editor.At(x, 81).r, 100) << "lit right under the top edge";
  EXPECT_GT(editor.At(x, 343).r, 100) << "and right above the bottom edge";
  EXPECT_EQ(editor.At(x, 77).r, 0) << "nothing above the screen";
  EXPECT_EQ(editor.At(x, 348).r, 0) << "nothing below it";
}

TEST(OmbrixGraphPaint, AGraphPaintsWhileItsSpectrumMovesAndRestsOnceSettled)
{
  kit::test::OpenEditor editor(500, 525);
  AddBlackBackground(*editor);
  auto* graph = static_cast<OmbrixGraph*>(editor->AddControl(std::make_unique<OmbrixGraph>(kScreen, 3.0f, true)));
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(editor->Tick()) << "the first frame";
  EXPECT_FALSE(editor->Tick()) << "no samples: nothing moves";

  Send(*graph, SineSamples(1500.0, 0.8, 0, 1e-3));
  int painted = 0;
  while (editor->Tick() && painted < 1000) ++painted;
  // The smoothing closes 30 % of the gap per frame: float32 reaches its fixed point in about
  // seventy frames.
  EXPECT_GT(painted, 20);
  EXPECT_LT(painted, 200);
  EXPECT_FALSE(graph->IsAnimating());
  const std::vector<float> settled(graph->Spectrum().begin(), graph->Spectrum().end());
  ASSERT_TRUE(editor->WritePng(ArtifactPath("graph_settled.png")));
  std::vector<kit::test::Pixel> picture;
  for (int y = 79; y < 347; ++y)
    for (int x = 85; x < 436; ++x) picture.push_back(editor.At(x, y));

  // Had the graph gone on analysing the same samples, nothing would have changed.
  graph->SetHidden(true);
  graph->SetHidden(false);
  for (int tick = 0; tick < 50; ++tick)
  {
    graph->StepAnimation();
    graph->MarkDirty(false, -1);
    ASSERT_TRUE(editor->Tick());
  }
  EXPECT_EQ(std::vector<float>(graph->Spectrum().begin(), graph->Spectrum().end()), settled);
  std::size_t at = 0;
  int differing = 0;
  for (int y = 79; y < 347; ++y)
    for (int x = 85; x < 436; ++x) differing += editor.At(x, y) == picture[at++] ? 0 : 1;
  EXPECT_EQ(differing, 0);

  // The next packet sets it moving again.
  Send(*graph, SineSamples(700.0, 0.8, 0, 1e-3));
  EXPECT_TRUE(graph->IsAnimating());
  EXPECT_TRUE(editor->Tick());
}

// A frame whose regions cut the graph into pieces, as an expose of an uncovered window does.
void AddSplitRegions(IBoundsList& regions)
{
  regions.Add(IBounds(80.0f, 70.0f, 250.0f, 200.0f));
  regions.Add(IBounds(270.0f, 210.0f, 440.0f, 350.0f));
}

TEST(OmbrixGraphPaint, OneTickAdvancesTheAnalysisOnceHoweverManyRegionsItPaints)
{
  kit::test::OpenEditor editor(500, 525);
  AddBlackBackground(*editor);
  auto* graph = static_cast<OmbrixGraph*>(editor->AddControl(std::make_unique<OmbrixGraph>(kScreen, 3.0f, true)));
  ASSERT_NE(graph, nullptr);
  // The same graph stepped once per tick, for comparison.
  OmbrixGraph reference(kScreen, 3.0f, true);

  for (int frame = 0; frame < 3; ++frame)
  {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const std::vector<float> samples = SineSamples(700.0, 0.8, long(frame) * 4096, 0.01, unsigned(frame + 1));
    Send(*graph, samples);
    Send(reference, samples);
    IBoundsList dirty;
    ASSERT_TRUE(editor->CollectDirtyRegions(dirty));
    editor->MarkAllControlsClean();
    IBoundsList regions;
    AddSplitRegions(regions);
    editor->PaintRegions(regions);
    Tick(reference);
    EXPECT_EQ(std::vector<float>(graph->Spectrum().begin(), graph->Spectrum().end()),
              std::vector<float>(reference.Spectrum().begin(), reference.Spectrum().end()))
        << "smoothed once";
  }

  // A repaint without a display tick in between (the window was uncovered) shows the same frame.
  const std::vector<float> before(graph->Spectrum().begin(), graph->Spectrum().end());
  std::vector<kit::test::Pixel> picture;
  for (int y = 79; y < 347; ++y)
    for (int x = 85; x < 436; ++x) picture.push_back(editor.At(x, y));
  Send(*graph, SineSamples(5000.0, 1.0));
  IBoundsList regions;
  AddSplitRegions(regions);
  editor->PaintRegions(regions);
  EXPECT_EQ(std::vector<float>(graph->Spectrum().begin(), graph->Spectrum().end()), before);
  std::size_t at = 0;
  int differing = 0;
  for (int y = 79; y < 347; ++y)
    for (int x = 85; x < 436; ++x) differing += editor.At(x, y) == picture[at++] ? 0 : 1;
  EXPECT_EQ(differing, 0);
}

TEST(OmbrixGraphPaint, AHiddenGraphNeitherSmoothsNorPaintsAndPicksUpWhenShown)
{
  kit::test::OpenEditor editor(500, 525);
  auto* graph = static_cast<OmbrixGraph*>(editor->AddControl(std::make_unique<OmbrixGraph>(kScreen, 3.0f, true)));
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(editor->Tick());
  graph->SetHidden(true);
  ASSERT_TRUE(editor->Tick()) << "the screen behind it is repainted once";
  const std::vector<float> samples = SineSamples(1000.0, 0.5);
  for (int packet = 0; packet < 5; ++packet)
  {
    Send(*graph, samples);
    EXPECT_FALSE(graph->IsAnimating());
    EXPECT_FALSE(editor->Tick());
  }
  for (const float value : graph->Spectrum()) ASSERT_EQ(value, 0.0f);

  // Shown again, it analyses the samples it kept.
  graph->SetHidden(false);
  EXPECT_TRUE(editor->Tick());
  OmbrixGraph reference(kScreen, 3.0f, true);
  Send(reference, samples);
  Tick(reference);
  EXPECT_EQ(std::vector<float>(graph->Spectrum().begin(), graph->Spectrum().end()),
            std::vector<float>(reference.Spectrum().begin(), reference.Spectrum().end()));
}

// In pixels: a frame painted in pieces matches the frame painted whole, seam included.
TEST(OmbrixGraphPaint, AFramePaintedInPiecesHasNoSeam)
{
  kit::test::OpenEditor whole(500, 525);
  kit::test::OpenEditor pieces(500, 525);
  OmbrixGraph* graphs[2] = {};
  kit::test::OpenEditor* editors[2] = { &whole, &pieces };
  for (int i = 0; i < 2; ++i)
  {
    AddBlackBackground(**editors[i]);
    graphs[i] =
        static_cast<OmbrixGraph*>((*editors[i])->AddControl(std::make_unique<OmbrixGraph>(kScreen, 3.0f, true)));
    ASSERT_NE(graphs[i], nullptr);
  }
  for (int frame = 0; frame < 4; ++frame)
  {
    const std::vector<float> samples = SineSamples(1500.0, 0.9, long(frame) * 4096, 0.02, unsigned(frame + 7));
    Send(*graphs[0], samples);
    Send(*graphs[1], samples);
    ASSERT_TRUE(whole->Tick());
    IBoundsList dirty;
    ASSERT_TRUE(pieces->CollectDirtyRegions(dirty));
    pieces->MarkAllControlsClean();
    // Two overlapping rectangles that together cover the graph: the optimiser cuts them apart.
    IBoundsList regions;
    regions.Add(IBounds(80.0f, 70.0f, 260.0f, 350.0f));
    regions.Add(IBounds(250.0f, 60.0f, 440.0f, 340.0f));
    regions.Add(IBounds(250.0f, 330.0f, 440.0f, 350.0f));
    pieces->PaintRegions(regions);
  }
  ASSERT_TRUE(whole->WritePng(ArtifactPath("graph_whole.png")));
  ASSERT_TRUE(pieces->WritePng(ArtifactPath("graph_pieces.png")));
  int differing = 0;
  for (int y = 79; y < 347; ++y)
  {
    for (int x = 85; x < 436; ++x)
    {
      if (!(whole.At(x, y) == pieces.At(x, y))) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
  // And there is something to compare: the tone's columns are lit.
  int lit = 0;
  for (int x = 86; x < 434; ++x) lit += whole.At(x, 150).r > 0 ? 1 : 0;
  EXPECT_GT(lit, 0);
}

} // namespace
} // namespace kit::ui::test
