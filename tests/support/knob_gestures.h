// What a user does to the Ombrix editor's knobs, through the editor's own input dispatch: a
// drag of whole steps of a knob's scale in small motions, a wheel notch, a double click; and
// what its captions then say. Between motions the caller's host does its work (runs, idles),
// as a real host interleaves them. Editor thread.
#pragma once

#include "editor/caption_control.h"
#include "editor/knob_control.h"
#include "graphics/draw_context.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace kit::test
{

// The first control of that kind bound to the parameter, or null.
template <class Control>
Control* ControlOfParam(ui::IDrawContext& editor, int paramIndex)
{
  for (int i = 0; i < editor.NControls(); ++i)
    if (auto* control = dynamic_cast<Control*>(editor.GetControl(i)); control && control->ParamIndexOf() == paramIndex)
      return control;
  return nullptr;
}

// The caption's text for a value of Psychoacoustic Power or Target Bits, as the user reads it:
// the whole number (power 0 reads "off"), then the space before the empty unit label.
inline std::string CaptionFor(bool isPower, double value)
{
  if (isPower && value == 0.0) return "off ";
  return std::to_string(static_cast<long>(value)) + " ";
}

// Presses the knob's centre, drags it by steps of a scale of stepCount steps (upwards for
// positive steps) in motions of at most 2 points, running between after each motion, and
// releases it. The knob is 31 points high with gearing 4: a whole sweep is 124 points, and the
// drag goes a quarter step beyond its last step so that rounding cannot fall short.
inline void DragKnob(ui::IDrawContext& editor, const ui::IControl& knob, int steps, int stepCount,
                     const std::function<void()>& between)
{
  const float x = knob.Bounds().MidX();
  const float y = knob.Bounds().MidY();
  const ui::IPointerMods left { true };
  const std::array<ui::IPointerEvent, 1> press { ui::IPointerEvent { x, y, 0.0f, 0.0f, left } };
  editor.OnPointerDown(press);
  between();
  const float travel = 124.0f * (float(std::abs(steps)) + 0.25f) / float(stepCount);
  const float direction = steps > 0 ? -1.0f : 1.0f; // up raises the value
  for (float moved = 0.0f; moved < travel;)
  {
    const float motion = std::min(2.0f, travel - moved);
    moved += motion;
    const std::array<ui::IPointerEvent, 1> drag { ui::IPointerEvent { x, y, 0.0f, direction * motion, left } };
    editor.OnPointerDrag(drag);
    between();
  }
  editor.OnPointerUp(press);
}

// One wheel notch over the knob: up raises the value a step.
inline void WheelKnob(ui::IDrawContext& editor, const ui::IControl& knob, float notches)
{
  (void)editor.OnPointerWheel(knob.Bounds().MidX(), knob.Bounds().MidY(), ui::IPointerMods {}, notches);
}

// A double click on the knob: back to the parameter's default.
inline void DoubleClickKnob(ui::IDrawContext& editor, const ui::IControl& knob)
{
  const ui::IPointerMods left { true };
  const std::array<ui::IPointerEvent, 1> press { ui::IPointerEvent { knob.Bounds().MidX(), knob.Bounds().MidY(), 0.0f,
                                                                     0.0f, left } };
  editor.OnPointerDown(press);
  editor.OnPointerUp(press);
  (void)editor.OnPointerDoubleClick(press[0].x, press[0].y, left);
  editor.OnPointerUp(press);
}

} // namespace kit::test
