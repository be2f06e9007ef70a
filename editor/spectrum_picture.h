// The spectrum graph's picture, composed pixel by pixel at the editor's scale: for each screen
// column a line from the column's top down to the baseline (and, for the signal graph, its
// mirror image below the baseline), and the outline from the previous column's top to this one's,
// every line one logical unit wide with flat ends, each blended over the ones before it with the
// exact share of every pixel it covers. That is what the graph would get from stroking the same
// lines one by one, at a fraction of the cost; the graph then draws the picture in one blit.
// Owned by the graph; editor thread. The pixels grow only when the scale asks for more.
#pragma once

#include "graphics/area_coverage.h"
#include "graphics/bounds.h"
#include "graphics/colour.h"

#include <cstdint>
#include <span>
#include <vector>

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

  [[nodiscard]] float PixelsPerUnit() const noexcept { return scale; }

private:
  // Premultiplied 0xAARRGGBB, with its alpha.
  struct Premultiplied
  {
    std::uint32_t alpha = 0;
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
  };

  // Every column's lines, in stroking order; the mirror images too when asked.
  void DrawLines(std::span<const float> tops, const SpectrumShape& shape, bool withMirror);
  // A line from (x0, y0) to (x1, y1), logical units, within the rows drawTop … drawEnd − 1.
  void StrokeSegment(const Premultiplied& colour, float x0, float y0, float x1, float y1);
  // A vertical line at x from y0 to y1 (either order), logical units, within the same rows: a
  // box, whose pixels are covered by the products of its overlaps across and down.
  void StrokeColumn(const Premultiplied& colour, float x, float y0, float y1);
  // The colour premultiplied by its alpha, in bytes.
  [[nodiscard]] static Premultiplied Premultiply(const IRgba& colour) noexcept;
  // The colour as a pixel at a coverage weight of 0 … 255.
  [[nodiscard]] static std::uint32_t Weighted(const Premultiplied& colour, std::uint32_t weight) noexcept;

  std::vector<std::uint32_t> pixels;
  AreaCoverage coverage;
  int originX = 0; // pixel of the picture's top-left corner
  int originY = 0;
  int width = 0;
  int height = 0;
  int firstRow = 0; // rows drawn by the last composition, relative to originY
  int endRow = 0;
  int drawTop = 0; // rows the strokes may touch now
  int drawEnd = 0;
  float scale = 0.0f;
};

} // namespace kit::ui
