// Ombrix's own LV2 extension, the LV2 form of the CLAP extension "com.felgard.ombrix.seed":
// a host that needs the dither to repeat bit for bit (null tests, quality checks) asks the
// descriptor's extension_data for kLv2SeedUri (lv2/lv2_uris.h) and seeds the instance before
// activating it. The seed is not part of the plug-in's state.
#pragma once

#include <lv2/core/lv2.h>

#include <cstdint>
#include <string_view>

extern "C"
{
  typedef struct LV2_Ombrix_Seed
  {
    // Instantiation class (main thread), while the instance is not active. Restarts the
    // dither's random engine (MT19937) from seed. False, the engine untouched, while active.
    bool (*set)(LV2_Handle instance, std::uint32_t seed);
  } LV2_Ombrix_Seed;
}

namespace kit::ui
{

// The extension record for uri, or null when uri is not Ombrix's.
[[nodiscard]] const void* OmbrixLv2Extension(std::string_view uri) noexcept;

} // namespace kit::ui
