// The CLAP face of a plug-in instance: the clap_plugin record the host holds, the host's
// extensions, the lifecycle and gui states, the table that answers get_extension, the
// main-thread work queue and the host log. Every CLAP callback lands in one virtual here, which
// IClapBinding overrides. Callbacks come on the threads CLAP assigns; the queue is safe from any
// thread.
#pragma once

#include "clap/clap_abi.h"
#include "framework/fixed_text.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string_view>

namespace kit
{

// The host record and the host extensions this plug-in uses; null when the host has none.
struct HostLink
{
  const clap_host* host = nullptr;
  const clap_host_log* log = nullptr;
  const clap_host_thread_check* threadCheck = nullptr;
  const clap_host_timer_support* timerSupport = nullptr;
  const clap_host_posix_fd_support* posixFdSupport = nullptr;
  const clap_host_latency* latency = nullptr;
  const clap_host_gui* gui = nullptr;
  const clap_host_params* params = nullptr;
  const clap_host_track_info* trackInfo = nullptr;
};

// Where the host has taken the instance.
enum class Lifecycle : std::uint8_t
{
  kCreated,     // made by the factory; init not called yet
  kInitialised, // init ran; inactive, also again after deactivate
  kActivating,  // the activate virtual runs; no block is processed meanwhile
  kActive,      // activated: buffers and designs are sized for the activation's rate
  kProcessing,  // active, between start_processing and stop_processing
  kDestroying,  // destroy has begun: queued work, ticks and window services do nothing more
};

// Where the host has taken the editor's gui. Main thread.
enum class GuiState : std::uint8_t
{
  kNone,    // no gui: before create, or after destroy
  kCreated, // created for an embedded window; no parent yet, or the last set_parent failed
  kOpen,    // the editor's window is open in the host's parent window
  kHidden,  // a parent is known, the editor is closed: hidden, or its window was lost
};

class ClapPluginBase
{
public:
  ClapPluginBase(const clap_plugin_descriptor* descriptor, const clap_host* host);
  ClapPluginBase(const ClapPluginBase&) = delete;
  ClapPluginBase& operator=(const ClapPluginBase&) = delete;

  // The record handed to the host; its plugin_data points back at this base.
  [[nodiscard]] const clap_plugin* PluginRecord() const noexcept { return &plugin; }

  // Virtual operations; each extension group opens with the predicate that decides whether
  // get_extension offers it.

  virtual ~ClapPluginBase();
  [[nodiscard]] virtual bool Init();
  [[nodiscard]] virtual bool Activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
  virtual void Deactivate();
  // Audio thread.
  [[nodiscard]] virtual bool StartProcessing();
  // Audio thread.
  virtual void StopProcessing();
  // Audio thread.
  [[nodiscard]] virtual clap_process_status Process(const clap_process* process) noexcept;
  // Audio thread.
  virtual void Reset();
  virtual void OnMainThread();
  [[nodiscard]] virtual const void* PluginSpecificExtension(std::string_view id);
  [[nodiscard]] virtual bool DraftExtensionsEnabled() const;
  [[nodiscard]] virtual bool ImplementsLatency() const;
  [[nodiscard]] virtual std::uint32_t LatencyGet();
  [[nodiscard]] virtual bool ImplementsTail() const;
  [[nodiscard]] virtual std::uint32_t TailGet();
  [[nodiscard]] virtual bool ImplementsRender() const;
  [[nodiscard]] virtual bool RenderHasHardRealtimeRequirement();
  [[nodiscard]] virtual bool RenderSetMode(clap_plugin_render_mode mode);
  [[nodiscard]] virtual bool ImplementsState() const;
  [[nodiscard]] virtual bool StateSave(const clap_ostream* stream);
  [[nodiscard]] virtual bool StateLoad(const clap_istream* stream);
  [[nodiscard]] virtual bool ImplementsAudioPorts() const;
  [[nodiscard]] virtual std::uint32_t AudioPortsCount(bool isInput);
  [[nodiscard]] virtual bool AudioPortsGet(std::uint32_t index, bool isInput, clap_audio_port_info* info);
  [[nodiscard]] virtual bool ImplementsAudioPortsConfig() const;
  [[nodiscard]] virtual std::uint32_t AudioPortsConfigCount();
  [[nodiscard]] virtual bool AudioPortsConfigGet(std::uint32_t index, clap_audio_ports_config* config);
  [[nodiscard]] virtual bool AudioPortsConfigSelect(clap_id configId);
  [[nodiscard]] virtual bool ImplementsParams() const;
  [[nodiscard]] virtual std::uint32_t ParamsCount();
  [[nodiscard]] virtual bool ParamsInfo(std::uint32_t index, clap_param_info* info);
  [[nodiscard]] virtual bool ParamsValue(clap_id id, double* value);
  [[nodiscard]] virtual bool ParamsValueToText(clap_id id, double value, char* text, std::uint32_t capacity);
  [[nodiscard]] virtual bool ParamsTextToValue(clap_id id, const char* text, double* value);
  // Audio thread while processing, main thread otherwise.
  virtual void ParamsFlush(const clap_input_events* in, const clap_output_events* out) noexcept;
  [[nodiscard]] virtual bool IsValidParamId(clap_id id);
  [[nodiscard]] virtual bool ImplementsNotePorts() const;
  [[nodiscard]] virtual std::uint32_t NotePortsCount(bool isInput);
  [[nodiscard]] virtual bool NotePortsGet(std::uint32_t index, bool isInput, clap_note_port_info* info);
  [[nodiscard]] virtual bool ImplementsTimerSupport() const;
  virtual void OnTimer(clap_id timerId);
  [[nodiscard]] virtual bool ImplementsPosixFdSupport() const;
  virtual void OnPosixFd(int fd, clap_posix_fd_flags_t flags);
  [[nodiscard]] virtual bool ImplementsGui() const;
  [[nodiscard]] virtual bool GuiIsApiSupported(const char* api, bool isFloating);
  [[nodiscard]] virtual bool GuiGetPreferredApi(const char** api, bool* isFloating);
  [[nodiscard]] virtual bool GuiCreate(const char* api, bool isFloating);
  virtual void GuiDestroy();
  [[nodiscard]] virtual bool GuiSetScale(double scale);
  [[nodiscard]] virtual bool GuiShow();
  [[nodiscard]] virtual bool GuiHide();
  [[nodiscard]] virtual bool GuiGetSize(std::uint32_t* width, std::uint32_t* height);
  [[nodiscard]] virtual bool GuiCanResize();
  [[nodiscard]] virtual bool GuiGetResizeHints(clap_gui_resize_hints* hints);
  [[nodiscard]] virtual bool GuiAdjustSize(std::uint32_t* width, std::uint32_t* height);
  [[nodiscard]] virtual bool GuiSetSize(std::uint32_t width, std::uint32_t height);
  virtual void GuiSuggestTitle(const char* title);
  [[nodiscard]] virtual bool GuiSetParent(const clap_window* window);
  [[nodiscard]] virtual bool GuiSetTransient(const clap_window* window);
  // The host broke a rule of the standard; message says which.
  virtual void OnMisbehaviour(clap_log_severity severity, std::string_view message);
  // The first step of destroy, before anything is torn down: stops whatever could still call
  // into the instance (its timers, its watched descriptor).
  virtual void OnDestroying();
  // The last step of destroy before the object is deleted: an editor still alive goes while
  // the plug-in its controls show is whole.
  virtual void ReleaseEditor();

