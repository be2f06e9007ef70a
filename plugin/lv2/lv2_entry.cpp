// What an LV2 host reaches in Ombrix.so: the two plug-ins (mono and stereo, the ports of an
// LV2 plug-in being fixed) and the editor as their X11 UI, which reaches its instance through
// the host's instance access, or without it opens on a UI-side instance of its own that shows
// the analysis messages of the running one. Instances are made one at a time under the
// construction lock.
#include "framework/guarded_call.h"
#include "lv2/lv2_uris.h"
#include "plugin/lv2/ombrix_lv2_seed.h"
#include "plugin/ombrix.h"

#include <lv2/core/lv2.h>
#include <lv2/core/lv2_util.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace
{

using kit::Guarded;
using kit::ILv2Binding;
using kit::ui::Ombrix;

std::mutex& ConstructionLock()
{
  static std::mutex lock;
  return lock;
}

ILv2Binding* Binding(LV2_Handle instance) noexcept
{
  return static_cast<ILv2Binding*>(instance);
}

LV2_Handle Instantiate(const LV2_Descriptor* descriptor, double sampleRate, const char*,
                       const LV2_Feature* const* features);

void ConnectPort(LV2_Handle instance, std::uint32_t port, void* data)
{
  Binding(instance)->ConnectPort(port, data);
}

void Activate(LV2_Handle instance)
{
  Guarded([instance] { Binding(instance)->Activate(); });
}

void Run(LV2_Handle instance, std::uint32_t frames)
{
  Binding(instance)->Run(frames);
}

void Deactivate(LV2_Handle instance)
{
  Guarded([instance] { Binding(instance)->Deactivate(); });
}

void Cleanup(LV2_Handle instance)
{
  ILv2Binding* binding = Binding(instance);
  // Everything the editor's controls may reach still exists while they go.
  Guarded([binding] { binding->CloseUi(); });
  binding->DeleteEditorGraphics();
  delete binding;
}

LV2_State_Status SaveState(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, std::uint32_t,
                           const LV2_Feature* const* features)
{
  return Guarded(LV2_STATE_ERR_UNKNOWN, [&] { return Binding(instance)->SaveState(store, handle, features); });
}

LV2_State_Status RestoreState(LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                              std::uint32_t, const LV2_Feature* const* features)
{
  return Guarded(LV2_STATE_ERR_UNKNOWN, [&] { return Binding(instance)->RestoreState(retrieve, handle, features); });
}

constexpr LV2_State_Interface kStateInterface { &SaveState, &RestoreState };

const void* ExtensionData(const char* uri)
{
  if (!uri) return nullptr;
  if (std::strcmp(uri, LV2_STATE__interface) == 0) return &kStateInterface;
  return kit::ui::OmbrixLv2Extension(uri);
}

constexpr LV2_Descriptor kMono { kit::kLv2MonoUri, &Instantiate, &ConnectPort,  &Activate, &Run,
                                 &Deactivate,      &Cleanup,     &ExtensionData };
constexpr LV2_Descriptor kStereo { kit::kLv2StereoUri, &Instantiate, &ConnectPort,  &Activate, &Run,
                                   &Deactivate,        &Cleanup,     &ExtensionData };

LV2_Handle Instantiate(const LV2_Descriptor* descriptor, double sampleRate, const char*,
                       const LV2_Feature* const* features)
{
  const int channels = descriptor == &kMono ? 1 : 2;
  return Guarded(LV2_Handle(nullptr), [&]() -> LV2_Handle {
    const std::lock_guard<std::mutex> lock(ConstructionLock());
    auto* ombrix = new Ombrix(kit::PluginCreateInfo { descriptor, sampleRate, channels, features });
    return static_cast<ILv2Binding*>(ombrix);
  });
}

// An open UI: the instance its editor belongs to, and that instance when the UI made it itself.
struct UiHandle
{
  ILv2Binding* binding = nullptr;
  std::unique_ptr<Ombrix> own;
};

// The sample rate the host's UI options state, or 0.
double UiSampleRate(const LV2_Feature* const* features) noexcept
{
  const auto* option = static_cast<const LV2_Options_Option*>(lv2_features_data(features, LV2_OPTIONS__options));
  const auto* map = static_cast<const LV2_URID_Map*>(lv2_features_data(features, LV2_URID__map));
  if (!option || !map) return 0.0;
  const LV2_URID key = map->map(map->handle, LV2_PARAMETERS__sampleRate);
  const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
  for (; option->key != 0; ++option)
    if (option->key == key && option->type == floatType && option->size == sizeof(float) && option->value)
    {
      float rate = 0.0f;
      std::memcpy(&rate, option->value, sizeof rate);
      return double(rate);
    }
  return 0.0;
}

LV2UI_Handle UiInstantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                           LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
  void* parent = const_cast<void*>(lv2_features_data(features, LV2_UI__parent));
  void* instance = const_cast<void*>(lv2_features_data(features, LV2_INSTANCE_ACCESS_URI));
  if (!pluginUri || (std::strcmp(pluginUri, kit::kLv2MonoUri) != 0 && std::strcmp(pluginUri, kit::kLv2StereoUri) != 0))
    return nullptr;
  if (!parent || !widget || !write) return nullptr;
  const kit::Lv2UiHost host { write, controller,
                              static_cast<const LV2UI_Resize*>(lv2_features_data(features, LV2_UI__resize)),
                              static_cast<const LV2UI_Touch*>(lv2_features_data(features, LV2_UI__touch)),
                              static_cast<const LV2_URID_Map*>(lv2_features_data(features, LV2_URID__map)) };
  auto* ui = new (std::nothrow) UiHandle;
  if (!ui) return nullptr;
  ui->binding = Binding(instance);
  if (!instance)
  {
    // The running instance is out of reach: the editor opens on one of the UI's own, which the
    // control ports' events and the analysis messages keep up to date.
    const LV2_Descriptor* descriptor = std::strcmp(pluginUri, kit::kLv2MonoUri) == 0 ? &kMono : &kStereo;
    // The rate the host states, else the most common one: it only places the axis' marks.
    const double stated = UiSampleRate(features);
    const double rate = stated > 0.0 ? stated : 48000.0;
    ui->binding = Guarded(static_cast<ILv2Binding*>(nullptr),
                          [&]
                          {
                            const std::lock_guard<std::mutex> lock(ConstructionLock());
                            ui->own = std::make_unique<Ombrix>(
                                kit::PluginCreateInfo { descriptor, rate, descriptor == &kMono ? 1 : 2, features });
                            ui->own->PrepareAsUiInstance(rate);
                            return static_cast<ILv2Binding*>(ui->own.get());
                          });
  }
  const unsigned long window =
      ui->binding ? Guarded(0ul, [&] { return ui->binding->OpenUi(parent, host); }) : 0ul;
  if (window == 0)
  {
    if (ui->own) ui->own->DeleteEditorGraphics();
    delete ui;
    return nullptr;
  }
  *widget = reinterpret_cast<LV2UI_Widget>(window);
  return ui;
}

