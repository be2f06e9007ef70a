/*
 * Serves the seed extension: SetSeed recovers the Ombrix from the CLAP record and passes the seed
 * to SetDitherSeed, which reseeds the engine only while the plug-in is inactive and on the main
 * thread.
 */
#include "plugin/ombrix_seed.h"

#include "plugin/ombrix.h"
#include "plugin/extension_records.h"

namespace kit::ui
{

namespace
{

bool SetSeed(const clap_plugin_t* plugin, std::uint32_t seed)
{
  if (!plugin || !plugin->plugin_data) return false;
  auto* ombrix = dynamic_cast<Ombrix*>(static_cast<ClapPluginBase*>(plugin->plugin_data));
  // Also false when the record's data is not an Ombrix.
  return ombrix && ombrix->SetDitherSeed(seed);
}

constexpr clap_plugin_ombrix_seed_t kSeedExtension { &SetSeed };

} // namespace

const clap_plugin_ombrix_seed_t& SeedExtension() noexcept
{
  return kSeedExtension;
}

bool Ombrix::SetDitherSeed(std::uint32_t seed)
{
  // The engine belongs to the audio thread from activation on.
  if (IsActive() || HostSaysNotMainThread()) return false;
  processor.Reseed(seed);
  return true;
}

} // namespace kit::ui
