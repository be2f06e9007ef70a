/*
 * Runs the editor window's lifecycle around one owned drawing context: opening builds it through
 * the plug-in's factory and reapplies the size remembered at the last close, and the close
 * sequence records size and zoom, closes the window and deletes the context. While no context
 * exists, the size serializers read and write the saved fields instead, so a size restored from
 * project state before the editor opens is applied at the next opening. Values, packets, MIDI and
 * keys reach controls only through the live context.
 */
#include "delegate/draw_editor_delegate.h"

#include "framework/state_chunk.h"
#include "graphics/control.h"
#include "graphics/draw_context.h"

#include <cstdint>
#include <cstring>

namespace kit
{

IDrawEditorDelegate::IDrawEditorDelegate(int paramCount)
    : IEditorDelegate(paramCount)
{
}

// The context is deleted before the two callbacks are cleared, and OnEditorClosed is not called
// here.
IDrawEditorDelegate::~IDrawEditorDelegate()
{
  DeleteEditorGraphics();
  layoutFunction = nullptr;
  graphicsFactory = nullptr;
}

void* IDrawEditorDelegate::OpenEditorWindow(void* parent)
{
  // Closing whatever context is left makes every opening start with the close sequence, which also
  // stores that context's size in the saved fields read just below.
  CloseSequence();
  if (!graphics)
  {
    graphics = CreateEditorGraphics();
    // Zero saved fields mean no size was ever recorded, so the context keeps the size its factory
    // gave it; on a first opening savedWidth is 0 and ApplySize is skipped.
    if (graphics && savedWidth != 0 && savedHeight != 0 && savedDrawScale != 0.0f)
      graphics->ApplySize(savedWidth, savedHeight, savedDrawScale, true);
  }
  if (!graphics) return nullptr;
  void* window = graphics->OpenWindow(parent);
  // A context whose window cannot open is not an editor: the next opening starts afresh.
  if (!window) graphics.reset();
  return window;
}

void IDrawEditorDelegate::CloseEditorWindow()
{
  CloseSequence();
}

void IDrawEditorDelegate::OnHostWindowResize(int widthPixels, int heightPixels)
{
  if (!graphics) return;
  const float windowScale = graphics->ScreenScale();
  // Pixels divided by the screen scale give logical units: 1600 by 1200 pixels at screen scale 2
  // become 800 by 600 at draw scale 1.
  graphics->ApplySize(int(float(widthPixels) / windowScale), int(float(heightPixels) / windowScale), 1.0f, false);
}

bool IDrawEditorDelegate::ForwardKeyDown(const ui::IKeyEvent& key)
{
  return ForwardKey(key, true);
}

bool IDrawEditorDelegate::ForwardKeyUp(const ui::IKeyEvent& key)
{
  return ForwardKey(key, false);
}

void IDrawEditorDelegate::SendValueToControl(int controlTag, double normalized)
{
  if (!graphics) return;
  // A tag that matches no control is ignored.
  if (ui::IControl* control = graphics->ControlWithTag(controlTag)) control->ApplyHostValue(normalized, 0);
}

void IDrawEditorDelegate::SendPacketToControl(int controlTag, int messageTag, int size, const void* data)
{
  if (!graphics) return;
  if (ui::IControl* control = graphics->ControlWithTag(controlTag)) control->ReceivePacket(messageTag, size, data);
}

void IDrawEditorDelegate::SendMidiToEditor(const MidiMessage& message)
{
  if (graphics)
    graphics->ForEachControl(
        [&message](ui::IControl& control)
        {
          if (control.WantsMidi()) control.ReceiveMidi(message);
        });
  OnMidiForEditor(message);
}

void IDrawEditorDelegate::SendParamValueToEditor(int index, double value, bool normalized)
{
  const IParam* param = GetParam(index);
  if (!param) return;
  if (graphics)
  {
    // Controls take normalized values, so a real value is converted with clamping before it is
    // handed on.
    const double unit = normalized ? value : param->UnitFromRealClamped(value);
    graphics->ForEachControl(
        [index, unit](ui::IControl& control)
        {
          // A control may bind several parameters, one per slot; every slot bound to this index
          // gets the value.
          for (int slot = 0; slot < control.NumValues(); ++slot)
            if (control.ParamIndexOf(slot) == index) control.ApplyHostValue(unit, slot);
        });
  }
  // Runs even with no context, so the plug-in's own reaction does not depend on an open editor.
  OnParamChangeEditor(index, ChangeSource::kEditorDelegate);
}

bool IDrawEditorDelegate::SerializeEditorSize(StateChunk& chunk) const
{
  // The record is three 4-byte fields, width, height and scale, taken from the live context or
  // from the saved fields; true only when the chunk actually grew.
  const int before = chunk.Size();
  const std::int32_t width = graphics ? graphics->Width() : savedWidth;
  const std::int32_t height = graphics ? graphics->Height() : savedHeight;
  const float scale = graphics ? graphics->DrawScale() : savedDrawScale;
  const bool appended = chunk.Append(&width, 4) && chunk.Append(&height, 4) && chunk.Append(&scale, 4);
  return appended && chunk.Size() > before;
}

int IDrawEditorDelegate::UnserializeEditorSize(const StateChunk& chunk, int position)
{
  std::int32_t width = 0;
  std::int32_t height = 0;
  float scale = 0.0f;
  // Each Read returns the position after its field, or a negative value once the chunk is too
  // short; that negative value stops the later reads and is returned to the caller.
  int next = chunk.Read(&width, 4, position);
  if (next >= 0) next = chunk.Read(&height, 4, next);
  if (next >= 0) next = chunk.Read(&scale, 4, next);
  if (!graphics)
  {
    savedWidth = width;
    savedHeight = height;
    savedDrawScale = scale;
  }
  else if (width != 0 && height != 0 && scale != 0.0f)
    graphics->ApplySize(width, height, scale, true);
  return next;
}

void IDrawEditorDelegate::SetEditorScreenScale(float scale)
{
  if (graphics) graphics->ApplyScreenScale(scale);
}

std::unique_ptr<ui::IDrawContext> IDrawEditorDelegate::CreateEditorGraphics()
{
  return graphicsFactory ? graphicsFactory() : nullptr;
}

void IDrawEditorDelegate::LayoutEditor(ui::IDrawContext& drawContext)
{
  if (layoutFunction) layoutFunction(drawContext);
}

void IDrawEditorDelegate::DeleteEditorGraphics() noexcept
{
  graphics.reset();
}

bool IDrawEditorDelegate::ForwardKey(const ui::IKeyEvent& key, bool down)
{
  if (!graphics) return false;
  // Keys go to the control under the pointer; where it cannot be read, where it was last seen.
  float x = graphics->LastPointerX();
  float y = graphics->LastPointerY();
  (void)graphics->GetPointerPosition(x, y);
  return down ? graphics->OnKeyDown(x, y, key) : graphics->OnKeyUp(x, y, key);
}

void IDrawEditorDelegate::CloseSequence()
{
  // OnEditorClosed or CloseWindow may call back into CloseEditorWindow; the flag turns that nested
  // call into a no-op.
  if (closing) return;
  closing = true;
  OnEditorClosed();
  if (graphics)
  {
    // Recorded before the window closes, so the next opening and SerializeEditorSize see the size
    // the editor last had.
    savedWidth = graphics->Width();
    savedHeight = graphics->Height();
    savedDrawScale = graphics->DrawScale();
    graphics->CloseWindow();
    graphics.reset();
  }
  closing = false;
}

} // namespace kit
