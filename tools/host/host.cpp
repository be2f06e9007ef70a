/*
 * Implements the test host. The constructor fills the clap_host record and each host-extension
 * record with HostCallbacks functions, or with null where HostConfig asks. It also stores this in
 * host_data, so every callback can find its Host again through From. Each callback first notes the
 * call, with the phase and the calling thread's role, in the journal. It then records its
 * arguments and answers from the configuration, the timer and descriptor maps, or a handler the
 * test installed. Requests made from any thread land in atomics and an eventfd, which the
 * main-thread loop drains and then takes.
 */
#include "tools/host/host.h"

#include <cstring>
#include <string_view>
#include <utility>

#include <sys/eventfd.h>
#include <unistd.h>

namespace kit::host
{

// The plain functions behind the records. Each notes the call, then answers as configured.
struct HostCallbacks
{
  static const void* GetExtension(const clap_host* record, const char* id) noexcept
  {
    // The id asked for is journalled before the answer, even when it is null or refused, so a
    // query for an extension that is not offered still shows up.
    Host& host = Host::From(record);
    host.Note(HostFunction::GetExtension);
    host.journal.AddExtensionQuery(id);
    return host.Extension(id);
  }

  static void RequestRestart(const clap_host* record) noexcept
  {
    Host& host = Host::From(record);
    host.Note(HostFunction::RequestRestart);
    // The release store pairs with the acq_rel exchange in TakeRestartRequest, so the main thread
    // sees a request made on any thread.
    host.restartRequested.store(true, std::memory_order_release);
  }

  static void RequestProcess(const clap_host* record) noexcept
  {
    Host::From(record).Note(HostFunction::RequestProcess);
  }

  static void RequestCallback(const clap_host* record) noexcept
  {
    // The flag is set before the eventfd is counted up, so a loop woken by the descriptor always
    // finds the request there to take.
    Host& host = Host::From(record);
    host.Note(HostFunction::RequestCallback);
    host.callbackRequested.store(true, std::memory_order_release);
    // callbackWake is -1 when eventfd failed in the constructor; the flag alone then carries the
    // request.
    if (host.callbackWake >= 0)
    {
      const std::uint64_t one = 1;
      // Only a counter at its limit refuses, and then the loop is awake already.
      [[maybe_unused]] const ssize_t written = ::write(host.callbackWake, &one, sizeof one);
    }
    // Checking the atomic first keeps a request with no handler from taking callbackHandlerMutex
    // at all.
    if (!host.hasCallbackHandler.load(std::memory_order_acquire)) return;
    // The handler is copied under the lock and called after the lock is released, so it may take
    // its own locks or call SetCallbackRequestHandler without deadlocking on callbackHandlerMutex.
    std::function<void()> handler;
    {
      const std::lock_guard lock(host.callbackHandlerMutex);
      handler = host.callbackHandler;
    }
    if (!handler) return;
    // Exceptions are swallowed because this function is noexcept, and an exception escaping it
    // would terminate the program.
    try
    {
      handler();
    }
    catch (...)
    {
    }
  }

  static void Log(const clap_host* record, clap_log_severity severity, const char* text) noexcept
  {
    Host& host = Host::From(record);
    host.Note(HostFunction::Log);
    host.journal.AddLog(severity, text);
  }

  static bool IsMainThread(const clap_host* record) noexcept
  {
    Host& host = Host::From(record);
    host.Note(HostFunction::IsMainThread);
    // ByRole asks thread_roles for the calling thread's role; the other two answers ignore the
    // thread entirely.
    switch (host.config.threadCheck)
    {
    case ThreadCheckAnswer::ByRole:
      return host.RoleOfCallingThread() == ThreadRole::Main;
    case ThreadCheckAnswer::AlwaysMain:
      return true;
    case ThreadCheckAnswer::NeverMain:
      return false;
    }
    // Reached only for a threadCheck value outside the enum's three named cases.
    return false;
  }

  static bool IsAudioThread(const clap_host* record) noexcept
  {
    Host& host = Host::From(record);
    host.Note(HostFunction::IsAudioThread);
    // Only ByRole can answer true here; AlwaysMain and NeverMain both answer false for the audio
    // thread.
    return host.config.threadCheck == ThreadCheckAnswer::ByRole && host.RoleOfCallingThread() == ThreadRole::Audio;
  }

