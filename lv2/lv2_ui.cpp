// The editor as the instance's LV2 UI: opened in the host's parent window, driven by the
// host's idle calls, writing the control ports as the user changes them. UI thread, which is
// the host's main thread.
#include "lv2/lv2_binding.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace kit
{

unsigned long ILv2Binding::OpenUi(void* parent, const Lv2UiHost& host)
{
  // A second UI of the same instance takes the editor over.
  CloseUi();
  if (!HasEditor() || !parent) return 0;
  // What piled up while no editor was open is stale: taken up here, the packets go nowhere.
  OnHostTimer();
  uiHost = host;
  void* window = OpenEditorWindow(parent);
  if (!window)
  {
    uiHost = {};
    return 0;
  }
  editorOpen = true;
  // The host sizes its part of the window by what the editor asks for.
  if (uiHost.resize && uiHost.resize->ui_resize)
    (void)uiHost.resize->ui_resize(uiHost.resize->handle, editorWidth, editorHeight);
  return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(window));
}

void ILv2Binding::CloseUi()
{
  if (editorOpen || EditorGraphics()) CloseEditorWindow();
  editorOpen = false;
  editorWindowLost = false;
  uiHost = {};
}

int ILv2Binding::UiIdle()
{
  if (editorWindowLost)
  {
    editorWindowLost = false;
    CloseEditorWindow();
    editorOpen = false;
  }
  if (!editorOpen) return 1;
  OnHostTimer();
  // Held for the run: the tick may stop itself.
  if (const std::shared_ptr<const std::function<void()>> tick = displayTick) (*tick)();
  return 0;
}

void ILv2Binding::UiPortEvent(std::uint32_t port, float value)
{
  IParam* param = port < std::uint32_t(NParams()) ? GetParam(int(port)) : nullptr;
  if (!param || std::isnan(value)) return;
  // Every value the host shows reaches the controls, the plug-in's own included: the instance
  // the editor sits on is not always the one the host runs (nor running yet), so its
  // parameter is no measure of what the editor shows. A value the controls hold already
  // changes nothing.
  SendParamValueToEditor(int(port), param->Conform(double(value)), false);
}

bool ILv2Binding::StartDisplayTick(std::uint32_t, std::function<void()> tick)
{
  // The host's idle calls set the pace.
  displayTick = tick ? std::make_shared<const std::function<void()>>(std::move(tick)) : nullptr;
  return displayTick != nullptr;
}

void ILv2Binding::StopDisplayTick()
{
  displayTick.reset();
}

void ILv2Binding::LogEditorProblem(std::string_view text)
{
  Log(text);
}

void ILv2Binding::OnEditorWindowLost()
{
  editorWindowLost = true;
}

bool ILv2Binding::RequestEditorResize(int widthPixels, int heightPixels)
{
  if (!HasEditor()) return false;
  const bool changed = widthPixels != editorWidth || heightPixels != editorHeight;
  editorWidth = widthPixels;
  editorHeight = heightPixels;
  if (changed && uiHost.resize && uiHost.resize->ui_resize)
    (void)uiHost.resize->ui_resize(uiHost.resize->handle, widthPixels, heightPixels);
  return true;
}

void ILv2Binding::SetParamFromEditor(int index, double normalized)
{
  QueueHostParamValue(index, normalized);
}

void ILv2Binding::QueueHostGestureBegin(int index)
{
  if (uiHost.touch && uiHost.touch->touch && GetParam(index))
    uiHost.touch->touch(uiHost.touch->handle, std::uint32_t(index), true);
}

void ILv2Binding::QueueHostGestureEnd(int index)
{
  if (uiHost.touch && uiHost.touch->touch && GetParam(index))
    uiHost.touch->touch(uiHost.touch->handle, std::uint32_t(index), false);
}

void ILv2Binding::QueueHostParamValue(int index, double normalized)
{
  const IParam* param = GetParam(index);
  if (!param || !uiHost.write) return;
  const float value = float(param->Conform(param->FromNormalized(normalized)));
  uiHost.write(uiHost.controller, std::uint32_t(index), sizeof value, 0, &value);
}

} // namespace kit
