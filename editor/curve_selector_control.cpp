/*
 * Implements the curve selector. A left click away from the marker steps the enumeration, wrapping
 * from Max to Min. Any other press goes to the caption's handler. The context menu lists every
 * display text, and a choice is sent to the host between a gesture begin and end.
 */
#include "editor/curve_selector_control.h"

#include "framework/editor_delegate.h"
#include "framework/param.h"
#include "graphics/menu.h"

namespace kit::ui
{

CurveSelectorControl::CurveSelectorControl(const IBounds& controlBounds, int paramIndex, const ITextStyle& style)
    : ICaptionControl(controlBounds, paramIndex, style, IRgba(0, 0, 0, 0), false)
{
  // The name sits in a dark slot: the marker takes the text's colour to be seen there.
  markerColour = style.colour;
}

void CurveSelectorControl::OnPointerDown(float x, float y, const IPointerMods& mods)
{
  const IParam* param = ParamOfSlot(0);
  // The marker's cell, the text's height wide, at the caption's full height.
  const bool onMarker = markerBounds.W() > 0.0f && x >= markerBounds.left - 0.25f * textStyle.size;
  // The caption's handler deals with right clicks, presses on the marker, and a missing parameter.
  if (!param || !mods.L || onMarker)
  {
    ICaptionControl::OnPointerDown(x, y, mods);
    return;
  }
  // With curves 0, 1 and 2 at value 2, next is 3, which is above Max, so the selector wraps to Min
  // 0.
  const double next = param->Value() + 1.0;
  SetValue(param->ToNormalized(next > param->Max() ? param->Min() : next), 0);
  MarkDirty(true, 0);
}

void CurveSelectorControl::BuildContextMenu(IMenu& menu)
{
  const IParam* param = ParamOfSlot(0);
  if (!param) return;
  menu.SetRootTitle(param->Name());
  for (int i = 0; i < param->DisplayTextCount(); ++i)
  {
    const IParam::DisplayText& curve = *param->DisplayTextAt(i);
    // Only an item whose value equals the current one exactly is checked.
    menu.AddItem(curve.text.View(), curve.value == param->Value() ? IMenuItem::kChecked : 0);
  }
}

void CurveSelectorControl::OnContextChoice(int itemIndex)
{
  const IParam* param = ParamOfSlot(0);
  // An index past the display texts yields no curve, and nothing changes.
  const IParam::DisplayText* curve = param ? param->DisplayTextAt(itemIndex) : nullptr;
  if (!curve || !delegate) return;
  const int paramIndex = ParamIndexOf(0);
  // The begin and end bracket the single value so the host records one change.
  delegate->BeginParamGestureFromEditor(paramIndex);
  SetValueFromUser(param->ToNormalized(curve->value), 0);
  delegate->EndParamGestureFromEditor(paramIndex);
}

} // namespace kit::ui
