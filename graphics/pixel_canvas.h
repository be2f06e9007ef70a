// A picture a control composes pixel by pixel at the editor's scale instead of drawing it
// through the context: boxes and convex quadrilaterals in logical units, each blended over what
// is there with the exact share of every pixel it covers, in the order they come, as Cairo would
// blend strokes of the same shapes one by one, at a fraction of the cost. Shown with one blit
// (IDrawContext::BlitPixels). Owned by a control; editor thread. The pixels grow only when a
// larger canvas is asked for.
#pragma once

#include "graphics/area_coverage.h"
#include "graphics/bounds.h"
#include "graphics/colour.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kit::ui
{

class IDrawContext;

class PixelCanvas
{
public:
  // A colour premultiplied by its alpha, in bytes, as a stroke paints it.
  struct Colour
  {
    std::uint32_t alpha = 0;
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
  };
  [[nodiscard]] static Colour Premultiply(const IRgba& colour) noexcept;

  // The canvas covers area (logical units, widened to whole pixels) at pixelsPerUnit; rows keep
  // their pixels only while the size stays.
  void Resize(const IBounds& area, float pixelsPerUnit);
  [[nodiscard]] float PixelsPerUnit() const noexcept { return scale; }
  [[nodiscard]] int Height() const noexcept { return height; }
  // The canvas row holding logical y, and the first row below it; not limited to the canvas.
  [[nodiscard]] int RowAt(float y) const noexcept;
  [[nodiscard]] int RowAfter(float y) const noexcept;
  // Where a logical y falls, in pixels from the canvas's top.
  [[nodiscard]] float PixelY(float y) const noexcept { return y * scale - float(originY); }

  // Rows first … end − 1 become transparent.
  void ClearRows(int first, int end);
  // Drawing touches rows first … end − 1 only; Resize lets it touch every row.
  void LimitRows(int first, int end);
  // Copies one row onto another.
  void CopyRow(int from, int to);

  // The box left … right × top … bottom, logical units.
  void FillBox(const Colour& colour, float left, float top, float right, float bottom);
  // The convex quadrilateral of these corners, in order round it, logical units.
  void FillQuad(const Colour& colour, const std::array<float, 4>& xs, const std::array<float, 4>& ys);

  // Blits rows first … end − 1; nothing before the first Resize.
  void Blit(IDrawContext& drawing, int first, int end) const;

private:
  std::vector<std::uint32_t> pixels; // premultiplied 0xAARRGGBB, rows of width
  AreaCoverage coverage;
  int originX = 0; // pixel of the canvas's top-left corner
  int originY = 0;
  int width = 0;
  int height = 0;
  int limitTop = 0;
  int limitEnd = 0;
  float scale = 0.0f;
};

} // namespace kit::ui
