// A picture a control composes pixel by pixel instead of drawing it through the context, and
// blits in one piece (IDrawContext::BlitPixels). The control owns the pixels; the backend reads
// them in place while it blits. Editor thread.
#pragma once

#include <cstdint>
#include <span>

namespace kit::ui
{

struct IPixelPicture
{
  std::span<const std::uint32_t> pixels; // premultiplied 0xAARRGGBB, rows top to bottom
  int width = 0;                         // pixels to a row
  int height = 0;
  float left = 0.0f; // logical units of the top-left corner
  float top = 0.0f;
  // Drawn pixel for pixel where this is the total scale and the corner falls on a pixel.
  float pixelsPerUnit = 1.0f;
};

} // namespace kit::ui
