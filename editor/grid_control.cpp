/*
 * Places the frequency marks on the shared axis, composes the grid's lines onto a pixel canvas and
 * paints that canvas plus the labels in the strip above the grid. PlaceMarks runs at construction
 * and on each accepted rate change. ComposeLines runs lazily from Paint when linesStale is set or
 * the draw scale differs from the canvas's. The setters only flag staleness and mark the control
 * dirty, so the costly work waits for the next paint.
 */
#include "editor/grid_control.h"

#include "editor/frequency_axis.h"
#include "graphics/draw_context.h"
#include "graphics/text_style.h"

#include <array>
#include <cmath>
#include <string_view>

namespace kit::ui
{

namespace
{

struct LabelledFrequency
{
  double hz;
  std::string_view label;
};

// Kept in ascending order: PlaceMarks stops at the first frequency above the axis, and the
// end-mark test relies on the placed marks being a prefix of this list. Nine entries plus the
// possible end mark fill the ten slots of marks.
constexpr std::array<LabelledFrequency, 9> kLabelled { {
    { 100.0, "100" },
    { 500.0, "500" },
    { 1000.0, "1k" },
    { 2000.0, "2k" },
    { 3000.0, "3k" },
    { 4000.0, "4k" },
    { 5000.0, "5k" },
    { 10000.0, "10k" },
    { 20000.0, "20k" },
} };

constexpr int kBands = 6;
constexpr float kHalfLine = 0.5f; // the lines are one unit wide
constexpr float kLabelGap = 2.0f; // between a label's box and the grid's top edge

ITextStyle LabelStyle()
{
  ITextStyle style;
  style.SetFont("Roboto-Regular");
  style.size = 12.0f;
  style.colour = IRgba(255, 255, 255, 255);
  style.entryBackground = IRgba(0, 0, 0, 0);
  style.entryForeground = IRgba(0, 0, 0, 0);
  style.angle = 0.0f;
  style.align = EAlign::kCenter;
  style.valign = EVAlign::kMiddle;
  return style;
}

// The grid with the label strip above it, as wide as the outermost labels reach.
IBounds WithLabelStrip(const IBounds& grid)
{
  // The union adds a box reaching kLabelHalfWidth beyond each side and kLabelStripHeight above the
  // top, so labels on the outermost marks stay inside the drawing bounds.
  return grid.Union(IBounds(grid.left - GridControl::kLabelHalfWidth, grid.top - GridControl::kLabelStripHeight,
                            grid.right + GridControl::kLabelHalfWidth, grid.top));
}

bool Meets(const IBounds& a, const IBounds& b)
{
  // Touching edges give a zero-width or zero-height intersection, which does not count as meeting.
  const IBounds common = a.Intersect(b);
  return common.W() > 0.0f && common.H() > 0.0f;
}

} // namespace

GridControl::GridControl(const IBounds& gridBounds, int paramIndex, IActionFn action)
    : IControl(gridBounds, paramIndex, std::move(action))
{
  // Only the drawing bounds grow; GridArea reads the hit bounds, so PlaceMarks still measures the
  // grid itself, at 44.1 kHz until SetSampleRate.
  SetBounds(WithLabelStrip(gridBounds));
  PlaceMarks();
}

void GridControl::Paint(IDrawContext& drawing)
{
  const float scale = drawing.TotalScale();
  // The canvas holds pixels at one density, so a scale change, say from 1 to 1.5, forces a
  // recompose, as a colour or mark change does.
  if (linesStale || lines.PixelsPerUnit() != scale) ComposeLines(scale);
  lines.Blit(drawing, 0, lines.Height());
  const IBounds& grid = GridArea();
  const ITextStyle style = LabelStyle();
  for (const Mark& mark : Marks())
  {
    // Centred on the mark, 30 units wide, from the strip's top to kLabelGap above the grid.
    const IBounds box(mark.x - kLabelHalfWidth, grid.top - kLabelStripHeight, mark.x + kLabelHalfWidth,
                      grid.top - kLabelGap);
    // The graphs repaint the grid every frame below the strip: no text to lay out there.
    if (mark.label.empty() || !Meets(box, drawing.ClipBounds())) continue;
    drawing.RenderText(style, mark.label, box);
  }
}

void GridControl::ComposeLines(float pixelsPerUnit)
{
  const IBounds& grid = GridArea();
  const float left = grid.left;
  const float top = grid.top;
  const float right = grid.right;
  const float bottom = grid.bottom;
  // Padded by half a line so the outer halves of the edge lines fit on the canvas.
  lines.Resize(grid.GetPadded(kHalfLine), pixelsPerUnit);
  lines.ClearRows(0, lines.Height());
  const PixelCanvas::Colour colour = PixelCanvas::Premultiply(lineColour);
  const auto horizontal = [&](float y) { lines.FillBox(colour, left, y - kHalfLine, right, y + kHalfLine); };
  horizontal(top);
  horizontal(bottom);
  // The five inner lines sit at 1/6 to 5/6 of the height; on the editor's 265-unit-high screen
  // they lie about 44.2 units apart.
  for (int band = 1; band < kBands; ++band) horizontal(top + float(band) * (bottom - top) / float(kBands));
  for (const Mark& mark : Marks()) lines.FillBox(colour, mark.x - kHalfLine, top, mark.x + kHalfLine, bottom);
  linesStale = false;
}

void GridControl::SetLineColour(const IRgba& colour)
{
  lineColour = colour;
  linesStale = true;
  MarkDirty(false, -1);
}

void GridControl::SetSampleRate(double rate)
{
  // The negated comparison also rejects NaN; an unchanged rate returns early, so repeated calls
  // cost nothing.
  if (!(rate > 0.0) || !std::isfinite(rate) || rate == sampleRate) return;
  sampleRate = rate;
  PlaceMarks();
  linesStale = true;
  MarkDirty(false, -1);
}

void GridControl::PlaceMarks()
{
  const IBounds& grid = GridArea();
  const FrequencyAxis axis(sampleRate);
  const double width = double(grid.W());
  // Rebuilt from scratch each time, so marks from an earlier rate never linger.
  markCount = 0;
  for (const LabelledFrequency& labelled : kLabelled)
  {
    // At 44.1 kHz the axis ends at 20 kHz and all nine are marked; at 32 kHz it ends at 16 kHz, so
    // 20k is dropped and an unlabelled mark goes at 16 kHz.
    if (labelled.hz > axis.HighestHz()) break;
    marks[markCount++] = { grid.left + float(axis.Position(labelled.hz, width)), labelled.label };
  }
  // The axis's right end is always marked, with a label when one of the frequencies is there.
  if (markCount == 0 || kLabelled[markCount - 1].hz != axis.HighestHz())
    marks[markCount++] = { grid.left + float(axis.Position(axis.HighestHz(), width)), "" };
}

} // namespace kit::ui
