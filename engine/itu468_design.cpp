#include "engine/itu468_design.h"

#include "engine/itu468_weighting.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit
{

namespace
{

// The weighted autocorrelation is a mean over kGridPoints frequencies at the middles of equal
// parts of 0 … pi, w_j = (2j + 1) pi / (2 kGridPoints); cos(k w_j) is then the table's entry
// k (2j + 1), taken modulo a whole turn of kCosineTurn entries.
constexpr int kGridPoints = 2048;
constexpr int kCosineTurn = 4 * kGridPoints;
// The peak density is looked for at w_i = i pi / kPeakParts, i = 0 … kPeakParts, the ends
// included: table entry k i kPeakStride.
constexpr int kPeakParts = 512;
constexpr int kPeakStride = kCosineTurn / (2 * kPeakParts);
constexpr std::size_t kPeakPoints = kPeakParts + 1;
constexpr std::size_t kPointsAtOnce = 8;
// The design keeps this far below the ceilings: a measurement of the noise, a spectrum estimated
// from a finite stretch of it, reads the total a few hundredths of a dB either way and the
// largest of its smoothed densities some tenths high; and the density between two points of the
// peak grid can lie a little above both.
constexpr double kTotalMarginDb = 0.1;
constexpr double kPeakMarginDb = 0.6;

// log10 of the multiplier on the total noise, relative to the weighted noise's own power: at
// the top the design whitens the error (a white density 0.59 dB below plain TPDF, within
// every power's ceilings); at the bottom it shapes for the weighting alone.
constexpr double kHighestLog = 8.0;
constexpr double kLowestLog = -16.0;
constexpr int kBisectionSteps = 24;

constexpr double kPlainTpdf = 0.25; // plain TPDF's noise density, steps^2 at every frequency
constexpr std::size_t kLags = kItu468Taps + 1;

// The prediction-error filter a[0 … 16] (a[0] = 1) of the autocorrelation r, by
// Levinson-Durbin; false when a reflection coefficient is not inside (-1, 1), which is what
// keeps every zero of the filter inside the unit circle.
bool Levinson(const std::array<double, kLags>& r, std::array<double, kLags>& a) noexcept
{
  a.fill(0.0);
  a[0] = 1.0;
  double error = r[0];
  if (!(error > 0.0)) return false;
  for (std::size_t m = 1; m < kLags; ++m)
  {
    double sum = r[m];
    for (std::size_t j = 1; j < m; ++j) sum += a[j] * r[m - j];
    const double reflection = -sum / error;
    if (!(std::fabs(reflection) < 1.0)) return false;
    for (std::size_t j = 1, k = m - 1; j <= k; ++j, --k)
    {
      const double low = a[j];
      const double high = a[k];
      a[j] = low + reflection * high;
      if (j != k) a[k] = high + reflection * low;
    }
    a[m] = reflection;
    error *= 1.0 - reflection * reflection;
  }
  return error > 0.0;
}

} // namespace

Itu468Ceilings Itu468CeilingsOf(int power) noexcept
{
  return { 10.0 * power / 12.0, 15.0 * power / 12.0 };
}

double LoopErrorSpectrum(double radians) noexcept
{
  return (3.0 - 2.0 * std::cos(radians)) / 12.0;
}

Itu468Design::Itu468Design()
    : cosines(std::size_t(kCosineTurn))
    , peakCosines((kLags - 1) * kPeakPoints)
    , peakSpectrum(kPeakPoints)
{
  for (int m = 0; m < kCosineTurn; ++m)
    cosines[std::size_t(m)] = std::cos(2.0 * std::numbers::pi * m / kCosineTurn);
  for (std::size_t k = 1; k < kLags; ++k)
    for (int i = 0; i <= kPeakParts; ++i)
      peakCosines[(k - 1) * kPeakPoints + std::size_t(i)] = cosines[std::size_t(int(k) * i * kPeakStride % kCosineTurn)];
  for (int i = 0; i <= kPeakParts; ++i)
    peakSpectrum[std::size_t(i)] = LoopErrorSpectrum(std::numbers::pi * i / kPeakParts);
}

bool Itu468Design::KeepsCeilings(const Lags& a, double totalLimit, double peakLimit) const noexcept
{
  // The filter's own autocorrelation: |H(w)|^2 = rho[0] + 2 sum rho[k] cos(k w).
  std::array<double, kLags> rho {};
  for (std::size_t k = 0; k < kLags; ++k)
    for (std::size_t i = 0; i + k < kLags; ++i) rho[k] += a[i] * a[i + k];
  // The error's spectrum has lags 3/12 and -1/12 only: the total noise is exact.
  const double total = (3.0 * rho[0] - 2.0 * rho[1]) / 12.0;
  if (!(total <= totalLimit * kPlainTpdf)) return false;
  // Eight points at a time, lag by lag: each point's sum still runs over the lags in order, but
  // the eight sums are independent and proceed side by side in registers.
  std::array<double, kLags> twice {};
  for (std::size_t k = 1; k < kLags; ++k) twice[k] = 2.0 * rho[k];
  const double limit = peakLimit * kPlainTpdf;
  bool keeps = true;
  for (std::size_t first = 0; first < kPeakPoints; first += kPointsAtOnce)
  {
    const std::size_t count = std::min(kPointsAtOnce, kPeakPoints - first);
    std::array<double, kPointsAtOnce> response;
    response.fill(rho[0]);
    for (std::size_t k = 1; k < kLags; ++k)
    {
      const double* lag = peakCosines.data() + (k - 1) * kPeakPoints + first;
      for (std::size_t i = 0; i < kPointsAtOnce; ++i)
        if (i < count) response[i] += twice[k] * lag[i];
    }
    for (std::size_t i = 0; i < count; ++i) keeps = keeps && peakSpectrum[first + i] * response[i] <= limit;
  }
  return keeps;
}

void Itu468Design::Design(double sampleRate, std::span<ShapingFilter> filters) noexcept
{
  const auto switchOff = [&](ShapingFilter& filter)
  {
    filter.coefficients.assign(std::size_t(kItu468Taps), 0.0);
    filter.tapCount = 0;
  };
  const std::size_t last = std::min(filters.size(), std::size_t(kMaxPower + 1));

  // The weighted error's autocorrelation, as a mean over the grid, in units of its own lag 0.
  std::array<double, kLags> weighted {};
  const bool designable = sampleRate > 0.0 && std::isfinite(sampleRate);
  for (int j = 0; designable && j < kGridPoints; ++j)
  {
    const int odd = 2 * j + 1;
    const double hz = odd * sampleRate / kCosineTurn;
    const double weight = Itu468PowerWeight(hz);
    if (weight == 0.0) continue;
    const double value = weight * LoopErrorSpectrum(std::numbers::pi * odd / (2 * kGridPoints));
    for (std::size_t k = 0; k < kLags; ++k) weighted[k] += value * cosines[std::size_t(int(k) * odd % kCosineTurn)];
  }
  if (!(weighted[0] > 0.0))
  {
    for (std::size_t power = 1; power < last; ++power) switchOff(filters[power]);
    return;
  }
  for (std::size_t k = 1; k < kLags; ++k) weighted[k] /= weighted[0];
  weighted[0] = 1.0;

  std::array<double, kLags> r {};
  std::array<double, kLags> a {};
  std::array<double, kLags> best {};
  const auto keeps = [&](double logLambda, double totalLimit, double peakLimit)
  {
    const double lambda = std::pow(10.0, logLambda);
    r = weighted;
    r[0] += lambda * 3.0 / 12.0;
    r[1] -= lambda / 12.0;
    return Levinson(r, a) && KeepsCeilings(a, totalLimit, peakLimit);
  };

  // A higher power's ceilings admit every multiplier a lower one's do: its search starts at
  // the multiplier the power below settled on.
  double high = kHighestLog;
  for (std::size_t power = 1; power < last; ++power)
  {
    const Itu468Ceilings ceilings = Itu468CeilingsOf(int(power));
    const double totalLimit = std::pow(10.0, (ceilings.totalDb - kTotalMarginDb) / 10.0);
    const double peakLimit = std::pow(10.0, (ceilings.peakDb - kPeakMarginDb) / 10.0);
    if (!keeps(high, totalLimit, peakLimit))
    {
      high = kHighestLog;
      if (!keeps(high, totalLimit, peakLimit))
      {
        switchOff(filters[power]);
        continue;
      }
    }
    best = a;
    double low = kLowestLog;
    for (int step = 0; step < kBisectionSteps; ++step)
    {
      const double middle = 0.5 * (low + high);
      if (keeps(middle, totalLimit, peakLimit))
      {
        high = middle;
        best = a;
      }
      else
      {
        low = middle;
      }
    }
    ShapingFilter& filter = filters[power];
    filter.coefficients.assign(std::size_t(kItu468Taps), 0.0);
    for (std::size_t i = 0; i < std::size_t(kItu468Taps); ++i) filter.coefficients[i] = -best[i + 1];
    filter.tapCount = kItu468Taps;
  }
}

} // namespace kit
