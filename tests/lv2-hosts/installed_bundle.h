#pragma once
// The built Ombrix.lv2 installed into a folder of the test's own, as run.sh installs it into
// ~/.lv2/, and a lilv world whose whole LV2_PATH is that folder and the LV2 vocabularies
// Debian's lv2-dev installs: nothing the user has installed takes part. Instances are driven as a host
// drives them, on buffers of the test's own.

#include "lv2/lv2_uris.h"
#include "plugin/lv2/ombrix_lv2_seed.h"
#include "tests/support/urid_map.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kit::test
{

inline constexpr char kBuiltBundle[] = OMBRIX_LV2_BUNDLE;
inline constexpr char kLv2Vocabularies[] = "/usr/lib/lv2";

// The controls, by parameter index; a host finds each one's port by its symbol.
enum Control : std::uint32_t
{
  kDitherPort = 0,
  kPowerPort = 1,
  kBitsPort = 2,
  kShowGraphPort = 3,
  kCurvePort = 4,
  kAutoBlankPort = 5,
  kControlPorts = 6
};
inline constexpr std::array<const char*, kControlPorts> kControlSymbols {
  "dither", "psychoacoustic_power", "target_bits", "show_graph", "shaping_curve", "auto_blank"
};
// After the audio ports: the analysis output and the editor's input, atom ports a host without a
// UI leaves unconnected.
inline constexpr std::uint32_t kAtomPorts = 2;

class InstalledBundle
{
public:
  InstalledBundle()
  {
    char pattern[] = "/tmp/ombrix-lv2-XXXXXX";
    folder = ::mkdtemp(pattern);
    std::filesystem::create_directory(folder / "lv2");
    std::filesystem::copy(kBuiltBundle, folder / "lv2" / "Ombrix.lv2", std::filesystem::copy_options::recursive);
    world = lilv_world_new();
    LilvNode* path = lilv_new_string(world, LV2Path().c_str());
    lilv_world_set_option(world, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(world);
  }
  ~InstalledBundle()
  {
    lilv_world_free(world);
    std::filesystem::remove_all(folder);
  }
  InstalledBundle(const InstalledBundle&) = delete;
  InstalledBundle& operator=(const InstalledBundle&) = delete;

  // The folder holding Ombrix.lv2, then Debian's LV2 vocabularies, as LV2_PATH says it.
  [[nodiscard]] std::string LV2Path() const { return (folder / "lv2").string() + ":" + kLv2Vocabularies; }
  // The test's own folder, for its files; the bundle is in its lv2/.
  [[nodiscard]] const std::filesystem::path& Folder() const noexcept { return folder; }
  [[nodiscard]] LilvWorld* World() const noexcept { return world; }
  // The plug-in of that URI, or null when the world has none.
  [[nodiscard]] const LilvPlugin* Plugin(const char* uri) const
  {
    LilvNode* node = lilv_new_uri(world, uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
    lilv_node_free(node);
    return plugin;
  }

private:
  std::filesystem::path folder;
  LilvWorld* world = nullptr;
};

// One instance through lilv, with a URID map and the block length stated as an option.
class LilvOmbrix
{
public:
  LilvOmbrix(const InstalledBundle& bundle, const char* uri, double rate, std::uint32_t blockFrames)
      : plugin(bundle.Plugin(uri))
      , maxBlockLength(std::int32_t(blockFrames))
  {
    if (!plugin) return;
    options[0] = {
      LV2_OPTIONS_INSTANCE, 0, map.Map(LV2_BUF_SIZE__maxBlockLength), sizeof(std::int32_t), map.Map(LV2_ATOM__Int),
      &maxBlockLength
    };
    instance = lilv_plugin_instantiate(plugin, rate, features);
    if (!instance) return;
    LilvWorld* world = bundle.World();
    for (std::uint32_t i = 0; i < kControlPorts; ++i)
    {
      LilvNode* symbol = lilv_new_string(world, kControlSymbols[i]);
      const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, symbol);
      lilv_node_free(symbol);
      if (!port) continue;
      LilvNode* value = nullptr;
      lilv_port_get_range(plugin, port, &value, nullptr, nullptr);
      controls[i] = lilv_node_as_float(value);
      lilv_node_free(value);
      lilv_instance_connect_port(instance, lilv_port_get_index(plugin, port), &controls[i]);
    }
    // The audio ports in index order: inputs, then outputs.
    LilvNode* audioClass = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* inputClass = lilv_new_uri(world, LV2_CORE__InputPort);
    std::vector<std::uint32_t> inputPorts;
    std::vector<std::uint32_t> outputPorts;
    for (std::uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i)
    {
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
      if (lilv_port_is_a(plugin, port, audioClass))
        (lilv_port_is_a(plugin, port, inputClass) ? inputPorts : outputPorts).push_back(i);
    }
    lilv_node_free(inputClass);
    lilv_node_free(audioClass);
    channels = int(inputPorts.size());
    inputs.assign(inputPorts.size(), std::vector<float>(blockFrames));
    outputs.assign(outputPorts.size(), std::vector<float>(blockFrames));
    for (std::size_t c = 0; c < inputPorts.size(); ++c)
      lilv_instance_connect_port(instance, inputPorts[c], inputs[c].data());
    for (std::size_t c = 0; c < outputPorts.size(); ++c)
      lilv_instance_connect_port(instance, outputPorts[c], outputs[c].data());
  }
  ~LilvOmbrix()
  {
    if (!instance) return;
    if (active) lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
  }
  LilvOmbrix(const LilvOmbrix&) = delete;
  LilvOmbrix& operator=(const LilvOmbrix&) = delete;

  [[nodiscard]] bool Valid() const noexcept { return instance != nullptr; }
  [[nodiscard]] LilvInstance* Instance() const noexcept { return instance; }
  [[nodiscard]] const LilvPlugin* Plugin() const noexcept { return plugin; }
  [[nodiscard]] UridMap& Map() noexcept { return map; }
  [[nodiscard]] int Channels() const noexcept { return channels; }
  // Through the plug-in's own extension, before activation.
  [[nodiscard]] bool Seed(std::uint32_t seed) const
  {
    const auto* extension =
        static_cast<const LV2_Ombrix_Seed*>(lilv_instance_get_extension_data(instance, kLv2SeedUri));
    return extension && extension->set && extension->set(lilv_instance_get_handle(instance), seed);
  }
  void Activate()
  {
    lilv_instance_activate(instance);
    active = true;
  }
  void Run(std::uint32_t frames) { lilv_instance_run(instance, frames); }

  // The control ports' floats, by parameter index.
  std::array<float, kControlPorts> controls {};
  std::vector<std::vector<float>> inputs;
  std::vector<std::vector<float>> outputs;

private:
  const LilvPlugin* plugin;
  UridMap map;
  std::int32_t maxBlockLength;
  LV2_Options_Option options[2] {};
  LV2_Feature mapFeature { LV2_URID__map, map.Feature() };
  LV2_Feature unmapFeature { LV2_URID__unmap, map.UnmapFeature() };
  LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
  const LV2_Feature* features[4] { &mapFeature, &unmapFeature, &optionsFeature, nullptr };
  LilvInstance* instance = nullptr;
  int channels = 0;
  bool active = false;
};

} // namespace kit::test