UiHandle& Ui(LV2UI_Handle ui) noexcept
{
  return *static_cast<UiHandle*>(ui);
}

void UiCleanup(LV2UI_Handle handle)
{
  UiHandle* ui = &Ui(handle);
  Guarded([ui] { ui->binding->CloseUi(); });
  if (ui->own) ui->own->DeleteEditorGraphics();
  delete ui;
}

void UiPortEvent(LV2UI_Handle ui, std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer)
{
  ILv2Binding* binding = Ui(ui).binding;
  if (format != 0)
  {
    Guarded([&] { binding->UiAtomEvent(port, size, format, buffer); });
    return;
  }
  // Format 0 is a control port's float.
  if (size != sizeof(float) || !buffer) return;
  float value = 0.0f;
  std::memcpy(&value, buffer, sizeof value);
  Guarded([&] { binding->UiPortEvent(port, value); });
}

int UiIdle(LV2UI_Handle ui)
{
  // A tick that failed closes nothing; the next one tries again.
  return Guarded(0, [ui] { return Ui(ui).binding->UiIdle(); });
}

constexpr LV2UI_Idle_Interface kIdleInterface { &UiIdle };

const void* UiExtensionData(const char* uri)
{
  return uri && std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

constexpr LV2UI_Descriptor kUi { kit::kLv2UiUri, &UiInstantiate, &UiCleanup, &UiPortEvent, &UiExtensionData };

} // namespace

// The two entry points; LV2_SYMBOL_EXPORT gives them C linkage and default visibility.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index)
{
  switch (index)
  {
  case 0:
    return &kMono;
  case 1:
    return &kStereo;
  default:
    return nullptr;
  }
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(std::uint32_t index)
{
  return index == 0 ? &kUi : nullptr;
}