  static void ParamsRescan(const clap_host* record, clap_param_rescan_flags flags) noexcept
  {
    Host& host = Host::From(record);
    host.Note(HostFunction::ParamsRescan);
    host.journal.AddParamRescan(flags);
  }

  static void ParamsClear(const clap_host* record, clap_id paramId, clap_param_clear_flags flags) noexcept
  {
    Host& host = Host::From(record);
    host.Note(HostFunction::ParamsClear);
    host.journal.AddParamClear({ paramId, flags });
  }

  static void ParamsRequestFlush(const clap_host* record) noexcept
  {
    Host::From(record).Note(HostFunction::ParamsRequestFlush);
  }

  static void LatencyChanged(const clap_host* record) noexcept
  {
    Host::From(record).Note(HostFunction::LatencyChanged);
  }

  static void StateMarkDirty(const clap_host* record) noexcept
  {
    Host::From(record).Note(HostFunction::StateMarkDirty);
  }

  static bool RegisterTimer(const clap_host* record, std::uint32_t periodMs, clap_id* timerId) noexcept
  {
    Host& host = Host::From(record);
    host.Note(HostFunction::RegisterTimer);
    // A nonzero timerCallbacks means an on_timer CallbackScope is open, so registering now changes
    // the timer map while the loop may still be walking it; the journal marks that.
    if (host.timerCallbacks.load() > 0) host.journal.AddRecordChangeInsideCallback(HostFunction::RegisterTimer);
    // A refused registration (null out-pointer or configured failure) is noted as a call but not
    // as a timer registration, and *timerId is left untouched.
    if (!timerId || !host.config.timerRegistrationSucceeds) return false;
    clap_id id = CLAP_INVALID_ID;
    {
      const std::lock_guard lock(host.timerMutex);
      // Ids start at 1 and grow by one per success, so the first three registrations get 1, 2 and
      // 3, and an id freed by UnregisterTimer is not handed out again.
      id = host.nextTimerId++;
      host.timers[id] = periodMs;
    }
    host.journal.AddTimerRegistration({ id, periodMs });
    *timerId = id;
    return true;
  }

  static bool UnregisterTimer(const clap_host* record, clap_id timerId) noexcept
  {
    Host& host = Host::From(record);
    host.Note(HostFunction::UnregisterTimer);
    if (host.timerCallbacks.load() > 0) host.journal.AddRecordChangeInsideCallback(HostFunction::UnregisterTimer);
    // Every attempt is journalled, an unknown id too; the return value tells whether a live timer
    // was actually removed.
    host.journal.AddTimerUnregistration(timerId);
    const std::lock_guard lock(host.timerMutex);
    return host.timers.erase(timerId) == 1;
  }

  static bool TrackInfoGet(const clap_host* record, clap_track_info* info) noexcept
  {
    Host& host = Host::From(record);
    host.Note(HostFunction::TrackInfoGet);
    // With trackInfoSucceeds false the caller's record is left untouched.
    if (!info || !host.config.trackInfoSucceeds) return false;
    *info = {};
    info->flags = host.config.trackInfoFlags;
    std::strncpy(info->name, "Track 1", sizeof info->name - 1);
    info->audio_channel_count = host.config.trackChannelCount;
    // Only 1 or 2 channels get a port type; any other count, 0 included, leaves audio_port_type
    // null while audio_channel_count keeps the configured number.
    info->audio_port_type = host.config.trackChannelCount == 1   ? CLAP_PORT_MONO
                            : host.config.trackChannelCount == 2 ? CLAP_PORT_STEREO
                                                                 : nullptr;
    return true;
  }

  static void GuiResizeHintsChanged(const clap_host* record) noexcept
  {
    Host::From(record).Note(HostFunction::GuiResizeHintsChanged);
  }

