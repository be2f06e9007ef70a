// The exact share of each pixel that a closed polygon covers, for controls that compose their
// own pixels: the polygon's edges accumulate signed areas into a grid of cells, and a running
// sum along each row turns them into coverage. Edges of several polygons add up, so one polygon
// at a time gives its own coverage. Editor thread; the grid grows only when a larger one is asked.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit::ui
{

class AreaCoverage
{
public:
  // Room for grids of up to this many pixels, so that later ones allocate nothing.
  void Reserve(int width, int height);
  // An empty grid of width × height pixels whose top-left pixel is (left, top).
  void Reset(int left, int top, int width, int height);
  // One edge of a closed polygon, in pixels (a pixel (x, y) spans x … x + 1, y … y + 1). Parts
  // above, below and right of the grid count for nothing; parts left of it count as if at its
  // left edge. Either turning sense will do.
  void AddEdge(float x0, float y0, float x1, float y1);

  // fn(x, y, coverage) for every pixel of the grid the polygon touches, coverage in 0 … 1.
  template <class Fn>
  void ForEachCoveredPixel(Fn&& fn) const
  {
    for (int row = 0; row < height; ++row)
    {
      const float* cell = cells.data() + std::size_t(row) * std::size_t(width);
      float sum = 0.0f;
      for (int column = 0; column < width; ++column)
      {
        sum += cell[column];
        const float coverage = std::min(1.0f, std::fabs(sum));
        if (coverage > kNothing) fn(left + column, top + row, coverage);
      }
    }
  }

private:
  // Below this, rounding noise of the sums rather than area.
  static constexpr float kNothing = 1e-5f;

  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<float> cells; // row by row; each holds its coverage minus its left neighbour's
};

} // namespace kit::ui
