#include "editor/spectrum_columns.h"

#include <algorithm>
#include <cmath>

namespace kit::ui
{

namespace
{

constexpr double kLowestShownHz = 100.0;
constexpr double kHighestShownHz = 20000.0;

// The first bin above hz: 1 − trunc(−hz × N / rate). Limited to ±N before it becomes an integer,
// so that a rate of 0 or one that is not a number still gives a bin.
int BinAbove(double hz, int fftSize, double sampleRate) noexcept
{
  const double bin = -hz * double(fftSize) / sampleRate;
  const double limited = std::isnan(bin) ? 0.0 : std::clamp(bin, -double(fftSize), double(fftSize));
  return 1 - int(std::trunc(limited));
}

} // namespace

DisplayedBins DisplayedBinRange(int fftSize, double sampleRate) noexcept
{
  const int half = fftSize / 2;
  int first = BinAbove(kLowestShownHz, fftSize, sampleRate);
  int end = BinAbove(kHighestShownHz, fftSize, sampleRate);
  if (first >= end)
  {
    if (first < half)
      end = first + 1;
    else
      first = end - 1;
  }
  first = std::max(0, std::min(first, half - 1));
  end = std::max(first + 1, std::min(end, half));
  return { first, end };
}

void MapSpectrumToColumns(std::span<const float> values, std::span<const float> positions, int width,
                          std::vector<float>& columns)
{
  const std::size_t count = values.size();
  if (count < 1 || positions.size() != count || width <= 0) return;
  columns.resize(std::size_t(width));
  std::fill(columns.begin(), columns.end(), 0.0f);

  // Each value belongs to the column whose line is nearest: column k is drawn at k, so it takes
  // the positions from k − 0.5 up to k + 0.5, and a tone lies where the axis puts its frequency.
  const auto columnOf = [width](float position) -> int
  {
    const float nearest = std::floor(position + 0.5f);
    return nearest >= 0.0f && nearest < float(width) ? int(nearest) : -1;
  };
  std::size_t sparseEnd = 1;
  while (sparseEnd < count && columnOf(positions[sparseEnd]) != columnOf(positions[sparseEnd - 1])) ++sparseEnd;
  if (sparseEnd == 1) sparseEnd = 0; // a single value is no sparse run

  for (std::size_t i = 0; i < sparseEnd; ++i)
  {
    // Shared between the columns either side of its position, in proportion to how near it lies.
    const float lower = std::floor(positions[i]);
    const float fraction = positions[i] - lower;
    const auto share = [&](float column, float weight)
    {
      if (column >= 0.0f && column < float(width) && weight > 0.0f)
        columns[std::size_t(column)] = std::max(columns[std::size_t(column)], weight * values[i]);
    };
    share(lower, 1.0f - fraction);
    share(lower + 1.0f, fraction);
  }
  for (std::size_t i = sparseEnd; i < count; ++i)
  {
    const int k = columnOf(positions[i]);
    if (k >= 0) columns[std::size_t(k)] = std::max(columns[std::size_t(k)], values[i]);
  }
}

} // namespace kit::ui
