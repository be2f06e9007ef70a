// The whole pixels around a position: its floor and ceiling as integers. The rasterisers of
// composed pictures ask for them for every row and cell; std::floor and std::ceil cost a library
// call or a long sequence on the baseline x86-64 instruction set. Same results as
// int(std::floor(v)) and int(std::ceil(v)) for every v inside the int range.
#pragma once

namespace kit::ui
{

[[nodiscard]] inline int FloorToInt(float v) noexcept
{
  const int truncated = int(v);
  return float(truncated) > v ? truncated - 1 : truncated;
}

[[nodiscard]] inline int CeilToInt(float v) noexcept
{
  const int truncated = int(v);
  return float(truncated) < v ? truncated + 1 : truncated;
}

} // namespace kit::ui
