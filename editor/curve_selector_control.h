// The shaping curve's selector: the chosen curve's name in a caption with the list marker
// beside it. A left click steps to the next curve, wrapping after the last, so two curves
// toggle; a click on the marker opens the menu of every curve, and so does the right button,
// as the selector's own popup menu. Owned by the graphics context; editor thread.
#pragma once

#include "editor/caption_control.h"

namespace kit::ui
{

class CurveSelectorControl final : public ICaptionControl
{
public:
  // paramIndex: an enumeration, whose display texts name the curves.
  CurveSelectorControl(const IBounds& bounds, int paramIndex, const ITextStyle& style);

  void OnPointerDown(float x, float y, const IPointerMods& mods) override;
  // The curves by name, the current one checked.
  void BuildContextMenu(IMenu& menu) override;
  // The curve of the item chosen, as one gesture of its own: the right press began none.
  void OnContextChoice(int itemIndex) override;
};

} // namespace kit::ui
