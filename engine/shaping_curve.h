#pragma once
// The curves the error-feedback filters are designed from, as "Shaping Curve" names them.
// Any thread.

namespace kit
{

// The parameter's values, typed.
enum class ShapingCurve
{
  kClassic = 0, // the product's own threshold curve, designed by the normal equations
  kItu468 = 1,  // the least noise weighted by ITU-R BS.468-4, under ceilings (itu468_design.h)
};

// The curve of a "Shaping Curve" value, truncated to a whole number inside the range; a value
// that is not a number reads as Classic.
[[nodiscard]] inline ShapingCurve CurveOfValue(double value) noexcept
{
  return value >= 1.0 ? ShapingCurve::kItu468 : ShapingCurve::kClassic;
}

} // namespace kit
