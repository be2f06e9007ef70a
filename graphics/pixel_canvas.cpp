/*
 * Composes premultiplied 0xAARRGGBB pixels in software and hands them to the draw context. Resize
 * fixes a pixel grid over a logical area at a scale. FillBox and FillQuad map logical coordinates
 * onto that grid and blend the colour source-over, weighted by how much of each pixel the shape
 * covers. FillBox works out each pixel's share from the box edges directly, while FillQuad feeds
 * the four edges to the AreaCoverage accumulator and blends every pixel it reports. LimitRows
 * bounds the rows either fill may touch until the next Resize, and Blit passes rows to BlitPixels.
 */
#include "graphics/pixel_canvas.h"

#include "graphics/draw_context.h"

#include <algorithm>
#include <cmath>

namespace kit::ui
{

namespace
{

// v / 255 rounded, for v up to 255 × 255.
constexpr std::uint32_t DivideBy255(std::uint32_t v) noexcept
{
  // Adding 128 rounds, and adding v >> 8 corrects the shift to a division by 255: 127 gives 0, 128
  // gives 1, and 65025 gives 65153, then 65407, then 255.
  v += 128;
  return (v + (v >> 8)) >> 8;
}

std::uint32_t Byte(int component) noexcept
{
  return std::uint32_t(std::clamp(component, 0, 255));
}

// A coverage of 0 … 1 as a byte, rounded, as a stroke's coverage is before it is blended.
std::uint32_t Weight(float share) noexcept
{
  // A share of 0.5 gives 127.5 + 0.5, which truncates to 128.
  return std::uint32_t(std::clamp(share, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The colour as a pixel at a coverage weight of 0 … 255.
std::uint32_t Weighted(const PixelCanvas::Colour& colour, std::uint32_t weight) noexcept
{
  // Components and weight are both at most 255, so each product stays within DivideBy255's range.
  return DivideBy255(colour.alpha * weight) << 24 | DivideBy255(colour.red * weight) << 16 |
         DivideBy255(colour.green * weight) << 8 | DivideBy255(colour.blue * weight);
}

// Source over, for premultiplied pixels: every byte of the pixel keeps (255 − source alpha) / 255
// of itself, two bytes at a time, and takes the source's.
void Over(std::uint32_t& pixel, std::uint32_t source) noexcept
{
  // A fully transparent source is all zero bytes, so the pixel is left as it is.
  const std::uint32_t keep = 255 - (source >> 24);
  if (keep == 255) return;
  // Red and blue are scaled in one multiply: each 16-bit half holds at most 255 × 255 + 128, so
  // the halves never spill into each other.
  std::uint32_t redBlue = (pixel & 0x00FF00FFu) * keep + 0x00800080u;
  redBlue = ((redBlue + ((redBlue >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t alphaGreen = ((pixel >> 8) & 0x00FF00FFu) * keep + 0x00800080u;
  // This half is kept shifted up by 8, so the mask performs the final >> 8 and the shift back in
  // one step.
  alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  // A premultiplied source component never exceeds its alpha, so each byte's sum stays within 255
  // and no carry crosses bytes.
  pixel = (redBlue | alphaGreen) + source;
}

} // namespace

PixelCanvas::Colour PixelCanvas::Premultiply(const IRgba& colour) noexcept
{
  // Components are clamped before premultiplying; R 255 at A 128 gives 128.
  const std::uint32_t alpha = Byte(colour.A);
  return { alpha, DivideBy255(Byte(colour.R) * alpha), DivideBy255(Byte(colour.G) * alpha),
           DivideBy255(Byte(colour.B) * alpha) };
}

void PixelCanvas::Resize(const IBounds& area, float pixelsPerUnit)
{
  scale = pixelsPerUnit;
  // The origin is floored and the far edges are ceiled, so partly covered pixels are included:
  // left 10.3 and right 20.6 at scale 2 give origin 20, end 42 and width 22.
  originX = int(std::floor(area.left * scale));
  originY = int(std::floor(area.top * scale));
  width = std::max(0, int(std::ceil(area.right * scale)) - originX);
  height = std::max(0, int(std::ceil(area.bottom * scale)) - originY);
  const std::size_t count = std::size_t(width) * std::size_t(height);
  // The buffer never shrinks, and rows keep their content only while the width, which is the row
  // stride, stays the same.
  if (pixels.size() < count) pixels.resize(count);
  // Quadrilaterals up to two units across are composed without allocating.
  coverage.Reserve(int(std::ceil(2.0f * scale)) + 3, height);
  // Any earlier LimitRows is dropped.
  limitTop = 0;
  limitEnd = height;
}

// The result may be negative or at least Height(); callers clamp it.
int PixelCanvas::RowAt(float y) const noexcept
{
  return int(std::floor(y * scale)) - originY;
}

int PixelCanvas::RowAfter(float y) const noexcept
{
  return int(std::ceil(y * scale)) - originY;
}

void PixelCanvas::ClearRows(int first, int end)
{
  // An end before first clears nothing.
  first = std::clamp(first, 0, height);
  end = std::clamp(end, first, height);
  std::fill(pixels.begin() + std::ptrdiff_t(first) * width, pixels.begin() + std::ptrdiff_t(end) * width, 0u);
}

void PixelCanvas::LimitRows(int first, int end)
{
  limitTop = std::clamp(first, 0, height);
  limitEnd = std::clamp(end, limitTop, height);
}

void PixelCanvas::CopyRow(int from, int to)
{
  // Out-of-range rows are ignored rather than clamped.
  if (from < 0 || from >= height || to < 0 || to >= height) return;
  std::copy_n(pixels.begin() + std::ptrdiff_t(from) * width, width, pixels.begin() + std::ptrdiff_t(to) * width);
}

void PixelCanvas::FillBox(const Colour& colour, float boxLeft, float boxTop, float boxRight, float boxBottom)
{
  const float left = boxLeft * scale - float(originX);
  const float right = boxRight * scale - float(originX);
  const float top = boxTop * scale - float(originY);
  const float bottom = boxBottom * scale - float(originY);
  // Columns are clipped to the canvas and rows to the LimitRows range.
  const int firstColumn = std::max(0, int(std::floor(left)));
  const int endColumn = std::min(width, int(std::ceil(right)));
  const int rowFrom = std::max(limitTop, int(std::floor(top)));
  const int rowTo = std::min(limitEnd, int(std::ceil(bottom)));
  // Rows the box covers from top to bottom take the column's whole share.
  const int wholeFrom = int(std::ceil(top));
  const int wholeTo = int(std::floor(bottom));
  for (int column = firstColumn; column < endColumn; ++column)
  {
    // This is the column's horizontal share; a box with right ≤ left gives none and skips the
    // column.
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

void PixelCanvas::FillQuad(const Colour& colour, const std::array<float, 4>& xs, const std::array<float, 4>& ys)
{
  std::array<float, 4> px {};
  std::array<float, 4> py {};
  for (std::size_t i = 0; i < xs.size(); ++i)
  {
    px[i] = xs[i] * scale - float(originX);
    py[i] = ys[i] * scale - float(originY);
  }
  const auto [xLow, xHigh] = std::minmax_element(px.begin(), px.end());
  const auto [yLow, yHigh] = std::minmax_element(py.begin(), py.end());
  // The quadrilateral's bounding box is clipped to the canvas and the row limits; if it is empty,
  // nothing is drawn.
  const int left = std::max(0, int(std::floor(*xLow)));
  const int right = std::min(width, int(std::ceil(*xHigh)));
  const int top = std::max(limitTop, int(std::floor(*yLow)));
  const int bottom = std::min(limitEnd, int(std::ceil(*yHigh)));
  if (right <= left || bottom <= top) return;
  coverage.Reset(left, top, right - left, bottom - top);
  for (std::size_t i = 0; i < px.size(); ++i)
  {
    // The last corner wraps back to the first, closing the outline.
    const std::size_t next = (i + 1) % px.size();
    coverage.AddEdge(px[i], py[i], px[next], py[next]);
  }
  coverage.ForEachCoveredPixel(
      [&](int x, int y, float share)
      {
        // A share that rounds to weight 0 leaves the pixel untouched.
        const std::uint32_t weight = Weight(share);
        if (weight != 0) Over(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)], Weighted(colour, weight));
      });
}

void PixelCanvas::Blit(IDrawContext& drawing, int first, int end) const
{
  first = std::max(first, 0);
  end = std::min(end, height);
  // Before the first Resize the scale is 0, so nothing is blitted.
  if (end <= first || !(scale > 0.0f) || width <= 0) return;
  IPixelPicture picture;
  // The buffer may be larger from an earlier size, so only this size's pixels are passed.
  picture.pixels = std::span<const std::uint32_t>(pixels).first(std::size_t(width) * std::size_t(height));
  picture.width = width;
  picture.height = height;
  // The floored origin goes back to logical units, so the blit lands on the pixel grid Resize
  // chose.
  picture.left = float(originX) / scale;
  picture.top = float(originY) / scale;
  picture.pixelsPerUnit = scale;
  drawing.BlitPixels(picture, first, end);
}

} // namespace kit::ui
