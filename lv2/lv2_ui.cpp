// The editor as the instance's LV2 UI: opened in the host's parent window, driven by the
// host's idle calls, writing the control ports as the user changes them, and asking for the
// analysis messages of a running instance elsewhere. UI thread, which is the host's main thread.
#include "lv2/lv2_binding.h"
#include "lv2/lv2_uris.h"
#include "engine/analysis_senders.h"

#include <lv2/atom/atom.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>

namespace kit
{

unsigned long ILv2Binding::OpenUi(void* parent, const Lv2UiHost& host)
{
  // A second UI of the same instance takes the editor over.
  CloseUi();
  if (!HasEditor() || !parent) return 0;
  // From here the editor takes this instance's packets: once a run that was writing them as
  // messages is over, none writes them again.
  editorAttached.store(true, std::memory_order_seq_cst);
  while (writingMessages.load(std::memory_order_seq_cst)) std::this_thread::yield();
  // What piled up while no editor was open is stale: taken up here, the packets go nowhere.
  OnHostTimer();
  uiHost = host;
  if (uiHost.map)
  {
    uiEventTransfer = uiHost.map->map(uiHost.map->handle, LV2_ATOM__eventTransfer);
    uiPacketType = uiHost.map->map(uiHost.map->handle, kLv2AnalysisPacketUri);
    uiWantedType = uiHost.map->map(uiHost.map->handle, kLv2AnalysisWantedUri);
  }
  lastWanted = {};
  void* window = OpenEditorWindow(parent);
  if (!window)
  {
    uiHost = {};
    editorAttached.store(false, std::memory_order_seq_cst);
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
  editorAttached.store(false, std::memory_order_seq_cst);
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
  // A running instance elsewhere writes its analysis as messages while a UI asks for it.
  const auto now = std::chrono::steady_clock::now();
  if (uiHost.write && uiWantedType != 0 && uiEventTransfer != 0 &&
      now - lastWanted >= std::chrono::milliseconds(kLv2AnalysisWantedIntervalMs))
  {
    lastWanted = now;
    const LV2_Atom wanted { 0, uiWantedType };
    uiHost.write(uiHost.controller, EditorInputPort(), sizeof wanted, uiEventTransfer, &wanted);
  }
  OnHostTimer();
  // Held for the run: the tick may stop itself.
  if (const std::shared_ptr<const std::function<void()>> tick = displayTick) (*tick)();
  return 0;
}

void ILv2Binding::UiPortEvent(std::uint32_t port, float value)
{
  const int index = ParamOfPort(port);
  IParam* param = index >= 0 ? GetParam(index) : nullptr;
  if (!param || std::isnan(value)) return;
  const double real = param->Conform(double(value));
  // An instance that runs no more (the UI's own, or one a host keeps for its UI alone, which it
  // activated once and deactivated) takes the value here, as a run would take it from the port.
  if (!active && (heldForUi || deactivated) && real != param->Value())
  {
    param->Set(real);
    QueueParamForEditor(index, real, false);
    OnParamChange(index, ChangeSource::kHost, 0);
    return;
  }
  // Every value the host shows reaches the controls, the plug-in's own included: the instance
  // the editor sits on is not always the one the host runs (nor running yet), so its
  // parameter is no measure of what the editor shows. A value the controls hold already
  // changes nothing.
  SendParamValueToEditor(index, real, false);
}

void ILv2Binding::UiAtomEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer)
{
  if (!editorOpen || port != AnalysisPort() || format == 0 || format != uiEventTransfer || !buffer ||
      size < sizeof(LV2_Atom))
    return;
  const auto* atom = static_cast<const LV2_Atom*>(buffer);
  if (atom->type != uiPacketType || atom->size > size - sizeof(LV2_Atom)) return;
  // Only the engine's two packet layouts: a meter level or a spectrum buffer.
  constexpr std::array<std::uint32_t, 2> kPacketBytes { sizeof(ISenderPacket<1, float>),
                                                        sizeof(ISenderPacket<1, std::array<float, 4096>>) };
  if (atom->size != kPacketBytes[0] && atom->size != kPacketBytes[1]) return;
  std::int32_t controlTag = 0;
  std::memcpy(&controlTag, atom + 1, sizeof controlTag);
  SendPacketToControl(controlTag, 0, int(atom->size), atom + 1);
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
  TouchControlPort(index, true);
}

void ILv2Binding::QueueHostGestureEnd(int index)
{
  TouchControlPort(index, false);
}

void ILv2Binding::TouchControlPort(int index, bool grabbed)
{
  if (uiHost.touch && uiHost.touch->touch && GetParam(index))
    uiHost.touch->touch(uiHost.touch->handle, ControlPort(index), grabbed);
}

void ILv2Binding::QueueHostParamValue(int index, double normalized)
{
  const IParam* param = GetParam(index);
  if (!param || !uiHost.write) return;
  const float value = float(param->Conform(param->FromNormalized(normalized)));
  uiHost.write(uiHost.controller, ControlPort(index), sizeof value, 0, &value);
}

} // namespace kit
