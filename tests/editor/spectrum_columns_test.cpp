// The spectrum graph's columns: the shown bins and the gathering of bins into their nearest
// screen columns, checked against positions and expectations worked out here.
#include "editor/spectrum_columns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kit::ui
{
namespace
{

constexpr int kN = 4096;
constexpr int kScreenColumns = 348; // the layout's graph: 86 … 434
constexpr int kFirst = 10;
constexpr int kEnd = 1858;
constexpr int kShown = kEnd - kFirst;

// Where shown bin i of a 44.1 kHz transform lands on the screen: 100 Hz at 0, 20 kHz at the
// width, frequencies warped as 4096^(−f / 44100) in between, worked out in long double.
long double ScreenPosition(int i)
{
  const auto warp = [](long double hz) { return std::pow(4096.0L, -hz / 44100.0L); };
  const long double hz = static_cast<long double>(kFirst + i) * 44100.0L / kN;
  return (warp(hz) - warp(100.0L)) / (warp(20000.0L) - warp(100.0L)) * kScreenColumns;
}

std::vector<float> ScreenPositions()
{
  std::vector<float> positions(kShown);
  for (int i = 0; i < kShown; ++i) positions[std::size_t(i)] = static_cast<float>(ScreenPosition(i));
  return positions;
}

std::vector<float> MapOnScreen(const std::vector<float>& values)
{
  std::vector<float> columns;
  MapSpectrumToColumns(values, ScreenPositions(), kScreenColumns, columns);
  return columns;
}

TEST(SpectrumColumns, ShownBinsFollowTheRateWithinTheTransform)
{
  struct Case
  {
    double rate;
    DisplayedBins expected;
  };
  // first = 1 − trunc(−100 N / rate), end = 1 − trunc(−20000 N / rate), then the limits.
  const Case cases[] = {
    { 44100.0, { 10, 1858 } },
    { 48000.0, { 9, 1707 } },  // −8.53 and −1706.67
    { 8000.0, { 52, 2048 } },  // end −10240 limited to N / 2
    { 1000.0, { 410, 2048 } }, // −409.6
    { 100.0, { 2047, 2048 } }, // both past N: the last bin alone
    { 1.0e7, { 1, 9 } },       // −0.04 and −8.19
    { 1.0e9, { 1, 2 } },       // both 1: one bin is kept
    { 0.0, { 2047, 2048 } },   // an infinite bin counts as past the end
    { std::numeric_limits<double>::quiet_NaN(), { 1, 2 } },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE("rate " + std::to_string(c.rate));
    const DisplayedBins bins = DisplayedBinRange(kN, c.rate);
    EXPECT_EQ(bins.first, c.expected.first);
    EXPECT_EQ(bins.end, c.expected.end);
  }
}

// Positions this close to half-way between two columns may fall on either side once rounded to
// float32.
bool NearColumnBoundary(long double position)
{
  return std::fabs(position - std::floor(position) - 0.5L) < 1e-4L;
}

TEST(SpectrumColumns, OnTheScreenEachBinFallsIntoItsNearestColumn)
{
  // The first two bins already share column 1: there is no sparse run at 44.1 kHz.
  ASSERT_EQ(std::lround(ScreenPosition(0)), 1);
  ASSERT_EQ(std::lround(ScreenPosition(1)), 1);
  for (int bin = 0; bin < kShown; ++bin)
  {
    SCOPED_TRACE("bin " + std::to_string(bin));
    std::vector<float> values(kShown, 0.0f);
    values[std::size_t(bin)] = 0.375f;
    const std::vector<float> columns = MapOnScreen(values);
    int litCount = 0;
    int lit = -1;
    for (std::size_t k = 0; k < columns.size(); ++k)
    {
      if (columns[k] == 0.0f) continue;
      ++litCount;
      lit = int(k);
      EXPECT_EQ(columns[k], 0.375f) << "the whole value, unspread";
    }
    const long double position = ScreenPosition(bin);
    const auto nearest = long(std::floor(position + 0.5L));
    if (nearest >= kScreenColumns)
    {
      // The last bin lies within half a column of the right edge, where no column's line is.
      EXPECT_EQ(litCount, 0);
      continue;
    }
    EXPECT_EQ(litCount, 1);
    if (NearColumnBoundary(position))
      EXPECT_NEAR(double(lit), double(position), 1.0);
    else
      EXPECT_EQ(lit, nearest);
  }
}

TEST(SpectrumColumns, EachColumnTakesTheLargestOfItsBins)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<float> level(0.0f, 1.0f);
  std::vector<float> values(kShown);
  for (float& value : values) value = level(random);

  std::vector<float> expected(kScreenColumns, 0.0f);
  std::vector<bool> unsure(kScreenColumns, false);
  for (int bin = 0; bin < kShown; ++bin)
  {
    const long double position = ScreenPosition(bin);
    const auto k = std::size_t(std::floor(position + 0.5L));
    if (k >= std::size_t(kScreenColumns)) continue;
    expected[k] = std::max(expected[k], values[std::size_t(bin)]);
    if (!NearColumnBoundary(position)) continue;
    for (std::size_t near = k == 0 ? 0 : k - 1; near <= std::min<std::size_t>(k + 1, kScreenColumns - 1); ++near)
      unsure[near] = true;
  }
  const std::vector<float> columns = MapOnScreen(values);
  ASSERT_EQ(columns.size(), std::size_t(kScreenColumns));
  for (std::size_t k = 0; k < columns.size(); ++k)
  {
    if (unsure[k]) continue;
    SCOPED_TRACE("column " + std::to_string(k));
    EXPECT_EQ(columns[k], expected[k]);
  }
}

TEST(SpectrumColumns, BinsOfTheSparseLowEndAreSharedByTwoColumns)
{
  struct Case
  {
    const char* what;
    std::vector<float> positions; // on 8 columns
    std::vector<float> values;
    std::vector<float> expected;
  };
  const Case cases[] = {
    { "every bin sparse: 0, 1.75, 4.75, 8",
      { 0.0f, 1.75f, 4.75f, 8.0f },
      { 2.0f, 4.0f, 8.0f, 16.0f },
      { 2.0f, 1.0f, 3.0f, 0.0f, 2.0f, 6.0f, 0.0f, 0.0f } },
    { "the run ends where two bins share column 3: 0, 1.5, 3.25, 3.375, 6, 8",
      { 0.0f, 1.5f, 3.25f, 3.375f, 6.0f, 8.0f },
      { 2.0f, 4.0f, 8.0f, 5.0f, 1.0f, 16.0f },
      { 2.0f, 2.0f, 2.0f, 6.0f, 2.0f, 0.0f, 1.0f, 0.0f } },
    { "a sparse bin half a column past the last one keeps half its value there: 0, 3.5, 7.5, 8",
      { 0.0f, 3.5f, 7.5f, 8.0f },
      { 2.0f, 4.0f, 8.0f, 16.0f },
      { 2.0f, 0.0f, 0.0f, 2.0f, 2.0f, 0.0f, 0.0f, 4.0f } },
    { "no extent: every bin in column 0, which takes the largest",
      { 0.0f, 0.0f, 0.0f },
      { 9.0f, 3.0f, 4.0f },
      { 9.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
    { "half a column past the left edge still in column 0, beyond it out; half past the last out",
      { -0.5f, -0.25f, -0.625f, 7.25f, 7.5f },
      { 2.0f, 3.0f, 9.0f, 4.0f, 5.0f },
      { 3.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 4.0f } },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<float> columns;
    MapSpectrumToColumns(c.values, c.positions, 8, columns);
    EXPECT_EQ(columns, c.expected);
  }
}

TEST(SpectrumColumns, NothingToMapLeavesThePreviousColumns)
{
  struct Case
  {
    const char* what;
    std::vector<float> values;
    std::vector<float> positions;
    int width;
  };
  const Case cases[] = {
    { "no values", {}, {}, 8 },
    { "no columns", { 1.0f, 2.0f }, { 0.0f, 8.0f }, 0 },
    { "negative width", { 1.0f, 2.0f }, { 0.0f, 8.0f }, -3 },
    { "positions of another length", { 1.0f, 2.0f }, { 0.0f, 4.0f, 8.0f }, 8 },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<float> columns { 5.0f, 6.0f };
    MapSpectrumToColumns(c.values, c.positions, c.width, columns);
    EXPECT_EQ(columns, (std::vector<float> { 5.0f, 6.0f }));
  }
}

} // namespace
} // namespace kit::ui
