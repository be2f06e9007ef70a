// The editor as a GTK 3 UI, for GTK 3 hosts that take only UIs of their own toolkit (Audacity
// as Debian builds it points suil at an empty module folder, so it cannot embed an X11 UI). The
// UI is a widget with an X window of its own, in which Ombrix.so's X11 UI opens once the widget
// is realized and closes before it is unrealized. A timer of the GTK main loop gives the X11 UI
// its idle calls, as a GTK UI lives by the host's main loop; port events pass through to it, and
// the control values that arrive while it is closed are handed to it when it opens.
// UI thread: the host's GTK main thread.
#include "lv2/lv2_uris.h"

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The pace of the X11 UI's idle calls: its display tick.
constexpr guint kIdleIntervalMs = 15;

struct Gtk3Ui
{
  void* library = nullptr;               // Ombrix.so, held while the UI lives
  const LV2UI_Descriptor* x11 = nullptr; // its X11 UI
  LV2UI_Handle inner = nullptr;          // the X11 UI while the widget is realized
  GtkWidget* widget = nullptr;
  guint idleTimer = 0;
  std::string pluginUri;
  std::string bundlePath;
  LV2UI_Write_Function write = nullptr;
  LV2UI_Controller controller = nullptr;
  // The host's features but its parent and resize, which the widget replaces with its own.
  std::vector<LV2_Feature> hostFeatures;
  const LV2UI_Resize* hostResize = nullptr;
  LV2UI_Resize resize {};
  // The last value the host sent for each control port.
  std::vector<std::pair<std::uint32_t, float>> controlValues;
};

const LV2UI_Descriptor* X11Ui(void* library) noexcept
{
  const auto descriptorAt = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
  for (std::uint32_t i = 0; descriptorAt; ++i)
  {
    const LV2UI_Descriptor* descriptor = descriptorAt(i);
    if (!descriptor) break;
    if (descriptor->URI && std::strcmp(descriptor->URI, kit::kLv2UiUri) == 0) return descriptor;
  }
  return nullptr;
}

// The X11 UI asks for a size: the widget requests it, and the host hears of it too.
int Resize(LV2UI_Feature_Handle handle, int width, int height)
{
  auto* ui = static_cast<Gtk3Ui*>(handle);
  gtk_widget_set_size_request(ui->widget, width, height);
  if (ui->hostResize && ui->hostResize->ui_resize) (void)ui->hostResize->ui_resize(ui->hostResize->handle, width, height);
  return 0;
}

gboolean Idle(gpointer data)
{
  auto& ui = *static_cast<Gtk3Ui*>(data);
  if (!ui.inner) return G_SOURCE_CONTINUE;
  const auto* idle = static_cast<const LV2UI_Idle_Interface*>(ui.x11->extension_data(LV2_UI__idleInterface));
  // The editor's window gone for good: it closes, and the widget stays empty.
  if (idle && idle->idle && idle->idle(ui.inner) != 0)
  {
    ui.x11->cleanup(ui.inner);
    ui.inner = nullptr;
  }
  return G_SOURCE_CONTINUE;
}

void OpenX11Ui(GtkWidget*, gpointer data)
{
  auto& ui = *static_cast<Gtk3Ui*>(data);
  GdkWindow* window = gtk_widget_get_window(ui.widget);
  if (ui.inner || !window) return;
  // A native window, known to the server before the X11 UI's own connection names it.
  const XID parent = gdk_x11_window_get_xid(window);
  gdk_display_sync(gdk_window_get_display(window));
  try
  {
    LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)) };
    LV2_Feature resizeFeature { LV2_UI__resize, &ui.resize };
    std::vector<const LV2_Feature*> features;
    for (const LV2_Feature& feature : ui.hostFeatures) features.push_back(&feature);
    features.insert(features.end(), { &parentFeature, &resizeFeature, nullptr });
    LV2UI_Widget x11Window = nullptr;
    ui.inner = ui.x11->instantiate(ui.x11, ui.pluginUri.c_str(), ui.bundlePath.c_str(), ui.write, ui.controller,
                                   &x11Window, features.data());
  }
  catch (const std::bad_alloc&)
  {
    return;
  }
  if (!ui.inner) return;
  for (const auto& [port, value] : ui.controlValues) ui.x11->port_event(ui.inner, port, sizeof value, 0, &value);
}

