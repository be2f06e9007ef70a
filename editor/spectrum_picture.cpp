#include "editor/spectrum_picture.h"

#include "graphics/draw_context.h"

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

// v / 255 rounded, for v up to 255 × 255.
constexpr std::uint32_t DivideBy255(std::uint32_t v) noexcept
{
  v += 128;
  return (v + (v >> 8)) >> 8;
}

std::uint32_t Byte(int component) noexcept
{
  return std::uint32_t(std::clamp(component, 0, 255));
}

// Source over, for premultiplied pixels: every byte of the pixel keeps (255 − source alpha) / 255
// of itself, two bytes at a time, and takes the source's.
void Over(std::uint32_t& pixel, std::uint32_t source) noexcept
{
  const std::uint32_t keep = 255 - (source >> 24);
  if (keep == 255) return;
  std::uint32_t redBlue = (pixel & 0x00FF00FFu) * keep + 0x00800080u;
  redBlue = ((redBlue + ((redBlue >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t alphaGreen = ((pixel >> 8) & 0x00FF00FFu) * keep + 0x00800080u;
  alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  pixel = (redBlue | alphaGreen) + source;
}

// A coverage of 0 … 1 as a byte, rounded, as a stroke's coverage is before it is blended.
std::uint32_t Weight(float share) noexcept
{
  return std::uint32_t(std::clamp(share, 0.0f, 1.0f) * 255.0f + 0.5f);
}

} // namespace

void SpectrumPicture::Compose(std::span<const float> tops, const SpectrumShape& shape, const IBounds& area,
                              float pixelsPerUnit)
{
  scale = pixelsPerUnit;
  originX = int(std::floor(area.left * scale));
  originY = int(std::floor(area.top * scale));
  width = std::max(0, int(std::ceil(area.right * scale)) - originX);
  height = std::max(0, int(std::ceil(area.bottom * scale)) - originY);
  const std::size_t count = std::size_t(width) * std::size_t(height);
  if (pixels.size() < count) pixels.resize(count);
  // A segment reaches across two units at most (one, and half its width either side).
  coverage.Reserve(int(std::ceil(2.0f * scale)) + 3, height);

  // Only the rows the lines can reach are cleared, drawn and blitted.
  float highest = shape.baseline;
  for (const float top : tops) highest = std::min(highest, top);
  const float lowest = shape.mirrored ? 2.0f * shape.baseline - highest : shape.baseline;
  firstRow = std::clamp(int(std::floor((highest - kHalfWidth) * scale)) - originY, 0, height);
  endRow = std::clamp(int(std::ceil((lowest + kHalfWidth) * scale)) - originY, firstRow, height);
  if (tops.empty()) endRow = firstRow;
  std::fill(pixels.begin() + std::ptrdiff_t(firstRow) * width, pixels.begin() + std::ptrdiff_t(endRow) * width, 0u);

  const float b = shape.baseline;
  // Mirrored about a baseline that maps pixel rows onto pixel rows, the rows more than half a
  // line's width away from it are drawn above and copied below; the rows around it, where both
  // halves meet, are drawn whole.
  const float mirrorRows = 2.0f * b * scale;
  if (shape.mirrored && std::fabs(mirrorRows - std::round(mirrorRows)) < kWholeRow)
  {
    const int last = int(std::round(mirrorRows)) - 1 - 2 * originY; // the row that row 0 mirrors to
    const int bandTop = std::clamp(int(std::floor((b - kHalfWidth) * scale)) - originY, firstRow, endRow);
    const int bandEnd = std::clamp(int(std::ceil((b + kHalfWidth) * scale)) - originY, bandTop, endRow);
    drawTop = firstRow;
    drawEnd = bandTop;
    DrawLines(tops, shape, false);
    for (int row = firstRow; row < bandTop; ++row)
    {
      const int mirror = last - row;
      if (mirror < bandEnd || mirror >= endRow) continue;
      std::copy_n(pixels.begin() + std::ptrdiff_t(row) * width, width, pixels.begin() + std::ptrdiff_t(mirror) * width);
    }
    drawTop = bandTop;
    drawEnd = bandEnd;
    DrawLines(tops, shape, true);
  }
  else
  {
    drawTop = firstRow;
    drawEnd = endRow;
    DrawLines(tops, shape, shape.mirrored);
  }
}

void SpectrumPicture::DrawLines(std::span<const float> tops, const SpectrumShape& shape, bool withMirror)
{
  // In the order the lines would be stroked: each column's line, then the outline reaching it.
  const Premultiplied fill = Premultiply(shape.fill);
  const Premultiplied line = Premultiply(shape.line);
  const float b = shape.baseline;
  float previous = b;
  for (std::size_t k = 0; k < tops.size(); ++k)
  {
    const float x = shape.left + float(k);
    const float y = tops[k];
    StrokeColumn(fill, x, y, b);
    if (withMirror) StrokeColumn(fill, x, std::min(shape.bottom, 2.0f * b - y), b);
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
  if (endRow <= firstRow || !(scale > 0.0f)) return;
  IPixelPicture picture;
  picture.pixels = std::span<const std::uint32_t>(pixels).first(std::size_t(width) * std::size_t(height));
  picture.width = width;
  picture.height = height;
  picture.left = float(originX) / scale;
  picture.top = float(originY) / scale;
  picture.pixelsPerUnit = scale;
  drawing.BlitPixels(picture, firstRow, endRow);
}

void SpectrumPicture::StrokeColumn(const Premultiplied& colour, float x, float y0, float y1)
{
  const float left = (x - kHalfWidth) * scale - float(originX);
  const float right = (x + kHalfWidth) * scale - float(originX);
  const float top = std::min(y0, y1) * scale - float(originY);
  const float bottom = std::max(y0, y1) * scale - float(originY);
  const int firstColumn = std::max(0, int(std::floor(left)));
  const int endColumn = std::min(width, int(std::ceil(right)));
  const int rowFrom = std::max(drawTop, int(std::floor(top)));
  const int rowTo = std::min(drawEnd, int(std::ceil(bottom)));
  // Rows the box covers from top to bottom take the column's whole share.
  const int wholeFrom = int(std::ceil(top));
  const int wholeTo = int(std::floor(bottom));
  for (int column = firstColumn; column < endColumn; ++column)
  {
    const float across = std::min(right, float(column + 1)) - std::max(left, float(column));
    if (!(across > 0.0f)) continue;
    const std::uint32_t whole = Weighted(colour, Weight(across));
    std::uint32_t* pixel = pixels.data() + std::ptrdiff_t(rowFrom) * width + column;
    for (int row = rowFrom; row < rowTo; ++row, pixel += width)
    {
      if (row >= wholeFrom && row < wholeTo)
      {
        Over(*pixel, whole);
        continue;
      }
      const float down = std::min(bottom, float(row + 1)) - std::max(top, float(row));
      Over(*pixel, Weighted(colour, Weight(across * down)));
    }
  }
}

void SpectrumPicture::StrokeSegment(const Premultiplied& colour, float x0, float y0, float x1, float y1)
{
  const float dx = x1 - x0;
  const float dy = y1 - y0;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0.0f)) return;
  // Half the width across the line: the corners of the band it covers.
  const float nx = -dy / length * kHalfWidth;
  const float ny = dx / length * kHalfWidth;
  const std::array<float, 4> xs { (x0 + nx) * scale - float(originX), (x1 + nx) * scale - float(originX),
                                  (x1 - nx) * scale - float(originX), (x0 - nx) * scale - float(originX) };
  const std::array<float, 4> ys { (y0 + ny) * scale - float(originY), (y1 + ny) * scale - float(originY),
                                  (y1 - ny) * scale - float(originY), (y0 - ny) * scale - float(originY) };
  const auto [xLow, xHigh] = std::minmax_element(xs.begin(), xs.end());
  const auto [yLow, yHigh] = std::minmax_element(ys.begin(), ys.end());
  const int left = std::max(0, int(std::floor(*xLow)));
  const int right = std::min(width, int(std::ceil(*xHigh)));
  const int top = std::max(drawTop, int(std::floor(*yLow)));
  const int bottom = std::min(drawEnd, int(std::ceil(*yHigh)));
  if (right <= left || bottom <= top) return;
  coverage.Reset(left, top, right - left, bottom - top);
  for (std::size_t i = 0; i < xs.size(); ++i)
  {
    const std::size_t next = (i + 1) % xs.size();
    coverage.AddEdge(xs[i], ys[i], xs[next], ys[next]);
  }
  coverage.ForEachCoveredPixel(
      [&](int x, int y, float share)
      { Over(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)], Weighted(colour, Weight(share))); });
}

SpectrumPicture::Premultiplied SpectrumPicture::Premultiply(const IRgba& colour) noexcept
{
  const std::uint32_t alpha = Byte(colour.A);
  return { alpha, DivideBy255(Byte(colour.R) * alpha), DivideBy255(Byte(colour.G) * alpha),
           DivideBy255(Byte(colour.B) * alpha) };
}

std::uint32_t SpectrumPicture::Weighted(const Premultiplied& colour, std::uint32_t weight) noexcept
{
  return DivideBy255(colour.alpha * weight) << 24 | DivideBy255(colour.red * weight) << 16 |
         DivideBy255(colour.green * weight) << 8 | DivideBy255(colour.blue * weight);
}

} // namespace kit::ui
