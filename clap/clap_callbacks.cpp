// The plain functions the host calls through the plug-in record and the extension records:
// each finds the instance through plugin_data, calls its virtual, and lets nothing but a
// result escape into the host.
#include "clap/clap_callbacks.h"

#include "clap/clap_plugin_base.h"
#include "framework/guarded_call.h"

namespace kit
{

// A friend of the CLAP base, so that the callbacks move its lifecycle and gui states as they
// call in. Each lifecycle call takes its step first and calls in only when the step was allowed.
struct ClapCallbacks
{
  // Reads plugin_data as the ClapPluginBase the record belongs to, so every callback relies on
  // plugin_data pointing at that instance; a null record gives null rather than being
  // dereferenced.
  static ClapPluginBase* From(const clap_plugin* plugin) noexcept
  {
    return plugin ? static_cast<ClapPluginBase*>(plugin->plugin_data) : nullptr;
  }

  // Finds the instance and calls it under kit::Guarded: a record without one gives the failure.
  template <class Result, class Call>
  static Result Guarded(const clap_plugin* plugin, Result failure, Call call) noexcept
  {
    // A null record or a null plugin_data gives failure without calling anything, so each callback
    // below has one answer for "no instance" and for "the call failed".
    ClapPluginBase* self = From(plugin);
    // The lambda captures by reference, so call and self are used only for the length of this call
    // and nothing outlives it.
    return self ? kit::Guarded(failure, [&] { return call(*self); }) : failure;
  }

  // The same for callbacks with no result, where a missing instance simply does nothing.
  template <class Call>
  static void Guarded(const clap_plugin* plugin, Call call) noexcept
  {
    if (ClapPluginBase* self = From(plugin)) kit::Guarded([&] { call(*self); });
  }

  // The editor's window and the queues its ticks empty belong to the main thread: a call the
  // host's own thread check places elsewhere would race the main thread's, and is refused.
  template <class Result, class Call>
  static Result MainThreadOnly(const clap_plugin* plugin, Result failure, Call call) noexcept
  {
    // The thread check runs inside the guarded call, and a refused call returns the same failure
    // value as a missing instance, so the host cannot tell the two apart.
    return Guarded(plugin, failure,
                   [&](ClapPluginBase& self) { return self.HostSaysNotMainThread() ? failure : call(self); });
  }

  // For void gui and timer callbacks a refused call is dropped without any sign to the host.
  template <class Call>
  static void MainThreadOnly(const clap_plugin* plugin, Call call) noexcept
  {
    // Built on the void Guarded, so a record without an instance does nothing here as well.
    Guarded(plugin,
            [&](ClapPluginBase& self)
            {
              if (!self.HostSaysNotMainThread()) call(self);
            });
  }

  // SetLifecycle moves the state only from the listed states and reports whether it did, which is
  // how each lifecycle call below decides whether to call in.
  static bool Init(const clap_plugin* plugin) noexcept
  {
    return Guarded(plugin, false,
                   [](ClapPluginBase& self)
                   {
                     // Initialised already: the first init stands.
                     if (!self.SetLifecycle({ Lifecycle::kCreated }, Lifecycle::kInitialised)) return true;
                     // Host extensions are looked up before the virtual Init runs, and only once
                     // per instance, since a repeated init returns before reaching here.
                     self.FindHostExtensions();
                     // The state is already kInitialised when this runs, whatever the virtual
                     // returns.
                     return self.Init();
                   });
  }

