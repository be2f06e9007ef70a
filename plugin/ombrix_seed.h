// Ombrix's own CLAP extension, "com.felgard.ombrix.seed": a host that needs the dither to
// repeat bit for bit (null tests, quality checks) seeds the random engine before activation.
// Without it the engine keeps the seed drawn from the platform's random source at creation.
// The seed is not part of the plug-in's state.
#pragma once

#include "clap/clap_abi.h"

#include <cstdint>

inline constexpr char CLAP_EXT_OMBRIX_SEED[] = "com.felgard.ombrix.seed";

extern "C"
{
  typedef struct clap_plugin_ombrix_seed
  {
    // Main thread, while the plug-in is not active. Restarts the dither's random engine
    // (MT19937) from seed: the same seed, settings and input give the same output bit for bit.
    // False, the engine untouched, while the plug-in is active or off the main thread.
    bool (*set)(const clap_plugin_t* plugin, std::uint32_t seed);
  } clap_plugin_ombrix_seed_t;
}
