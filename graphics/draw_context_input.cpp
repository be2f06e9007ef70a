// Pointer and key input: which control an event reaches, pointer capture by touch, hover, and
// the parameter gestures that a press begins and its release ends.
#include "graphics/draw_context.h"

#include "framework/editor_delegate.h"
#include "graphics/control.h"

#include <algorithm>
#include <array>

namespace kit::ui
{

// Controls are searched from the highest index down, and the first whose HitTest accepts the point
// wins. A disabled control takes part only if it asks for this kind of event.
IControl* IDrawContext::FindPointerTarget(float x, float y, bool capture, bool hover, std::int64_t touchId)
{
  // A touch that already holds a capture keeps reaching its control wherever the point moves.
  if (const auto held = capturedControls.find(touchId); held != capturedControls.end()) return held->second;
  IControl* target = nullptr;
  int targetIndex = -1;
  // With hover disabled, a hover query finds nothing, so hoverIndex becomes -1.
  if (!hover || hoverEnabled)
  {
    // Hover never reaches the background at index 0.
    const int lowest = hover ? 1 : 0;
    for (int i = NControls() - 1; i >= lowest; --i)
    {
      IControl* control = controls[std::size_t(i)].get();
      if (control->IsHidden() || control->IgnoresPointer()) continue;
      if (control->IsDisabled() && !(hover ? control->PointerOverWhenDisabled() : control->PointerWhenDisabled()))
        continue;
      if (control->HitTest(x, y))
      {
        target = control;
        targetIndex = i;
        break;
      }
    }
  }
  if (capture && target)
  {
    // With multi-touch on, a control that does not accept touch can be held by one touch only. A
    // second touch landing on it gets null and captures nothing; the same touch would already have
    // returned above.
    if (multiTouchEnabled && !target->AcceptsTouch())
    {
      const bool heldElsewhere = std::any_of(capturedControls.begin(), capturedControls.end(),
                                             [target](const auto& entry) { return entry.second == target; });
      if (heldElsewhere) return nullptr;
    }
    capturedControls[touchId] = target;
  }
  // Only hover queries move hoverIndex.
  if (hover) hoverIndex = target ? targetIndex : -1;
  return target;
}

void IDrawContext::ReleasePointerCapture()
{
  // Letting go other than by the release still ends what the press began.
  while (!gestureControls.empty()) EndGestureOfTouch(gestureControls.begin()->first);
  // EndGestureOfTouch erases its own entry, so the loop above ends after every touch's gestures
  // are closed.
  capturedControls.clear();
  if (cursorHidden) HideCursor(false, false);
}

bool IDrawContext::ControlIsCaptured(const IControl& control) const
{
  return std::any_of(capturedControls.begin(), capturedControls.end(),
                     [&control](const auto& entry) { return entry.second == &control; });
}

void IDrawContext::OnPointerDown(std::span<const IPointerEvent> events)
{
  // The press position is kept only for a single pointer; the resize drag measures its zoom
  // against it.
  if (events.size() == 1)
  {
    pointerDownX = events.front().x;
    pointerDownY = events.front().y;
  }
  for (const IPointerEvent& event : events)
  {
    IControl* target = FindPointerTarget(event.x, event.y, true, false, event.mods.touchId);
    if (!target) continue;
    const int valueIndex = target->ValueIndexAt(event.x, event.y);
    // A position that lies on no value slot falls back to slot 0.
    const int paramIndex = target->ParamIndexOf(valueIndex < 0 ? 0 : valueIndex);
    if (event.mods.R && paramIndex >= 0)
    {
      // A right press on a parameter's control drops all captures and gestures, opens the menu and
      // ignores the remaining events.
      ReleasePointerCapture();
      OpenContextMenuForParam(target, paramIndex, event.x, event.y);
      return;
    }
    // A second press of the same touch (another button) keeps the gesture already begun.
    if (gestureControls.find(event.mods.touchId) == gestureControls.end())
    {
      // Gestures begin before the control hears the press, so any change it makes on the press
      // falls inside them.
      BeginParamGestures(*target);
      gestureControls[event.mods.touchId] = target;
    }
    target->OnPointerDown(event.x, event.y, event.mods);
  }
}

// Each captured touch hears its release, then its gestures end and its capture goes; events from
// touches without a capture are skipped.
void IDrawContext::OnPointerUp(std::span<const IPointerEvent> events)
{
  if (!capturedControls.empty())
  {
    for (const IPointerEvent& event : events)
    {
      const auto held = capturedControls.find(event.mods.touchId);
      if (held == capturedControls.end()) continue;
      IControl* control = held->second;
      control->OnPointerUp(event.x, event.y, event.mods);
      EndGestureOfTouch(event.mods.touchId);
      capturedControls.erase(event.mods.touchId);
    }
  }
  if (resizeGestureActive)
  {
    FinishResizeGesture();
    resizeDragShift = false;
  }
  // A positive pendingScale is applied as a whole resize gesture on release; 0 means none is
  // pending.
  if (pendingScale > 0.0f)
  {
    const float scale = pendingScale;
    pendingScale = 0.0f;
    resizeGestureActive = true;
    resizeDragShift = false;
    ApplySize(width, height, scale, true);
    FinishResizeGesture();
  }
  // After a single mouse release (touch 0), hover is refreshed for whatever now lies under the
  // pointer.
  if (events.size() == 1 && events.front().mods.touchId == 0)
    (void)OnPointerHover(events.front().x, events.front().y, events.front().mods);
}

void IDrawContext::OnPointerDrag(std::span<const IPointerEvent> events)
{
  if (resizeGestureActive && events.size() == 1)
  {
    const IPointerEvent& event = events.front();
    resizeDragShift = event.mods.S;
    // The zoom follows the smaller of the two ratios of position to press position: with drawScale
    // 1, a press at (200, 100) and a drag to (300, 120) give min(1.2, 1.5) = 1.2.
    const float zoom = std::min(drawScale * event.y / pointerDownY, drawScale * event.x / pointerDownX);
    ApplySize(width, height, zoom, true);
    return;
  }
  // Drags are ignored while a text field is open.
  if (capturedControls.empty() || textFieldControl) return;
  for (const IPointerEvent& event : events)
  {
    const auto held = capturedControls.find(event.mods.touchId);
    if (held == capturedControls.end()) continue;
    // Moves with no distance are not passed on.
    if (event.dX == 0.0f && event.dY == 0.0f) continue;
    held->second->OnPointerDrag(event.x, event.y, event.dX, event.dY, event.mods);
  }
}

bool IDrawContext::OnPointerDoubleClick(float x, float y, const IPointerMods& mods)
{
  IControl* target = FindPointerTarget(x, y, true, false, mods.touchId);
  if (!target) return false;
  if (target->DoubleClickAsSingle())
  {
    const std::array<IPointerEvent, 1> press { IPointerEvent { x, y, 0.0f, 0.0f, mods } };
    OnPointerDown(press);
  }
  else
  {
    target->OnPointerDoubleClick(x, y, mods);
    // This also ends any gestures the touch began.
    ReleasePointerCapture();
  }
  return true;
}

bool IDrawContext::OnPointerWheel(float x, float y, const IPointerMods& mods, float delta)
{
  // The wheel never captures, so it always goes to the control under the point.
  IControl* target = FindPointerTarget(x, y, false, false, mods.touchId);
  if (!target) return false;
  target->OnPointerWheel(x, y, mods, delta);
  return true;
}

// When the hovered control changes, the previous one hears a leave. Returns whether anything is
// hovered.
bool IDrawContext::OnPointerHover(float x, float y, const IPointerMods& mods)
{
  IControl* target = FindPointerTarget(x, y, false, true, mods.touchId);
  if (target != hoverControl)
  {
    if (hoverControl) hoverControl->OnPointerLeave();
    hoverControl = target;
  }
  if (target) target->OnPointerHover(x, y, mods);
  return target != nullptr;
}

void IDrawContext::OnPointerLeave()
{
  // The cursor kind in use before the arrow is remembered in savedCursor.
  const int kindBefore = SetCursor(int(ECursor::kArrow));
  savedCursor = kindBefore;
  // Every control hears the leave, not only the hovered one.
  for (const auto& control : controls) control->OnPointerLeave();
  hoverControl = nullptr;
  hoverIndex = -1;
}

bool IDrawContext::OnKeyDown(float x, float y, const IKeyEvent& key)
{
  IControl* target = FindPointerTarget(x, y, false, false);
  // Control 0, the background, never takes keys.
  if (!target || target == GetControl(0)) return false;
  return target->OnKeyDown(x, y, key);
}

bool IDrawContext::OnKeyUp(float x, float y, const IKeyEvent& key)
{
  IControl* target = FindPointerTarget(x, y, false, false);
  if (!target || target == GetControl(0)) return false;
  return target->OnKeyUp(x, y, key);
}

void IDrawContext::FinishResizeGesture()
{
  resizeGestureActive = false;
  // Every control is told of the new scale and then repainted.
  for (const auto& control : controls) control->OnScaleChanged();
  MarkAllControlsDirty();
}

void IDrawContext::BeginParamGestures(const IControl& control)
{
  for (int slot = 0; slot < control.NumValues(); ++slot)
  {
    const int paramIndex = control.ParamIndexOf(slot);
    // Slots bound to no parameter that the delegate knows are skipped.
    if (delegate.GetParam(paramIndex)) delegate.BeginParamGestureFromEditor(paramIndex);
  }
}

void IDrawContext::EndParamGestures(const IControl& control)
{
  for (int slot = 0; slot < control.NumValues(); ++slot)
  {
    const int paramIndex = control.ParamIndexOf(slot);
    if (delegate.GetParam(paramIndex)) delegate.EndParamGestureFromEditor(paramIndex);
  }
}

void IDrawContext::EndGestureOfTouch(std::int64_t touchId)
{
  const auto begun = gestureControls.find(touchId);
  if (begun == gestureControls.end()) return;
  const IControl* control = begun->second;
  // The entry is erased before the gestures end, so a loop that always takes the first entry moves
  // on.
  gestureControls.erase(begun);
  EndParamGestures(*control);
}

} // namespace kit::ui
