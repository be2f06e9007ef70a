// The spectrum graph's columns: which bins of the transform it shows, and how their values are
// gathered into one value per screen column. Plain functions, used by the graph on the editor
// thread.
#pragma once

#include <span>
#include <vector>

namespace kit::ui
{

// The shown bins [first, end) of an fftSize-point transform: about 100 Hz to 20 kHz.
struct DisplayedBins
{
  int first = 0;
  int end = 1;
};

// Always at least one bin inside 0 … fftSize / 2 − 1, whatever the sample rate.
[[nodiscard]] DisplayedBins DisplayedBinRange(int fftSize, double sampleRate) noexcept;

// Gathers values (the shown bins, lowest first) into width columns: value i lies at positions[i]
// (in columns, from the left edge), and each column takes the largest value whose position is
// nearer to it than to any other column. While neighbouring values still land in different
// columns (the sparse low end), each of those values is shared between the two columns either
// side of its position, in proportion to its nearness. Values that belong to no column (past
// half a column beyond either edge) are left out. Without values, with positions of another
// length or with no columns, the columns are left as they are; otherwise they become width long.
void MapSpectrumToColumns(std::span<const float> values, std::span<const float> positions, int width,
                          std::vector<float>& columns);

} // namespace kit::ui
