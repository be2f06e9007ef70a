#include "tests/lv2-hosts/installed_bundle.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/data-access/data-access.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/uri-map/uri-map.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace kit
{
namespace
{

using test::InstalledBundle;

// How well suil embeds a UI of uiType in a host of hostType, as suil_ui_supported answers: 1 the
// host's own toolkit, 2 through one of suil's wrapper modules (X11 in GTK 3), 0 not at all.
unsigned SuilSupport(const char* hostType, const char* uiType)
{
  if (std::strcmp(hostType, uiType) == 0) return 1;
  return std::strcmp(hostType, LV2_UI__Gtk3UI) == 0 && std::strcmp(uiType, LV2_UI__X11UI) == 0 ? 2 : 0;
}

// The features Audacity 3.2.4 hands a plug-in's UI on Linux: its instance's features, then those
// of the UI's dialog.
const std::set<std::string> kAudacityUiFeatures {
  LV2_UI__noUserResize,
  LV2_UI__fixedSize,
  LV2_UI__idleInterface,
  LV2_UI_PREFIX "makeResident",
  LV2_BUF_SIZE__boundedBlockLength,
  LV2_BUF_SIZE__fixedBlockLength,
  LV2_OPTIONS__options,
  LV2_URI_MAP_URI,
  LV2_URID__map,
  LV2_URID__unmap,
  LV2_LOG__log,
  "http://kxstudio.sf.net/ns/lv2ext/external-ui#Widget",
  LV2_UI__resize,
  LV2_DATA_ACCESS_URI,
  "http://kxstudio.sf.net/ns/lv2ext/external-ui#Host",
  "http://nedko.arnaudov.name/lv2/external_ui/",
  LV2_INSTANCE_ACCESS_URI,
  LV2_UI__parent,
};

// Audacity 3.2.4 (a GTK 3 host) takes the first of a plug-in's UIs that suil says it can embed,
// checks the UI's required features against its own and instantiates it through suil; anything
// that fails leaves the generic sliders. Debian's build points suil at an empty module folder, so
// only a UI of GTK 3 itself, which needs no wrapper module, can open there: the UI Audacity takes
// must be that one, and need nothing Audacity does not offer.
TEST(AudacityUiChoice, TheFirstEmbeddableUiNeedsNoSuilModuleAndNothingAudacityLacks)
{
  const InstalledBundle bundle;
  LilvWorld* world = bundle.World();
  LilvNode* hostType = lilv_new_uri(world, LV2_UI__Gtk3UI);
  LilvNode* required = lilv_new_uri(world, LV2_CORE__requiredFeature);
  for (const char* uri : { kLv2MonoUri, kLv2StereoUri })
  {
    SCOPED_TRACE(uri);
    const LilvPlugin* plugin = bundle.Plugin(uri);
    ASSERT_NE(plugin, nullptr);
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    const LilvUI* chosen = nullptr;
    const LilvNode* chosenType = nullptr;
    LILV_FOREACH(uis, it, uis)
    {
      const LilvUI* ui = lilv_uis_get(uis, it);
      if (lilv_ui_is_supported(ui, &SuilSupport, hostType, &chosenType))
      {
        chosen = ui;
        break;
      }
    }
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(lilv_node_as_uri(chosenType), LV2_UI__Gtk3UI);
    EXPECT_STREQ(lilv_node_as_uri(lilv_ui_get_uri(chosen)), kLv2Gtk3UiUri);
    LilvNodes* features = lilv_world_find_nodes(world, lilv_ui_get_uri(chosen), required, nullptr);
    LILV_FOREACH(nodes, it, features)
    {
      const std::string feature = lilv_node_as_uri(lilv_nodes_get(features, it));
      EXPECT_TRUE(kAudacityUiFeatures.contains(feature)) << feature;
    }
    lilv_nodes_free(features);
    lilv_uis_free(uis);
  }
  lilv_node_free(required);
  lilv_node_free(hostType);
}

} // namespace
} // namespace kit
