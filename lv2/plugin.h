// The base every plug-in class derives from in the LV2 bundle: the LV2 binding with the whole
// delegate chain and the processor beneath it.
#pragma once

#include "lv2/lv2_binding.h"

namespace kit
{

class Plugin : public ILv2Binding
{
public:
  Plugin(const PluginConfig& config, const PluginCreateInfo& info)
      : ILv2Binding(config, info)
  {
  }
};

} // namespace kit