  // Teardown runs whether or not the step to kDestroying was allowed; before only decides whether
  // a deactivation is still owed.
  static void Destroy(const clap_plugin* plugin) noexcept
  {
    // Without an instance there is nothing to tear down or delete.
    ClapPluginBase* self = From(plugin);
    if (!self) return;
    // The catch keeps the delete reachable: an exception from any teardown step skips the
    // remaining steps but still frees the instance.
    try
    {
      // Holds the state the instance was in, or nothing when it could not step to kDestroying, in
      // which case the active branch below is skipped.
      const std::optional<Lifecycle> before =
          self->SetLifecycle({ Lifecycle::kCreated, Lifecycle::kInitialised, Lifecycle::kActivating, Lifecycle::kActive,
                               Lifecycle::kProcessing },
                             Lifecycle::kDestroying);
      // The subclass hears of destruction before its editor, activation and queues are taken down.
      self->OnDestroying();
      // Only an editor that a create brought past kNone is destroyed.
      if (self->guiState != GuiState::kNone) self->DestroyGui();
      // Whatever the host left on goes with the instance.
      if (before == Lifecycle::kActive || before == Lifecycle::kProcessing)
      {
        self->Deactivate();
        self->activeSampleRate = 0.0;
      }
      // Work queued for the main thread is run off after deactivation and before the editor is
      // released.
      self->DrainMainThreadQueue();
      self->ReleaseEditor();
    }
    catch (...)
    {
    }
    // The instance is deleted here and nowhere else in this file, so the record must not be used
    // after destroy returns.
    delete self;
  }

  // A reactivation from kActive is allowed, so the host may change the sample rate without
  // deactivating first.
  static bool Activate(const clap_plugin* plugin, double sampleRate, uint32_t minFrames, uint32_t maxFrames) noexcept
  {
    // Every exit of the lambda leaves the state either at kActive or where it started; only an
    // exception from the steps before the virtual could differ.
    return Guarded(plugin, false,
                   [&](ClapPluginBase& self)
                   {
                     // Not before init, nor while processing: the audio thread is in the buffers.
                     const std::optional<Lifecycle> before =
                         self.SetLifecycle({ Lifecycle::kInitialised, Lifecycle::kActive }, Lifecycle::kActivating);
                     // A call from any other state, such as kCreated or kProcessing, fails without
                     // touching the instance.
                     if (!before) return false;
                     bool activated = false;
                     try
                     {
                       // The instance sits in kActivating while its virtual runs, so no other
                       // lifecycle step can be taken in the meantime.
                       activated = self.Activate(sampleRate, minFrames, maxFrames);
                     }
                     catch (...)
                     {
                       (void)self.SetLifecycle({ Lifecycle::kActivating }, *before);
                       // The state is restored first and the exception goes on to the outer guard,
                       // which turns it into the false result.
                       throw;
                     }
                     // A failed activation leaves the instance as it found it.
                     (void)self.SetLifecycle({ Lifecycle::kActivating }, activated ? Lifecycle::kActive : *before);
                     // Set only on success: an active instance at 44100 whose reactivation at
                     // 48000 fails returns to kActive with 44100 kept.
                     if (activated) self.activeSampleRate = sampleRate;
                     return activated;
                   });
  }

  // A deactivate from kInitialised or earlier is ignored.
  static void Deactivate(const clap_plugin* plugin) noexcept
  {
    // The state moves before the virtual runs, so the instance is already kInitialised while it
    // tears down.
    Guarded(plugin,
            [](ClapPluginBase& self)
            {
              // Processing the host did not stop ends with the activation.
              if (!self.SetLifecycle({ Lifecycle::kActive, Lifecycle::kProcessing }, Lifecycle::kInitialised)) return;
              // A zero rate marks that no activation is in force, the same value destroy leaves.
              self.activeSampleRate = 0.0;
              self.Deactivate();
            });
  }

  // Succeeds only from kActive.
  static bool StartProcessing(const clap_plugin* plugin) noexcept
  {
    // The state moves to kProcessing before the virtual runs and goes back to kActive when it
    // declines.
    return Guarded(plugin, false,
                   [](ClapPluginBase& self)
                   {
                     // Processing needs the buffers and designs of an activation.
                     if (!self.SetLifecycle({ Lifecycle::kActive }, Lifecycle::kProcessing)) return false;
                     // A true result leaves the state at kProcessing, which stop_processing,
                     // deactivate and destroy all accept.
                     if (self.StartProcessing()) return true;
                     (void)self.SetLifecycle({ Lifecycle::kProcessing }, Lifecycle::kActive);
                     return false;
                   });
  }

  // A stop without a start is ignored, since the state must be kProcessing.
  static void StopProcessing(const clap_plugin* plugin) noexcept
  {
    Guarded(plugin,
            [](ClapPluginBase& self)
            {
              // The virtual is only reached when the step to kActive was taken.
              if (self.SetLifecycle({ Lifecycle::kProcessing }, Lifecycle::kActive)) self.StopProcessing();
            });
  }

