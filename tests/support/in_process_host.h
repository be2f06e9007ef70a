#pragma once
// The minimal host that tests, benchmarks and fuzz targets give an Ombrix built into their own
// program: a host record that offers no extensions and counts the callbacks asked of the main
// thread, the library's own entry initialised for as long as the host lives, and one 64-bit
// process call on one port. Header-only, so that the fuzz targets and benchmarks take it as
// they are built.

#include "clap/clap_abi.h"

#include <atomic>
#include <cstdint>

extern "C" const clap_plugin_entry clap_entry;

namespace kit::test
{

class InProcessHost
{
public:
  // name: what the host calls itself to the plug-in.
  explicit InProcessHost(const char* name)
  {
    host.clap_version = { 1, 2, 10 };
    host.host_data = this;
    host.name = name;
    host.vendor = "Ombrix tests";
    host.url = "";
    host.version = "1.0.0";
    host.get_extension = [](const clap_host*, const char*) -> const void* { return nullptr; };
    host.request_restart = [](const clap_host*) {};
    host.request_process = [](const clap_host*) {};
    host.request_callback = [](const clap_host* h)
    { static_cast<InProcessHost*>(h->host_data)->callbackRequests.fetch_add(1); };
    entryReady = clap_entry.init("/in-process/Ombrix.clap");
  }
  ~InProcessHost()
  {
    if (entryReady) clap_entry.deinit();
  }
  InProcessHost(const InProcessHost&) = delete;
  InProcessHost& operator=(const InProcessHost&) = delete;

  [[nodiscard]] bool EntryReady() const noexcept { return entryReady; }
  [[nodiscard]] const clap_host* Record() const noexcept { return &host; }
  // The factory's one descriptor; null before the entry is ready.
  [[nodiscard]] static const clap_plugin_descriptor* Descriptor() noexcept
  {
    const auto* factory = static_cast<const clap_plugin_factory*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
    return factory ? factory->get_plugin_descriptor(factory, 0) : nullptr;
  }
  // A new instance through the factory, not yet initialised; the caller destroys it before the
  // host goes. Null when the factory makes none.
  [[nodiscard]] const clap_plugin* CreatePlugin() const
  {
    const auto* factory = static_cast<const clap_plugin_factory*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
    const clap_plugin_descriptor* descriptor = Descriptor();
    return factory && descriptor ? factory->create_plugin(factory, &host, descriptor->id) : nullptr;
  }
  // How often the plug-in asked for a main-thread callback.
  [[nodiscard]] int CallbackRequests() const noexcept { return callbackRequests.load(); }

private:
  clap_host host {};
  bool entryReady = false;
  std::atomic<int> callbackRequests { 0 };
};

// One 64-bit process call of frames frames on one input port of inputChannels channels and one
// output port of outputChannels; steadyTime -1 is a host without a sample clock. Allocates
// nothing.
inline clap_process_status ProcessOnePort(const clap_plugin* plugin, double** inputs, std::uint32_t inputChannels,
                                          double** outputs, std::uint32_t outputChannels, std::uint32_t frames,
                                          const clap_input_events* events = nullptr,
                                          const clap_output_events* outEvents = nullptr,
                                          std::int64_t steadyTime = -1)
{
  clap_audio_buffer inputPort { nullptr, inputs, inputChannels, 0, 0 };
  clap_audio_buffer outputPort { nullptr, outputs, outputChannels, 0, 0 };
  clap_process process {};
  process.steady_time = steadyTime;
  process.frames_count = frames;
  process.audio_inputs = &inputPort;
  process.audio_outputs = &outputPort;
  process.audio_inputs_count = 1;
  process.audio_outputs_count = 1;
  process.in_events = events;
  process.out_events = outEvents;
  return plugin->process(plugin, &process);
}

} // namespace kit::test