  static bool GuiRequestResize(const clap_host* record, std::uint32_t width, std::uint32_t height) noexcept
  {
    Host& host = Host::From(record);
    host.Note(HostFunction::GuiRequestResize);
    // Journalled before answering, so a request whose handler throws is still recorded.
    host.journal.AddResizeRequest({ width, height });
    // Copied under resizeMutex and called outside it, so the handler may block or call
    // SetResizeHandler itself.
    std::function<bool(std::uint32_t, std::uint32_t)> handler;
    {
      const std::lock_guard lock(host.resizeMutex);
      handler = host.resizeHandler;
    }
    if (!handler) return host.config.resizeRequestSucceeds;
    try
    {
      return handler(width, height);
    }
    catch (...)
    {
      // A throwing handler counts as a refused resize, since the noexcept callback must not let
      // the exception escape.
      return false;
    }
  }

  static bool GuiRequestShow(const clap_host* record) noexcept
  {
    Host::From(record).Note(HostFunction::GuiRequestShow);
    return true;
  }

  static bool GuiRequestHide(const clap_host* record) noexcept
  {
    Host::From(record).Note(HostFunction::GuiRequestHide);
    return true;
  }

  static void GuiClosed(const clap_host* record, bool wasDestroyed) noexcept
  {
    Host& host = Host::From(record);
    host.Note(HostFunction::GuiClosed);
    host.journal.AddGuiClosed(wasDestroyed);
  }

  static bool PosixFdRegister(const clap_host* record, int fd, clap_posix_fd_flags_t flags) noexcept
  {
    Host& host = Host::From(record);
    host.Note(HostFunction::PosixFdRegister);
    // Journalled before validation, so a negative fd or a configured refusal is still visible to
    // the test.
    host.journal.AddDescriptorRegistration({ fd, flags });
    if (fd < 0 || !host.config.descriptorRegistrationSucceeds) return false;
    const std::lock_guard lock(host.descriptorMutex);
    // emplace does not overwrite, so registering an fd already present returns false and keeps its
    // first flags.
    return host.descriptors.emplace(fd, flags).second;
  }

  static bool PosixFdModify(const clap_host* record, int fd, clap_posix_fd_flags_t flags) noexcept
  {
    Host& host = Host::From(record);
    host.Note(HostFunction::PosixFdModify);
    // descriptorInCallback holds the fd whose on_fd scope is open; changing that same fd's entry
    // from inside its own callback is journalled.
    if (fd == host.descriptorInCallback.load()) host.journal.AddRecordChangeInsideCallback(HostFunction::PosixFdModify);
    host.journal.AddDescriptorModification({ fd, flags });
    const std::lock_guard lock(host.descriptorMutex);
    const auto found = host.descriptors.find(fd);
    // Modifying an fd that was never registered fails without adding it.
    if (found == host.descriptors.end()) return false;
    found->second = flags;
    return true;
  }