  // Reset is passed through in any state, with no lifecycle check.
  static void Reset(const clap_plugin* plugin) noexcept
  {
    // Only the guard stands between the host and the virtual here.
    Guarded(plugin, [](ClapPluginBase& self) { self.Reset(); });
  }

  // A record without an instance reports CLAP_PROCESS_ERROR.
  static clap_process_status Process(const clap_plugin* plugin, const clap_process* process) noexcept
  {
    ClapPluginBase* self = From(plugin);
    // The process pointer goes to the instance as the host gave it.
    return self ? self->Process(process) : CLAP_PROCESS_ERROR;
  }

  // No extension is offered through a record without an instance.
  static const void* GetExtension(const clap_plugin* plugin, const char* id) noexcept
  {
    // ExtensionFor takes a std::string_view, which cannot be built from a null pointer, so a null
    // id is answered before it is converted.
    if (!id) return nullptr;
    return Guarded(plugin, static_cast<const void*>(nullptr),
                   [id](ClapPluginBase& self) { return self.ExtensionFor(id); });
  }

  // The host calls this on the main thread after the plug-in asked for it.
  static void OnMainThread(const clap_plugin* plugin) noexcept
  {
    Guarded(plugin,
            [](ClapPluginBase& self)
            {
              // Queued work runs before the virtual OnMainThread, so the subclass sees its
              // results.
              self.DrainMainThreadQueue();
              self.OnMainThread();
            });
  }

  // Latency, tail, render.
  static uint32_t LatencyGet(const clap_plugin* plugin) noexcept
  {
    // Latency and tail report zero frames when there is no instance or the call fails.
    return Guarded(plugin, uint32_t(0), [](ClapPluginBase& self) { return self.LatencyGet(); });
  }
  static uint32_t TailGet(const clap_plugin* plugin) noexcept
  {
    // Zero is also the answer when the call fails.
    return Guarded(plugin, uint32_t(0), [](ClapPluginBase& self) { return self.TailGet(); });
  }
  static bool RenderHasHardRealtimeRequirement(const clap_plugin* plugin) noexcept
  {
    // False here reads to the host as "no hard realtime need", the same as a failure.
    return Guarded(plugin, false, [](ClapPluginBase& self) { return self.RenderHasHardRealtimeRequirement(); });
  }
  static bool RenderSet(const clap_plugin* plugin, clap_plugin_render_mode mode) noexcept
  {
    // The mode goes to the instance unchecked.
    return Guarded(plugin, false, [mode](ClapPluginBase& self) { return self.RenderSetMode(mode); });
  }

  // State.
  static bool StateSave(const clap_plugin* plugin, const clap_ostream* stream) noexcept
  {
    // Failure gives false for save and load.
    return Guarded(plugin, false, [stream](ClapPluginBase& self) { return self.StateSave(stream); });
  }
  static bool StateLoad(const clap_plugin* plugin, const clap_istream* stream) noexcept
  {
    // The stream pointer is passed to the instance as given.
    return Guarded(plugin, false, [stream](ClapPluginBase& self) { return self.StateLoad(stream); });
  }

  // Audio ports and their configurations.
  static uint32_t AudioPortsCount(const clap_plugin* plugin, bool isInput) noexcept
  {
    // Port queries report zero ports and false on failure, so a broken instance looks portless to
    // the host.
    return Guarded(plugin, uint32_t(0), [isInput](ClapPluginBase& self) { return self.AudioPortsCount(isInput); });
  }
  static bool AudioPortsGet(const clap_plugin* plugin, uint32_t index, bool isInput,
                            clap_audio_port_info* info) noexcept
  {
    return Guarded(plugin, false, [&](ClapPluginBase& self) { return self.AudioPortsGet(index, isInput, info); });
  }
  static uint32_t AudioPortsConfigCount(const clap_plugin* plugin) noexcept
  {
    return Guarded(plugin, uint32_t(0), [](ClapPluginBase& self) { return self.AudioPortsConfigCount(); });
  }
  static bool AudioPortsConfigGet(const clap_plugin* plugin, uint32_t index, clap_audio_ports_config* config) noexcept
  {
    return Guarded(plugin, false, [&](ClapPluginBase& self) { return self.AudioPortsConfigGet(index, config); });
  }
  static bool AudioPortsConfigSelect(const clap_plugin* plugin, clap_id configId) noexcept
  {
    return Guarded(plugin, false, [configId](ClapPluginBase& self) { return self.AudioPortsConfigSelect(configId); });
  }

