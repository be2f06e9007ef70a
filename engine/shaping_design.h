#pragma once
// Design of the error-feedback (noise-shaping) filter: the weighting curve is read as the
// power spectrum of a random process, its autocorrelation gives the Yule-Walker normal
// equations of linear prediction, and their solution c[] makes 1 - sum c[i] z^-(i+1)
// follow the curve. Runs on the main thread when the plug-in activates.

#include "engine/weighting_curve.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kit
{

// One error-feedback filter record; the audio thread reads only tapCount and coefficients.
struct ShapingFilter
{
  std::vector<double> coefficients;
  std::vector<double> targetCurve;
  int32_t tapCount = 0;
};

// The highest "Psychoacoustic Power", which is also the most taps a design of the weighting
// curve above has.
inline constexpr int kMaxPower = 12;
inline constexpr int kMaxShapingTaps = kMaxPower;
inline constexpr int kShapingGridSize = 4096;

// Fixed storage for one design, so that a design never allocates.
struct DesignScratch
{
  std::array<double, kMaxShapingTaps + 1> autocorrelation {};
  std::array<double, kMaxShapingTaps * kMaxShapingTaps> normalMatrix {};
};

// What the designs of every tap count share at one sample rate: the weighting curve's level at
// each point of the grid, and the cosines the autocorrelation of lag k weighs the points with.
// Made once for all thirteen designs of an activation instead of once for each.
struct DesignTables
{
  std::vector<double> curveDb; // kShapingGridSize / 2 points, for the rate last filled
  std::vector<double> cosines; // lag k's row starts at k x kShapingGridSize / 2, k = 0 … 12
};

// Sizes the record to taps coefficients and gridSize / 2 curve points, all 0.0.
// Allocates only when the record has less capacity than that.
void ResizeFilter(ShapingFilter& record, int taps, int gridSize);

// Sizes the tables and works out the cosines, which no rate changes. Allocates.
void PrepareDesignTables(DesignTables& tables);
// The curve's levels for sampleRate. Never allocates.
void FillCurveLevels(DesignTables& tables, double sampleRate, WeightingCurve& curve) noexcept;

// Fills record.targetCurve and solves for record.coefficients, with n = record.tapCount
// (1 to 12). On a matrix that is not positive definite the coefficients stay 0.0.
void ComputeCoefficients(ShapingFilter& record, double sampleRate, WeightingCurve& curve,
                         DesignScratch& scratch) noexcept;
// The same design, bit for bit, from prepared tables with the levels of the rate wanted.
void ComputeCoefficients(ShapingFilter& record, const DesignTables& tables, DesignScratch& scratch) noexcept;

// Inverts the symmetric positive-definite size x size matrix held row by row in cells,
// in place, by Cholesky factorisation. False when cells is not size x size, when a
// pivot is not positive or a diagonal element of the factor is zero.
[[nodiscard]] bool InvertSymmetric(std::span<double> cells, int size) noexcept;

} // namespace kit
