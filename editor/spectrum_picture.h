// The spectrum graph's picture, composed on a pixel canvas at the editor's scale: for each screen
// column a line from the column's top down to the baseline (and, for the signal graph, its mirror
// image below the baseline), and the outline from the previous column's top to this one's, every
// line one logical unit wide with flat ends, blended in the order a graph would stroke them. The
// graph draws the picture in one blit. Owned by the graph; editor thread.
#pragma once

#include "graphics/bounds.h"
#include "graphics/colour.h"
#include "graphics/pixel_canvas.h"

#include <span>

namespace kit::ui
{

class IDrawContext;

// Where and how the columns are drawn, in logical units.
struct SpectrumShape
{
  float left = 0.0f;     // x of the first column; column k is at left + k
  float baseline = 0.0f; // where the column lines end
  float bottom = 0.0f;   // a mirrored column line stops here
  bool mirrored = false;
  IRgba fill;
  IRgba line;
};

class SpectrumPicture
{
public:
  // Composes the lines of columns whose tops are tops[k], at pixelsPerUnit pixels a unit, inside
  // area (the graph's bounds grown by what the lines reach beyond them).
  void Compose(std::span<const float> tops, const SpectrumShape& shape, const IBounds& area, float pixelsPerUnit);
  // Blits the rows the last composition drew; nothing before the first.
  void Draw(IDrawContext& drawing) const;

  [[nodiscard]] float PixelsPerUnit() const noexcept { return canvas.PixelsPerUnit(); }

private:
  // Every column's lines, in stroking order; the mirror images too when asked.
  void DrawLines(std::span<const float> tops, const SpectrumShape& shape, bool withMirror);
  // A line one unit wide with flat ends from (x0, y0) to (x1, y1), logical units.
  void StrokeSegment(const PixelCanvas::Colour& colour, float x0, float y0, float x1, float y1);

  PixelCanvas canvas;
  int firstRow = 0; // canvas rows drawn by the last composition
  int endRow = 0;
};

} // namespace kit::ui