  // Parameters.
  static uint32_t ParamsCount(const clap_plugin* plugin) noexcept
  {
    return Guarded(plugin, uint32_t(0), [](ClapPluginBase& self) { return self.ParamsCount(); });
  }
  static bool ParamsInfo(const clap_plugin* plugin, uint32_t index, clap_param_info* info) noexcept
  {
    return Guarded(plugin, false, [&](ClapPluginBase& self) { return self.ParamsInfo(index, info); });
  }
  static bool ParamsValue(const clap_plugin* plugin, clap_id id, double* value) noexcept
  {
    return Guarded(plugin, false, [&](ClapPluginBase& self) { return self.ParamsValue(id, value); });
  }
  static bool ParamsValueToText(const clap_plugin* plugin, clap_id id, double value, char* text,
                                uint32_t capacity) noexcept
  {
    return Guarded(plugin, false,
                   [&](ClapPluginBase& self) { return self.ParamsValueToText(id, value, text, capacity); });
  }
  static bool ParamsTextToValue(const clap_plugin* plugin, clap_id id, const char* text, double* value) noexcept
  {
    return Guarded(plugin, false, [&](ClapPluginBase& self) { return self.ParamsTextToValue(id, text, value); });
  }
  static void ParamsFlush(const clap_plugin* plugin, const clap_input_events* in,
                          const clap_output_events* out) noexcept
  {
    ClapPluginBase* self = From(plugin);
    if (self) self->ParamsFlush(in, out);
  }

  // Note ports.
  static uint32_t NotePortsCount(const clap_plugin* plugin, bool isInput) noexcept
  {
    return Guarded(plugin, uint32_t(0), [isInput](ClapPluginBase& self) { return self.NotePortsCount(isInput); });
  }
  static bool NotePortsGet(const clap_plugin* plugin, uint32_t index, bool isInput, clap_note_port_info* info) noexcept
  {
    return Guarded(plugin, false, [&](ClapPluginBase& self) { return self.NotePortsGet(index, isInput, info); });
  }