  // Any thread. Runs work on the host's main thread: at once when the caller is on it,
  // otherwise queued and the host asked for a callback.
  void PostToMainThread(std::function<void()> work);
  // True only when the host offers a complete thread check and it answers that the calling
  // thread is not the main thread; without one nothing is known and nothing is refused.
  [[nodiscard]] bool HostSaysNotMainThread() const;
  // Main thread. Runs queued work until the queue is empty, without holding its lock.
  void DrainMainThreadQueue();
  // Main thread. To the host's log, or one line on the standard error stream.
  void HostLog(clap_log_severity severity, std::string_view text) const;

  // Any thread.
  [[nodiscard]] Lifecycle CurrentLifecycle() const noexcept { return lifecycle.load(std::memory_order_acquire); }
  // Activated, processing or not: a block may be processed.
  [[nodiscard]] bool IsActive() const noexcept;
  [[nodiscard]] bool IsDestroying() const noexcept { return CurrentLifecycle() == Lifecycle::kDestroying; }

  // Whether state `to` may follow state `from`: the steps of the order CLAP gives the lifecycle
  // calls, and those out of it this instance bears (activate again without deactivate,
  // deactivate while processing, destroy at any stage).
  [[nodiscard]] static constexpr bool MayFollow(Lifecycle from, Lifecycle to) noexcept;

protected:
  // Main thread, at init: queries the host's extensions in a fixed order.
  void FindHostExtensions();
  // The one way the lifecycle changes: to `to`, when the instance is in one of the states
  // `from` names and `to` may follow it; answers the state it left. Nothing changes, and
  // nothing is answered, when the host called out of order. Any thread: start and stop
  // processing come on the audio thread, which reads the state in every process call.
  [[nodiscard]] std::optional<Lifecycle> SetLifecycle(std::initializer_list<Lifecycle> from, Lifecycle to) noexcept;

  HostLink hostLink;
  clap_plugin plugin {};
  double activeSampleRate = 0.0;       // of the current activation; 0 when inactive
  FixedText<32> guiApi;                // the window API the host created the gui for
  GuiState guiState = GuiState::kNone; // main thread

private:
  friend struct ClapCallbacks;

  // The get_extension table: the plug-in's own lookup first, then each offered extension.
  [[nodiscard]] const void* ExtensionFor(std::string_view id);
  // The gui's destroy; no gui is left.
  void DestroyGui();

  // Written by the host's lifecycle calls on the main and the audio thread; read by the audio
  // thread, the tickers and queued work.
  std::atomic<Lifecycle> lifecycle { Lifecycle::kCreated };
  static_assert(std::atomic<Lifecycle>::is_always_lock_free);

  std::mutex mainThreadQueueMutex;
  std::deque<std::function<void()>> mainThreadQueue;
};

constexpr bool ClapPluginBase::MayFollow(Lifecycle from, Lifecycle to) noexcept
{
  using enum Lifecycle;
  switch (to)
  {
  case kCreated:
    return false;
  case kInitialised: // init; deactivate; a first activation that failed
    return from == kCreated || from == kActive || from == kProcessing || from == kActivating;
  case kActivating: // activate, also again while active
    return from == kInitialised || from == kActive;
  case kActive: // activated, or a repeated activation failed and the one before stands; stop processing
    return from == kActivating || from == kProcessing;
  case kProcessing: // start processing
    return from == kActive;
  case kDestroying: // destroy
    return from != kDestroying;
  }
  return false;
}

} // namespace kit
