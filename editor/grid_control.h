// The frequency grid over the spectrum screen: its top and bottom edges, five inner lines that
// cut the height into six bands, and vertical marks with their labels (100, 500, 1k, 2k, 3k, 4k,
// 5k, 10k, 20k) where the graphs' frequency axis puts those frequencies, plus an unlabelled one
// at the axis's right end when no label falls there. Frequencies above the axis get no mark. The
// labels sit in a 14-point strip above the screen, so the control draws (and repaints) beyond
// the grid: its bounds take in that strip while its hit area stays the grid itself. The graphs
// repaint the grid over themselves on every frame: its lines are composed once per scale on a
// pixel canvas and blitted from there. Owned by the graphics context; editor thread.
#pragma once

#include "graphics/colour.h"
#include "graphics/control.h"
#include "graphics/pixel_canvas.h"

#include <array>
#include <span>
#include <string_view>

namespace kit::ui
{

class GridControl : public IControl
{
public:
  // How far the labels reach out of the grid: 15 points either side of a mark, 16 above.
  static constexpr float kLabelHalfWidth = 15.0f;
  static constexpr float kLabelStripHeight = 16.0f;

  // bounds: the grid; the control's bounds grow by the label strip, its hit area does not.
  GridControl(const IBounds& bounds, int paramIndex = -1, IActionFn actionFn = {});

  void Paint(IDrawContext& drawing) override;

  void SetLineColour(const IRgba& colour);
  // The rate the graphs' samples come at: it decides the axis and so the marks (44.1 kHz until
  // told). A rate that is not a positive number is ignored.
  void SetSampleRate(double rate);
  // The grid's own rectangle: where the lines are drawn and the control is hit.
  [[nodiscard]] const IBounds& GridArea() const noexcept { return HitBounds(); }

  struct Mark
  {
    float x = 0.0f; // logical units
    std::string_view label;
  };
  // The vertical marks, left to right.
  [[nodiscard]] std::span<const Mark> Marks() const noexcept { return std::span<const Mark>(marks).first(markCount); }

private:
  void PlaceMarks();
  // The lines, one unit wide with flat ends, in the order they are drawn.
  void ComposeLines(float pixelsPerUnit);

  IRgba lineColour;
  PixelCanvas lines;
  bool linesStale = true; // the colour or the marks changed since the lines were composed
  double sampleRate = 44100.0;
  std::array<Mark, 10> marks {};
  std::size_t markCount = 0;
};

} // namespace kit::ui