  // The editor's window.
  static bool GuiIsApiSupported(const clap_plugin* plugin, const char* api, bool isFloating) noexcept
  {
    // Every gui call goes through MainThreadOnly, so one made on another thread fails or is
    // dropped.
    return MainThreadOnly(plugin, false, [&](ClapPluginBase& self) { return self.GuiIsApiSupported(api, isFloating); });
  }
  static bool GuiGetPreferredApi(const clap_plugin* plugin, const char** api, bool* isFloating) noexcept
  {
    return MainThreadOnly(plugin, false,
                          [&](ClapPluginBase& self) { return self.GuiGetPreferredApi(api, isFloating); });
  }
  static bool GuiCreate(const clap_plugin* plugin, const char* api, bool isFloating) noexcept
  {
    return MainThreadOnly(plugin, false,
                          [&](ClapPluginBase& self)
                          {
                            // The requested api is stored before the virtual runs, with null
                            // stored as an empty string, and it stays stored even when creation
                            // fails.
                            self.guiApi.Set(api ? api : "");
                            const bool created = self.GuiCreate(api, isFloating);
                            // A second create keeps the editor the first one opened.
                            if (created && self.guiState == GuiState::kNone) self.guiState = GuiState::kCreated;
                            return created;
                          });
  }
  static void GuiDestroy(const clap_plugin* plugin) noexcept
  {
    // Refused off the main thread like the other gui calls.
    MainThreadOnly(plugin, [](ClapPluginBase& self) { self.DestroyGui(); });
  }
  static bool GuiSetScale(const clap_plugin* plugin, double scale) noexcept
  {
    return MainThreadOnly(plugin, false, [scale](ClapPluginBase& self) { return self.GuiSetScale(scale); });
  }
  static bool GuiGetSize(const clap_plugin* plugin, uint32_t* width, uint32_t* height) noexcept
  {
    return MainThreadOnly(plugin, false, [&](ClapPluginBase& self) { return self.GuiGetSize(width, height); });
  }
  static bool GuiCanResize(const clap_plugin* plugin) noexcept
  {
    return MainThreadOnly(plugin, false, [](ClapPluginBase& self) { return self.GuiCanResize(); });
  }
  static bool GuiGetResizeHints(const clap_plugin* plugin, clap_gui_resize_hints* hints) noexcept
  {
    return MainThreadOnly(plugin, false, [hints](ClapPluginBase& self) { return self.GuiGetResizeHints(hints); });
  }
  static bool GuiAdjustSize(const clap_plugin* plugin, uint32_t* width, uint32_t* height) noexcept
  {
    return MainThreadOnly(plugin, false, [&](ClapPluginBase& self) { return self.GuiAdjustSize(width, height); });
  }
  static bool GuiSetSize(const clap_plugin* plugin, uint32_t width, uint32_t height) noexcept
  {
    return MainThreadOnly(plugin, false, [&](ClapPluginBase& self) { return self.GuiSetSize(width, height); });
  }
  static bool GuiSetParent(const clap_plugin* plugin, const clap_window* window) noexcept
  {
    // The state check runs first, so the virtual is not reached before a successful create.
    return MainThreadOnly(plugin, false,
                          [window](ClapPluginBase& self)
                          {
                            // A window opened before create would outlive the editor's own life.
                            return self.guiState != GuiState::kNone && self.GuiSetParent(window);
                          });
  }
  static bool GuiSetTransient(const clap_plugin* plugin, const clap_window* window) noexcept
  {
    return MainThreadOnly(plugin, false, [window](ClapPluginBase& self) { return self.GuiSetTransient(window); });
  }
  static void GuiSuggestTitle(const clap_plugin* plugin, const char* title) noexcept
  {
    MainThreadOnly(plugin, [title](ClapPluginBase& self) { self.GuiSuggestTitle(title); });
  }
  static bool GuiShow(const clap_plugin* plugin) noexcept
  {
    return MainThreadOnly(plugin, false, [](ClapPluginBase& self) { return self.GuiShow(); });
  }
  static bool GuiHide(const clap_plugin* plugin) noexcept
  {
    return MainThreadOnly(plugin, false, [](ClapPluginBase& self) { return self.GuiHide(); });
  }

  // Timer support.
  static void OnTimer(const clap_plugin* plugin, clap_id timerId) noexcept
  {
    // Timer ticks that arrive on another thread are dropped.
    MainThreadOnly(plugin, [timerId](ClapPluginBase& self) { self.OnTimer(timerId); });
  }

