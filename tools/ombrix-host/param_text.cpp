/*
 * Turns a parameter change into one line of text and decides which changes are worth printing.
 * ParamChangeText starts from the id and a "%g" number, then swaps in the plug-in's name and value
 * text when its params extension supplies them. LastParamValues seeds a map from the plug-in's
 * present values, which Changes then compares against and updates.
 */
#include "tools/ombrix-host/param_text.h"

#include <array>
#include <cstdio>

namespace kit::live
{

std::string ParamChangeText(const clap_plugin& plugin, const clap_plugin_params* params, const ParamChange& change)
{
  std::string name = "parameter " + std::to_string(change.id);
  // "%g" prints at most six significant digits plus an exponent, so 64 bytes hold any double.
  std::array<char, 64> number {};
  std::snprintf(number.data(), number.size(), "%g", change.value);
  std::string value = number.data();
  if (!params) return name + ": " + value;

  const std::uint32_t count = params->count ? params->count(&plugin) : 0;
  for (std::uint32_t index = 0; index < count && params->get_info; ++index)
  {
    clap_param_info info {};
    if (params->get_info(&plugin, index, &info) && info.id == change.id)
    {
      // Forces a terminating zero in case the plug-in filled the whole name field.
      info.name[sizeof info.name - 1] = '\0';
      name = info.name;
      break;
    }
  }
  std::array<char, 256> text {};
  // When the callback is absent or returns false, the "%g" number stands as the value.
  if (params->value_to_text && params->value_to_text(&plugin, change.id, change.value, text.data(), text.size()))
  {
    text.back() = '\0';
    value = text.data();
  }
  return name + ": " + value;
}

LastParamValues::LastParamValues(const clap_plugin& plugin, const clap_plugin_params* params)
{
  if (!params || !params->count || !params->get_info || !params->get_value) return;
  const std::uint32_t count = params->count(&plugin);
  for (std::uint32_t index = 0; index < count; ++index)
  {
    clap_param_info info {};
    double value = 0.0;
    if (params->get_info(&plugin, index, &info) && params->get_value(&plugin, info.id, &value)) values[info.id] = value;
  }
}

bool LastParamValues::Changes(const ParamChange& change)
{
  // try_emplace leaves an existing entry untouched, so an id not seen before is stored and counts
  // as a change.
  const auto [entry, added] = values.try_emplace(change.id, change.value);
  if (added) return true;
  // Exact equality: a value reported again unchanged is not a change and leaves the map as it is.
  if (entry->second == change.value) return false;
  entry->second = change.value;
  return true;
}

} // namespace kit::live