  static bool PosixFdUnregister(const clap_host* record, int fd) noexcept
  {
    Host& host = Host::From(record);
    host.Note(HostFunction::PosixFdUnregister);
    if (fd == host.descriptorInCallback.load())
      host.journal.AddRecordChangeInsideCallback(HostFunction::PosixFdUnregister);
    host.journal.AddDescriptorUnregistration(fd);
    const std::lock_guard lock(host.descriptorMutex);
    // As with timers, the attempt is journalled whether or not the fd was registered; true only
    // when an entry was removed.
    return host.descriptors.erase(fd) == 1;
  }
};

namespace
{

// The function itself, or null when the configuration leaves it out.
template <class Function>
Function Offer(const HostConfig& config, HostFunction which, Function function)
{
  // Membership in nullFunctions alone decides; with the default empty set every function is
  // offered.
  return config.nullFunctions.count(which) ? nullptr : function;
}

const char* OptionalText(const std::optional<std::string>& text)
{
  // nullopt maps to a null pointer; otherwise the pointer refers into config, which lives as long
  // as the Host.
  return text ? text->c_str() : nullptr;
}

} // namespace

// journal is built from config.journalLimit, which relies on config being declared before journal
// in Host; mainThread becomes the constructing thread.
Host::Host(HostConfig hostConfig)
    : config(std::move(hostConfig))
    , mainThread(std::this_thread::get_id())
    , journal(config.journalLimit)
{
  using F = HostFunction;
  using C = HostCallbacks;
  record.clap_version = CLAP_VERSION;
  // From casts host_data back to this Host, so the records handed out are tied to this object's
  // address.
  record.host_data = this;
  record.name = OptionalText(config.name);
  record.vendor = "Ombrix";
  record.url = "";
  record.version = OptionalText(config.version);
  record.get_extension = Offer(config, F::GetExtension, &C::GetExtension);
  record.request_restart = Offer(config, F::RequestRestart, &C::RequestRestart);
  record.request_process = Offer(config, F::RequestProcess, &C::RequestProcess);
  record.request_callback = Offer(config, F::RequestCallback, &C::RequestCallback);

  log.log = Offer(config, F::Log, &C::Log);
  threadCheck.is_main_thread = Offer(config, F::IsMainThread, &C::IsMainThread);
  threadCheck.is_audio_thread = Offer(config, F::IsAudioThread, &C::IsAudioThread);
  params.rescan = Offer(config, F::ParamsRescan, &C::ParamsRescan);
  params.clear = Offer(config, F::ParamsClear, &C::ParamsClear);
  params.request_flush = Offer(config, F::ParamsRequestFlush, &C::ParamsRequestFlush);
  latency.changed = Offer(config, F::LatencyChanged, &C::LatencyChanged);
  state.mark_dirty = Offer(config, F::StateMarkDirty, &C::StateMarkDirty);
  timerSupport.register_timer = Offer(config, F::RegisterTimer, &C::RegisterTimer);
  timerSupport.unregister_timer = Offer(config, F::UnregisterTimer, &C::UnregisterTimer);
  trackInfo.get = Offer(config, F::TrackInfoGet, &C::TrackInfoGet);
  gui.resize_hints_changed = Offer(config, F::GuiResizeHintsChanged, &C::GuiResizeHintsChanged);
  gui.request_resize = Offer(config, F::GuiRequestResize, &C::GuiRequestResize);
  gui.request_show = Offer(config, F::GuiRequestShow, &C::GuiRequestShow);
  gui.request_hide = Offer(config, F::GuiRequestHide, &C::GuiRequestHide);
  gui.closed = Offer(config, F::GuiClosed, &C::GuiClosed);
  posixFdSupport.register_fd = Offer(config, F::PosixFdRegister, &C::PosixFdRegister);
  posixFdSupport.modify_fd = Offer(config, F::PosixFdModify, &C::PosixFdModify);
  posixFdSupport.unregister_fd = Offer(config, F::PosixFdUnregister, &C::PosixFdUnregister);
  // Nonblocking, so a write to a saturated counter or a read of an empty one fails at once instead
  // of blocking. On failure callbackWake is -1 and requests travel through the flag alone.
  callbackWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

Host::~Host()
{
  if (callbackWake >= 0) ::close(callbackWake);
}

const clap_host* Host::Record() const noexcept
{
  return &record;
}

ThreadRole Host::RoleOfCallingThread() const noexcept
{
  return kit::host::RoleOfCallingThread(mainThread);
}

InstancePhase Host::Phase() const noexcept
{
  // The acquire load pairs with SetPhase's release store, so a call noted on any thread sees the
  // latest phase the driver set.
  return phase.load(std::memory_order_acquire);
}

void Host::SetPhase(InstancePhase newPhase) noexcept
{
  phase.store(newPhase, std::memory_order_release);
}

bool Host::TakeCallbackRequest() noexcept
{
  // The exchange reads and clears in one step, so any number of requests made before one take are
  // answered once, and a request after the take sets the flag again.
  return callbackRequested.exchange(false, std::memory_order_acq_rel);
}

bool Host::TakeRestartRequest() noexcept
{
  return restartRequested.exchange(false, std::memory_order_acq_rel);
}

bool Host::CallbackRequested() const noexcept
{
  return callbackRequested.load(std::memory_order_acquire);
}

void Host::DrainCallbackWake() noexcept
{
  // Draining before taking matters. In the reverse order, a request arriving between the take and
  // the drain would leave the flag set but the descriptor no longer readable.
  if (callbackWake < 0) return;
  std::uint64_t count = 0;
  // Nothing to read (EAGAIN) is as good as a drained counter.
  [[maybe_unused]] const ssize_t taken = ::read(callbackWake, &count, sizeof count);
}

std::vector<TimerRegistration> Host::ActiveTimers() const
{
  const std::lock_guard lock(timerMutex);
  std::vector<TimerRegistration> active;
  // std::map iterates by key, which gives the id order that ActiveTimers promises.
  for (const auto& [id, periodMs] : timers) active.push_back({ id, periodMs });
  return active;
}

Host::CallbackScope::CallbackScope(Host& scopeHost, int scopeFd) noexcept
    : host(scopeHost)
    , fd(scopeFd)
    , outerFd(scopeHost.descriptorInCallback.load())
{
  // A negative fd marks a timer scope, which only counts nesting. A descriptor scope saved the fd
  // already in its callback as outerFd, so nested scopes restore it on exit.
  if (fd < 0)
    host.timerCallbacks.fetch_add(1);
  else
    host.descriptorInCallback.store(fd);
}

Host::CallbackScope::~CallbackScope()
{
  // Undoes exactly what the constructor did, so scopes must close in reverse order of opening, as
  // stack objects do.
  if (fd < 0)
    host.timerCallbacks.fetch_sub(1);
  else
    host.descriptorInCallback.store(outerFd);
}

bool Host::HasTimer(clap_id id) const
{
  const std::lock_guard lock(timerMutex);
  return timers.count(id) == 1;
}

std::vector<DescriptorRegistration> Host::RegisteredDescriptors() const
{
  const std::lock_guard lock(descriptorMutex);
  std::vector<DescriptorRegistration> registered;
  for (const auto& [fd, flags] : descriptors) registered.push_back({ fd, flags });
  return registered;
}

bool Host::HasDescriptor(int fd) const
{
  const std::lock_guard lock(descriptorMutex);
  return descriptors.count(fd) == 1;
}

void Host::SetResizeHandler(std::function<bool(std::uint32_t, std::uint32_t)> handler)
{
  const std::lock_guard lock(resizeMutex);
  resizeHandler = std::move(handler);
}

void Host::SetCallbackRequestHandler(std::function<void()> handler)
{
  const std::lock_guard lock(callbackHandlerMutex);
  // The flag and the handler change together under the lock. A request that saw the flag set reads
  // the handler under the same lock and returns early if it has since become empty.
  hasCallbackHandler.store(static_cast<bool>(handler), std::memory_order_release);
  callbackHandler = std::move(handler);
}

Host& Host::From(const clap_host* hostRecord) noexcept
{
  return *static_cast<Host*>(hostRecord->host_data);
}

void Host::Note(HostFunction function)
{
  // Every callback calls this first, so the call list and counts include calls that later fail or
  // are refused.
  journal.AddCall({ function, Phase(), RoleOfCallingThread() });
}

const void* Host::Extension(const char* id) const noexcept
{
  if (!id) return nullptr;
  const std::string_view wanted = id;
  const OfferedExtensions& offer = config.offered;
  // A record is returned only when its offer flag is set; a function nulled through nullFunctions
  // still sits inside an offered record.
  if (offer.log && wanted == CLAP_EXT_LOG) return &log;
  if (offer.threadCheck && wanted == CLAP_EXT_THREAD_CHECK) return &threadCheck;
  if (offer.params && wanted == CLAP_EXT_PARAMS) return &params;
  if (offer.latency && wanted == CLAP_EXT_LATENCY) return &latency;
  if (offer.state && wanted == CLAP_EXT_STATE) return &state;
  if (offer.timerSupport && wanted == CLAP_EXT_TIMER_SUPPORT) return &timerSupport;
  // Track info is matched against config.trackInfoId rather than a fixed id, so a test can offer
  // it under the draft id, and the other id then gets null.
  if (offer.trackInfo && wanted == config.trackInfoId) return &trackInfo;
  if (offer.gui && wanted == CLAP_EXT_GUI) return &gui;
  if (offer.posixFdSupport && wanted == CLAP_EXT_POSIX_FD_SUPPORT) return &posixFdSupport;
  return nullptr;
}

} // namespace kit::host