  // Posix fd support.
  static void OnFd(const clap_plugin* plugin, int fd, clap_posix_fd_flags_t flags) noexcept
  {
    // Descriptor events that arrive on another thread are dropped, as timer ticks are.
    MainThreadOnly(plugin, [fd, flags](ClapPluginBase& self) { self.OnPosixFd(fd, flags); });
  }
};

namespace
{

// These records are shared by every instance: each callback finds its instance from the
// clap_plugin the host passes, so one static record serves them all.
constexpr clap_plugin_latency kLatencyExtension { ClapCallbacks::LatencyGet };
constexpr clap_plugin_tail kTailExtension { ClapCallbacks::TailGet };
constexpr clap_plugin_render kRenderExtension { ClapCallbacks::RenderHasHardRealtimeRequirement,
                                                ClapCallbacks::RenderSet };
constexpr clap_plugin_state kStateExtension { ClapCallbacks::StateSave, ClapCallbacks::StateLoad };
constexpr clap_plugin_audio_ports kAudioPortsExtension { ClapCallbacks::AudioPortsCount, ClapCallbacks::AudioPortsGet };
constexpr clap_plugin_audio_ports_config kAudioPortsConfigExtension { ClapCallbacks::AudioPortsConfigCount,
                                                                      ClapCallbacks::AudioPortsConfigGet,
                                                                      ClapCallbacks::AudioPortsConfigSelect };
constexpr clap_plugin_params kParamsExtension { ClapCallbacks::ParamsCount,       ClapCallbacks::ParamsInfo,
                                                ClapCallbacks::ParamsValue,       ClapCallbacks::ParamsValueToText,
                                                ClapCallbacks::ParamsTextToValue, ClapCallbacks::ParamsFlush };
constexpr clap_plugin_note_ports kNotePortsExtension { ClapCallbacks::NotePortsCount, ClapCallbacks::NotePortsGet };
constexpr clap_plugin_timer_support kTimerSupportExtension { ClapCallbacks::OnTimer };
constexpr clap_plugin_posix_fd_support kPosixFdSupportExtension { ClapCallbacks::OnFd };
constexpr clap_plugin_gui kGuiExtension {
  ClapCallbacks::GuiIsApiSupported, ClapCallbacks::GuiGetPreferredApi,
  ClapCallbacks::GuiCreate,         ClapCallbacks::GuiDestroy,
  ClapCallbacks::GuiSetScale,       ClapCallbacks::GuiGetSize,
  ClapCallbacks::GuiCanResize,      ClapCallbacks::GuiGetResizeHints,
  ClapCallbacks::GuiAdjustSize,     ClapCallbacks::GuiSetSize,
  ClapCallbacks::GuiSetParent,      ClapCallbacks::GuiSetTransient,
  ClapCallbacks::GuiSuggestTitle,   ClapCallbacks::GuiShow,
  ClapCallbacks::GuiHide,
};

} // namespace

// Only the ten callback fields are written; plugin_data must already point at the ClapPluginBase
// for From to find it.
void InstallPluginCallbacks(clap_plugin& record) noexcept
{
  record.init = ClapCallbacks::Init;
  record.destroy = ClapCallbacks::Destroy;
  record.activate = ClapCallbacks::Activate;
  record.deactivate = ClapCallbacks::Deactivate;
  record.start_processing = ClapCallbacks::StartProcessing;
  record.stop_processing = ClapCallbacks::StopProcessing;
  record.reset = ClapCallbacks::Reset;
  record.process = ClapCallbacks::Process;
  // get_extension goes through ExtensionFor, which hands out the static records below.
  record.get_extension = ClapCallbacks::GetExtension;
  record.on_main_thread = ClapCallbacks::OnMainThread;
}

const void* ClapPluginBase::ExtensionFor(std::string_view id)
{
  // A subclass's own answer is tried first, so it can override any of the standard ids below.
  if (const void* own = PluginSpecificExtension(id)) return own;
  // Each standard record is offered only when its Implements check agrees; ids the instance does
  // not implement give null.
  if (id == CLAP_EXT_STATE && ImplementsState()) return &kStateExtension;
  if (id == CLAP_EXT_RENDER && ImplementsRender()) return &kRenderExtension;
  if (id == CLAP_EXT_LATENCY && ImplementsLatency()) return &kLatencyExtension;
  if (id == CLAP_EXT_AUDIO_PORTS && ImplementsAudioPorts()) return &kAudioPortsExtension;
  if (id == CLAP_EXT_AUDIO_PORTS_CONFIG && ImplementsAudioPortsConfig()) return &kAudioPortsConfigExtension;
  if (id == CLAP_EXT_PARAMS && ImplementsParams()) return &kParamsExtension;
  if (id == CLAP_EXT_NOTE_PORTS && ImplementsNotePorts()) return &kNotePortsExtension;
  if (id == CLAP_EXT_TIMER_SUPPORT && ImplementsTimerSupport()) return &kTimerSupportExtension;
  if (id == CLAP_EXT_POSIX_FD_SUPPORT && ImplementsPosixFdSupport()) return &kPosixFdSupportExtension;
  if (id == CLAP_EXT_GUI && ImplementsGui()) return &kGuiExtension;
  if (id == CLAP_EXT_TAIL && ImplementsTail()) return &kTailExtension;
  // An id no check matched gives null.
  return nullptr;
}

} // namespace kit
