#include "editor/spectrum_picture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kit::ui
{

namespace
{

// Half a line's width, logical units.
constexpr float kHalfWidth = 0.5f;
// Closer to a whole number of pixels than this, a position counts as one.
constexpr float kWholeRow = 1e-3f;

} // namespace

void SpectrumPicture::Compose(std::span<const float> tops, const SpectrumShape& shape, const IBounds& area,
                              float pixelsPerUnit)
{
  canvas.Resize(area, pixelsPerUnit);
  const int height = canvas.Height();

  // Only the rows the lines can reach are cleared, drawn and blitted.
  float highest = shape.baseline;
  for (const float top : tops) highest = std::min(highest, top);
  const float lowest = shape.mirrored ? 2.0f * shape.baseline - highest : shape.baseline;
  firstRow = std::clamp(canvas.RowAt(highest - kHalfWidth), 0, height);
  endRow = std::clamp(canvas.RowAfter(lowest + kHalfWidth), firstRow, height);
  if (tops.empty()) endRow = firstRow;
  canvas.ClearRows(firstRow, endRow);

  const float b = shape.baseline;
  // Mirrored about a baseline that maps pixel rows onto pixel rows, the rows more than half a
  // line's width away from it are drawn above and copied below; the rows around it, where both
  // halves meet, are drawn whole.
  const float mirrorRows = 2.0f * canvas.PixelY(b);
  if (shape.mirrored && std::fabs(mirrorRows - std::round(mirrorRows)) < kWholeRow)
  {
    const int last = int(std::round(mirrorRows)) - 1; // the row that row 0 mirrors to
    const int bandTop = std::clamp(canvas.RowAt(b - kHalfWidth), firstRow, endRow);
    const int bandEnd = std::clamp(canvas.RowAfter(b + kHalfWidth), bandTop, endRow);
    canvas.LimitRows(firstRow, bandTop);
    DrawLines(tops, shape, false);
    for (int row = firstRow; row < bandTop; ++row)
    {
      const int mirror = last - row;
      if (mirror >= bandEnd && mirror < endRow) canvas.CopyRow(row, mirror);
    }
    canvas.LimitRows(bandTop, bandEnd);
    DrawLines(tops, shape, true);
  }
  else
  {
    canvas.LimitRows(firstRow, endRow);
    DrawLines(tops, shape, shape.mirrored);
  }
}

void SpectrumPicture::DrawLines(std::span<const float> tops, const SpectrumShape& shape, bool withMirror)
{
  // In the order the lines would be stroked: each column's line, then the outline reaching it.
  const PixelCanvas::Colour fill = PixelCanvas::Premultiply(shape.fill);
  const PixelCanvas::Colour line = PixelCanvas::Premultiply(shape.line);
  const float b = shape.baseline;
  float previous = b;
  for (std::size_t k = 0; k < tops.size(); ++k)
  {
    const float x = shape.left + float(k);
    const float y = tops[k];
    canvas.FillBox(fill, x - kHalfWidth, std::min(y, b), x + kHalfWidth, std::max(y, b));
    if (withMirror)
    {
      const float mirrored = std::min(shape.bottom, 2.0f * b - y);
      canvas.FillBox(fill, x - kHalfWidth, std::min(mirrored, b), x + kHalfWidth, std::max(mirrored, b));
    }
    if (k > 0)
    {
      StrokeSegment(line, x - 1.0f, previous, x, y);
      if (withMirror) StrokeSegment(line, x - 1.0f, 2.0f * b - previous, x, 2.0f * b - y);
    }
    previous = y;
  }
}

void SpectrumPicture::Draw(IDrawContext& drawing) const
{
  canvas.Blit(drawing, firstRow, endRow);
}

void SpectrumPicture::StrokeSegment(const PixelCanvas::Colour& colour, float x0, float y0, float x1, float y1)
{
  const float dx = x1 - x0;
  const float dy = y1 - y0;
  // Level, as along silence or the top edge, the band is a box.
  if (dy == 0.0f)
  {
    canvas.FillBox(colour, std::min(x0, x1), y0 - kHalfWidth, std::max(x0, x1), y0 + kHalfWidth);
    return;
  }
  const float length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0.0f)) return;
  // Half the width across the line: the corners of the band it covers.
  const float nx = -dy / length * kHalfWidth;
  const float ny = dx / length * kHalfWidth;
  canvas.FillQuad(colour, { x0 + nx, x1 + nx, x1 - nx, x0 - nx }, { y0 + ny, y1 + ny, y1 - ny, y0 - ny });
}

} // namespace kit::ui
