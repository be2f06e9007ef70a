#pragma once
// An Ombrix instance made through the library's own entry and factory inside the test
// program, under the minimal in-process host: for tests that look inside the instance. The
// instance is destroyed with the fixture.

#include "clap/clap_abi.h"
#include "plugin/ombrix.h"
#include "tests/support/in_process_host.h"
#include "tools/host/event_builders.h"
#include "tools/host/event_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kit::test
{

struct InProcessPlugin
{
  InProcessPlugin()
      : plugin(host.CreatePlugin())
  {
  }

  ~InProcessPlugin()
  {
    if (plugin) plugin->destroy(plugin);
  }

  InProcessPlugin(const InProcessPlugin&) = delete;
  InProcessPlugin& operator=(const InProcessPlugin&) = delete;

  [[nodiscard]] ui::Ombrix& Ombrix() const
  {
    return dynamic_cast<ui::Ombrix&>(*static_cast<ClapPluginBase*>(plugin->plugin_data));
  }

  // One 64-bit process call on one port of channels channels.
  clap_process_status Process(std::vector<std::vector<double>>& inputs, std::vector<std::vector<double>>& outputs,
                              const clap_input_events* events = nullptr)
  {
    std::vector<double*> in;
    std::vector<double*> out;
    for (auto& channel : inputs) in.push_back(channel.data());
    for (auto& channel : outputs) out.push_back(channel.data());
    return ProcessOnePort(plugin, in.data(), std::uint32_t(in.size()), out.data(), std::uint32_t(out.size()),
                          std::uint32_t(outputs.empty() ? 0 : outputs[0].size()), events);
  }

  InProcessHost host { "In-process test host" };
  const clap_plugin* plugin = nullptr;
};

// Events for one call, in order.
class EventList
{
public:
  void AddParam(clap_id id, double value, std::uint32_t time = 0)
  {
    EXPECT_TRUE(events.Add(host::ParamValueEvent(id, value, time)));
  }
  template <class Event>
  void Add(const Event& event)
  {
    EXPECT_TRUE(events.Add(event));
  }
  [[nodiscard]] const clap_input_events* Record() const noexcept { return events.Record(); }

private:
  host::InputEventList events;
};

} // namespace kit::test
