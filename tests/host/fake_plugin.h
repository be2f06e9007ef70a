/*
 * Stands in for a plug-in library so host tests can drive the whole load sequence from entry to
 * processing. The host calls kFakeEntry to init and fetch kFactory, and the factory stores the
 * host in the global fake before handing out the single static plugin record. Every later callback
 * reads fake.settings to choose its answer and writes what it saw into fake. A second CreatePlugin
 * returns the same record and overwrites fake.host. Tests call ResetFake before use so logs, timer
 * ids and captured events from an earlier test do not carry over.
 */
#pragma once
// A plug-in compiled into the test program: an entry, a factory with one descriptor and an
// instance that logs every call it receives (with the role the host's thread-check gives the
// calling thread) and does to the host what the settings ask. One instance at a time.

#include "clap/clap_abi.h"

#include <cstring>
#include <string>
#include <vector>

namespace kit::host::test
{

// The only id CreatePlugin accepts, and the id in kDescriptor; it is compared with strcmp, so the
// caller's string need not be this array.
inline constexpr char kFakeId[] = "org.example.fake";

// Every field defaults to the succeeding or quiet choice, so a default FakeSettings lets each
// lifecycle step succeed, registers no timer and requests no restart.
struct FakeSettings
{
  bool entryInitResult = true;
  bool offerFactory = true;
  bool initResult = true;
  bool activateResult = true;
  bool startResult = true;
  std::uint32_t timerPeriodMs = 0;  // above 0: register a timer in init, unregister it in destroy
  bool restartOnMainThread = false; // on_main_thread asks the host for a restart
};

// Snapshot of the latest Process call, overwritten field by field; inputChannels and the two
// 64-bit flags keep older values when a call has no input or no output port, because Process
// returns before setting them.
struct ProcessSeen
{
  std::int64_t steadyTime = 0;
  std::uint32_t frames = 0;
  std::uint32_t inputCount = 0;
  std::uint32_t outputCount = 0;
  std::uint32_t inputChannels = 0;
  bool inputIs64 = false;
  bool outputIs64 = false;
  // Starts true, so only a Process call whose transport is null makes it false.
  bool hasTransport = true;
  std::uint32_t inputEvents = 0;
};

// Everything a test inspects after driving the host; each entry in calls reads "name:role", for
// example "activate 48000 32 512:main".
struct FakeState
{
  FakeSettings settings;
  std::vector<std::string> calls;
  int entryDeinits = 0;
  std::string initPath;
  // Set by CreatePlugin and dereferenced by Role, HostTimers and OnMainThread, so CreatePlugin
  // must run before any plug-in callback.
  const clap_host* host = nullptr;
  // Destroy unregisters only when this is no longer CLAP_INVALID_ID, that is, when the host wrote
  // an id during Init.
  clap_id timerId = CLAP_INVALID_ID;
  std::vector<clap_id> timersFired;
  ProcessSeen lastProcess;
  // Param-value events copied from flush here and from process below; both append across calls and
  // grow until ResetFake.
  std::vector<clap_event_param_value> flushedValues;
  std::vector<clap_event_param_value> processedValues;
};

// Being inline, this is one shared object across every translation unit that includes the header.
inline FakeState fake;

namespace fake_detail
{

inline const char* const kFeatures[] = { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, nullptr };
inline const clap_plugin_descriptor kDescriptor = { CLAP_VERSION, kFakeId, "Fake", "Tests", "",
                                                    "",           "",      "1.0",  "",      kFeatures };

// Queries thread-check on each call; with no such extension the role is "?", and audio is tested
// before main, so a thread the host counts as both reads "audio".
inline std::string Role()
{
  const auto* check =
      static_cast<const clap_host_thread_check*>(fake.host->get_extension(fake.host, CLAP_EXT_THREAD_CHECK));
  if (!check) return "?";
  if (check->is_audio_thread(fake.host)) return "audio";
  return check->is_main_thread(fake.host) ? "main" : "other";
}

inline void Log(const std::string& call)
{
  fake.calls.push_back(call + ":" + Role());
}

inline const clap_host_timer_support* HostTimers()
{
  return static_cast<const clap_host_timer_support*>(fake.host->get_extension(fake.host, CLAP_EXT_TIMER_SUPPORT));
}

// Keeps only events whose type and size both match a param-value event and copies the whole
// struct; other events are skipped.
inline void CollectParamValues(const clap_input_events* in, std::vector<clap_event_param_value>& into)
{
  for (std::uint32_t i = 0; i < in->size(in); ++i)
  {
    const clap_event_header* header = in->get(in, i);
    if (header->type == CLAP_EVENT_PARAM_VALUE && header->size == sizeof(clap_event_param_value))
      into.push_back(*reinterpret_cast<const clap_event_param_value*>(header));
  }
}

inline void Flush(const clap_plugin*, const clap_input_events* in, const clap_output_events*)
{
  Log("flush");
  CollectParamValues(in, fake.flushedValues);
}

inline void OnTimer(const clap_plugin*, clap_id id)
{
  fake.timersFired.push_back(id);
}

// Only flush is filled in; the five entries before it are null.
inline const clap_plugin_params kParams = { nullptr, nullptr, nullptr, nullptr, nullptr, &Flush };
inline const clap_plugin_timer_support kTimerSupport = { &OnTimer };

inline bool Init(const clap_plugin*)
{
  Log("init");
  // The timer is registered before initResult is returned, so even a failing init leaves a
  // registration for Destroy to undo; a refused registration is ignored.
  if (fake.settings.timerPeriodMs > 0)
    (void)HostTimers()->register_timer(fake.host, fake.settings.timerPeriodMs, &fake.timerId);
  return fake.settings.initResult;
}

inline void Destroy(const clap_plugin*)
{
  Log("destroy");
  if (fake.timerId != CLAP_INVALID_ID) (void)HostTimers()->unregister_timer(fake.host, fake.timerId);
}

inline bool Activate(const clap_plugin*, double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames)
{
  // The sample rate is truncated to int, so 44100.0 logs as "44100".
  Log("activate " + std::to_string(int(sampleRate)) + " " + std::to_string(minFrames) + " " +
      std::to_string(maxFrames));
  return fake.settings.activateResult;
}

inline void Deactivate(const clap_plugin*)
{
  Log("deactivate");
}

inline bool StartProcessing(const clap_plugin*)
{
  Log("start_processing");
  return fake.settings.startResult;
}

inline void StopProcessing(const clap_plugin*)
{
  Log("stop_processing");
}

inline void Reset(const clap_plugin*)
{
  Log("reset");
}

// Doubles every input sample into the output channel of the same index.
inline clap_process_status Process(const clap_plugin*, const clap_process* process)
{
  Log("process");
  ProcessSeen& seen = fake.lastProcess;
  seen.steadyTime = process->steady_time;
  seen.frames = process->frames_count;
  seen.inputCount = process->audio_inputs_count;
  seen.outputCount = process->audio_outputs_count;
  seen.hasTransport = process->transport != nullptr;
  seen.inputEvents = process->in_events->size(process->in_events);
  CollectParamValues(process->in_events, fake.processedValues);
  // Param values are still collected, but with no input or no output port the call returns before
  // touching audio or pushing the echo event.
  if (seen.inputCount == 0 || seen.outputCount == 0) return CLAP_PROCESS_CONTINUE;
  const clap_audio_buffer& input = process->audio_inputs[0];
  const clap_audio_buffer& output = process->audio_outputs[0];
  seen.inputChannels = input.channel_count;
  // A buffer counts as 64-bit only when data64 is set and data32 is null; only then, on both sides
  // of port 0, is each sample doubled, so 0.25 becomes 0.5.
  seen.inputIs64 = input.data64 && !input.data32;
  seen.outputIs64 = output.data64 && !output.data32;
  if (seen.inputIs64 && seen.outputIs64)
  {
    for (std::uint32_t channel = 0; channel < input.channel_count; ++channel)
      for (std::uint32_t frame = 0; frame < process->frames_count; ++frame)
        output.data64[channel][frame] = 2.0 * input.data64[channel][frame];
  }
  // Every block that has ports answers with one param-value event for parameter 7 at value 0.5 and
  // time 0, so tests can check that the host gathers output events; a refused push is ignored.
  const clap_event_param_value echo = {
    { sizeof(clap_event_param_value), 0, 0, CLAP_EVENT_PARAM_VALUE, 0 }, 7, nullptr, -1, -1, -1, -1, 0.5
  };
  (void)process->out_events->try_push(process->out_events, &echo.header);
  return CLAP_PROCESS_CONTINUE;
}

// Only params and timer support are answered, which lets the host reach flush and on_timer; any
// other id gets null.
inline const void* GetExtension(const clap_plugin*, const char* id)
{
  if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &kParams;
  if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &kTimerSupport;
  return nullptr;
}

inline void OnMainThread(const clap_plugin*)
{
  Log("on_main_thread");
  if (fake.settings.restartOnMainThread) fake.host->request_restart(fake.host);
}

// plugin_data is null; no callback here reads it, since all state lives in fake.
inline clap_plugin plugin = { &kDescriptor,     nullptr,         &Init,  &Destroy, &Activate,     &Deactivate,
                              &StartProcessing, &StopProcessing, &Reset, &Process, &GetExtension, &OnMainThread };

inline std::uint32_t PluginCount(const clap_plugin_factory*)
{
  return 1;
}

inline const clap_plugin_descriptor* Descriptor(const clap_plugin_factory*, std::uint32_t index)
{
  // Any index but 0 gets null, matching the count of 1.
  return index == 0 ? &kDescriptor : nullptr;
}

// Returns the one static record without allocating, so Destroy has nothing to free.
inline const clap_plugin* CreatePlugin(const clap_plugin_factory*, const clap_host* host, const char* id)
{
  if (std::strcmp(id, kFakeId) != 0) return nullptr;
  fake.host = host;
  return &plugin;
}

inline const clap_plugin_factory kFactory = { &PluginCount, &Descriptor, &CreatePlugin };

// The path is copied first, so it is recorded even when entryInitResult is false and the load is
// refused.
inline bool EntryInit(const char* path)
{
  fake.initPath = path;
  return fake.settings.entryInitResult;
}

inline void EntryDeinit()
{
  ++fake.entryDeinits;
}

inline const void* GetFactory(const char* id)
{
  // With offerFactory false every id gets null, as for a library exposing no plug-in factory.
  return fake.settings.offerFactory && std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr;
}

} // namespace fake_detail

inline const clap_plugin_entry kFakeEntry = { CLAP_VERSION, &fake_detail::EntryInit, &fake_detail::EntryDeinit,
                                              &fake_detail::GetFactory };

// Forgets everything the previous test left and applies new settings.
inline void ResetFake(const FakeSettings& settings = {})
{
  // Replacing the whole struct clears calls, counters and captured events and sets host back to
  // null, so CreatePlugin must run again before any plug-in callback.
  fake = FakeState {};
  fake.settings = settings;
}

} // namespace kit::host::test