void CloseX11Ui(GtkWidget*, gpointer data)
{
  auto& ui = *static_cast<Gtk3Ui*>(data);
  if (ui.inner) ui.x11->cleanup(ui.inner);
  ui.inner = nullptr;
}

LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features)
{
  if (!pluginUri || !bundlePath || !write || !widget) return nullptr;
  std::string binary = bundlePath;
  if (!binary.empty() && binary.back() != '/') binary += '/';
  binary += kit::kLv2BinaryName;
  void* library = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  const LV2UI_Descriptor* x11 = X11Ui(library);
  Gtk3Ui* ui = x11 ? new (std::nothrow) Gtk3Ui : nullptr;
  if (!ui)
  {
    dlclose(library);
    return nullptr;
  }
  try
  {
    ui->pluginUri = pluginUri;
    ui->bundlePath = bundlePath;
    for (const LV2_Feature* const* feature = features; feature && *feature; ++feature)
    {
      if (!(*feature)->URI || std::strcmp((*feature)->URI, LV2_UI__parent) == 0) continue;
      if (std::strcmp((*feature)->URI, LV2_UI__resize) == 0)
        ui->hostResize = static_cast<const LV2UI_Resize*>((*feature)->data);
      else
        ui->hostFeatures.push_back(**feature);
    }
  }
  catch (const std::bad_alloc&)
  {
    delete ui;
    dlclose(library);
    return nullptr;
  }
  ui->library = library;
  ui->x11 = x11;
  ui->write = write;
  ui->controller = controller;
  ui->resize = { ui, &Resize };
  // Owned by the UI until cleanup, whatever the host's container does with it.
  ui->widget = GTK_WIDGET(g_object_ref_sink(gtk_drawing_area_new()));
  g_signal_connect_after(ui->widget, "realize", G_CALLBACK(&OpenX11Ui), ui);
  g_signal_connect(ui->widget, "unrealize", G_CALLBACK(&CloseX11Ui), ui);
  ui->idleTimer = g_timeout_add(kIdleIntervalMs, &Idle, ui);
  *widget = ui->widget;
  return ui;
}

void Cleanup(LV2UI_Handle handle)
{
  auto* ui = static_cast<Gtk3Ui*>(handle);
  g_source_remove(ui->idleTimer);
  CloseX11Ui(ui->widget, ui);
  g_signal_handlers_disconnect_by_data(ui->widget, ui);
  gtk_widget_destroy(ui->widget);
  g_object_unref(ui->widget);
  dlclose(ui->library);
  delete ui;
}

void PortEvent(LV2UI_Handle handle, std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer)
{
  auto& ui = *static_cast<Gtk3Ui*>(handle);
  if (ui.inner)
  {
    ui.x11->port_event(ui.inner, port, size, format, buffer);
    return;
  }
  // Format 0 is a control port's float.
  if (format != 0 || size != sizeof(float) || !buffer) return;
  float value = 0.0f;
  std::memcpy(&value, buffer, sizeof value);
  for (auto& [known, last] : ui.controlValues)
    if (known == port)
    {
      last = value;
      return;
    }
  try
  {
    ui.controlValues.emplace_back(port, value);
  }
  catch (const std::bad_alloc&)
  {
  }
}

const void* ExtensionData(const char*)
{
  return nullptr;
}

constexpr LV2UI_Descriptor kGtk3Ui { kit::kLv2Gtk3UiUri, &Instantiate, &Cleanup, &PortEvent, &ExtensionData };

} // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(std::uint32_t index)
{
  return index == 0 ? &kGtk3Ui : nullptr;
}
