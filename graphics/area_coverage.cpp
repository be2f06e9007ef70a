#include "graphics/area_coverage.h"

namespace kit::ui
{

namespace
{

// Within one row, a piece of edge runs from x = low to x = high. The share of its height that
// lies left of u rises from 0 at low to 1 at high; this is that share integrated from far left
// up to t. The area the piece leaves on its right inside the cell u … u + 1 is then the piece's
// height times (SharedLeftOf(u + 1) − SharedLeftOf(u)).
float SharedLeftOf(float t, float low, float high) noexcept
{
  if (t <= low) return 0.0f;
  if (t >= high) return 0.5f * (high - low) + (t - high);
  return (t - low) * (t - low) / (2.0f * (high - low));
}

} // namespace

void AreaCoverage::Reserve(int gridWidth, int gridHeight)
{
  const std::size_t count = std::size_t(std::max(0, gridWidth)) * std::size_t(std::max(0, gridHeight));
  if (cells.size() < count) cells.resize(count);
}

void AreaCoverage::Reset(int gridLeft, int gridTop, int gridWidth, int gridHeight)
{
  left = gridLeft;
  top = gridTop;
  width = std::max(0, gridWidth);
  height = std::max(0, gridHeight);
  const std::size_t count = std::size_t(width) * std::size_t(height);
  if (cells.size() < count) cells.resize(count);
  std::fill_n(cells.begin(), count, 0.0f);
}

void AreaCoverage::AddEdge(float x0, float y0, float x1, float y1)
{
  if (!(y0 != y1) || !std::isfinite(x0) || !std::isfinite(x1)) return;
  // Downward edges count positive, upward ones negative: inside a closed polygon the two
  // senses leave one whole pixel, outside nothing.
  float sense = 1.0f;
  if (y0 > y1)
  {
    std::swap(x0, x1);
    std::swap(y0, y1);
    sense = -1.0f;
  }
  x0 -= float(left);
  x1 -= float(left);
  y0 -= float(top);
  y1 -= float(top);
  const float slope = (x1 - x0) / (y1 - y0);
  const int firstRow = std::max(0, int(std::floor(y0)));
  const int endRow = std::min(height, int(std::ceil(y1)));
  for (int row = firstRow; row < endRow; ++row)
  {
    const float upper = std::max(y0, float(row));
    const float lower = std::min(y1, float(row + 1));
    const float xUpper = x0 + (upper - y0) * slope;
    const float xLower = x0 + (lower - y0) * slope;
    const float low = std::min(xUpper, xLower);
    const float high = std::max(xUpper, xLower);
    const float piece = (lower - upper) * sense;
    float* cell = cells.data() + std::size_t(row) * std::size_t(width);
    // Cells right of the piece's last one take its whole height: their differences are 0.
    const int firstCell = int(std::floor(low));
    const int lastCell = int(std::ceil(high));
    float previous = 0.0f;
    float shareAtLeft = SharedLeftOf(float(firstCell), low, high);
    for (int column = firstCell; column <= lastCell && column < width; ++column)
    {
      const float shareAtRight = SharedLeftOf(float(column + 1), low, high);
      const float right = piece * (shareAtRight - shareAtLeft);
      cell[std::max(0, column)] += right - previous;
      previous = right;
      shareAtLeft = shareAtRight;
    }
  }
}

} // namespace kit::ui
