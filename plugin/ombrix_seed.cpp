#include "plugin/ombrix_seed.h"

#include "plugin/ombrix.h"

namespace kit::ui
{

namespace
{

bool SetSeed(const clap_plugin_t* plugin, std::uint32_t seed)
{
  if (!plugin || !plugin->plugin_data) return false;
  auto* ombrix = dynamic_cast<Ombrix*>(static_cast<ClapPluginBase*>(plugin->plugin_data));
  return ombrix && ombrix->SetDitherSeed(seed);
}

constexpr clap_plugin_ombrix_seed_t kSeedExtension { &SetSeed };

} // namespace

const void* Ombrix::PluginSpecificExtension(std::string_view id)
{
  return id == CLAP_EXT_OMBRIX_SEED ? &kSeedExtension : nullptr;
}

bool Ombrix::SetDitherSeed(std::uint32_t seed)
{
  // The engine belongs to the audio thread from activation on.
  if (IsActive() || HostSaysNotMainThread()) return false;
  processor.Reseed(seed);
  return true;
}

} // namespace kit::ui
