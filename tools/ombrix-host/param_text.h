// How ombrix-host prints a parameter change: the parameter's name and the plug-in's own text
// for the value, through its params extension, once for each new value. Main thread.
#pragma once

#include "clap/clap_abi.h"
#include "tools/ombrix-host/audio_block.h"

#include <map>
#include <string>

namespace kit::live
{

// "Target Bits: 20". The id stands for an unknown name and the number for a value the
// plug-in has no text for.
[[nodiscard]] std::string ParamChangeText(const clap_plugin& plugin, const clap_plugin_params* params,
                                          const ParamChange& change);

// The value each parameter was last seen at. The plug-in reports a value again for every motion
// of a drag, also one that pushes a knob past its end; only a value other than the last one is
// a change to print.
class LastParamValues
{
public:
  // Starts from the plug-in's present values.
  LastParamValues(const clap_plugin& plugin, const clap_plugin_params* params);
  // Whether change brings its parameter another value than the last one seen; the value is the
  // last one seen from then on.
  [[nodiscard]] bool Changes(const ParamChange& change);

private:
  std::map<clap_id, double> values;
};

} // namespace kit::live
