// Everything a plug-in asked of the test host, in arrival order: each call with its phase and
// thread role, plus the arguments tests inspect (log lines, rescan flags, timers, descriptors,
// resize requests, extension ids). Each list keeps its newest entries up to the journal's limit,
// so that a host running for hours holds its memory; the counts count every call. Written from
// any thread under one mutex; readers get copies.
#pragma once

#include "clap/clap_abi.h"
#include "tools/host/host_function.h"
#include "tools/host/newest_entries.h"
#include "tools/host/thread_roles.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kit::host
{

struct HostCall
{
  HostFunction function;
  InstancePhase phase;
  ThreadRole role;
};

struct LogEntry
{
  clap_log_severity severity;
  std::string text; // empty when the plug-in passed null
};

struct TimerRegistration
{
  clap_id id;
  std::uint32_t periodMs;
};

struct ParamClear
{
  clap_id paramId;
  clap_param_clear_flags flags;
};

struct DescriptorRegistration
{
  int fd;
  clap_posix_fd_flags_t flags;
  friend bool operator==(const DescriptorRegistration&, const DescriptorRegistration&) = default;
};

struct ResizeRequest
{
  std::uint32_t width;
  std::uint32_t height;
};

class HostJournal
{
public:
  // Each list keeps its newest limit entries.
  explicit HostJournal(std::size_t limit);

  // Any thread: called by the host's callbacks.
  void AddCall(const HostCall& call);
  void AddExtensionQuery(const char* id);
  void AddLog(clap_log_severity severity, const char* text);
  void AddParamRescan(clap_param_rescan_flags flags);
  void AddParamClear(const ParamClear& clear);
  void AddTimerRegistration(const TimerRegistration& registration);
  void AddTimerUnregistration(clap_id id);
  // register_fd and modify_fd calls, as asked, whatever the answer.
  void AddDescriptorRegistration(const DescriptorRegistration& registration);
  void AddDescriptorModification(const DescriptorRegistration& modification);
  void AddDescriptorUnregistration(int fd);
  void AddResizeRequest(const ResizeRequest& request);
  void AddGuiClosed(bool wasDestroyed);
  // A timer registered or unregistered inside a timer's callback, or a descriptor's record
  // changed inside its own callback.
  void AddRecordChangeInsideCallback(HostFunction function);

  // Any thread: snapshots, oldest first.
  // Every call of function so far, also those whose entries the limit has let go.
  [[nodiscard]] std::size_t Count(HostFunction function) const;
  [[nodiscard]] std::vector<HostCall> Calls() const;
  [[nodiscard]] std::vector<std::string> ExtensionQueries() const; // "(null)" for a null id
  [[nodiscard]] std::vector<LogEntry> Logs() const;
  [[nodiscard]] std::vector<clap_param_rescan_flags> ParamRescans() const;
  [[nodiscard]] std::vector<ParamClear> ParamClears() const;
  [[nodiscard]] std::vector<TimerRegistration> TimerRegistrations() const;
  [[nodiscard]] std::vector<clap_id> TimerUnregistrations() const;
  [[nodiscard]] std::vector<DescriptorRegistration> DescriptorRegistrations() const;
  [[nodiscard]] std::vector<DescriptorRegistration> DescriptorModifications() const;
  [[nodiscard]] std::vector<int> DescriptorUnregistrations() const;
  [[nodiscard]] std::vector<ResizeRequest> ResizeRequests() const;
  [[nodiscard]] std::vector<bool> GuiClosures() const;
  [[nodiscard]] std::vector<HostFunction> RecordChangesInsideCallbacks() const;
  // The calls that came before init or after destroy began, in order; kept apart, so that the
  // many calls of a long life do not push them out.
  [[nodiscard]] std::vector<HostCall> CallsOutsideInstanceLife() const;

  // Forgets everything recorded so far.
  void Clear();

private:
  mutable std::mutex mutex; // guards every member below
  std::array<std::size_t, kHostFunctionCount> counts {};
  NewestEntries<HostCall> calls;
  NewestEntries<HostCall> callsOutsideLife;
  NewestEntries<std::string> extensionQueries;
  NewestEntries<LogEntry> logs;
  NewestEntries<clap_param_rescan_flags> paramRescans;
  NewestEntries<ParamClear> paramClears;
  NewestEntries<TimerRegistration> timerRegistrations;
  NewestEntries<clap_id> timerUnregistrations;
  NewestEntries<DescriptorRegistration> descriptorRegistrations;
  NewestEntries<DescriptorRegistration> descriptorModifications;
  NewestEntries<int> descriptorUnregistrations;
  NewestEntries<ResizeRequest> resizeRequests;
  NewestEntries<bool> guiClosures;
  NewestEntries<HostFunction> recordChangesInsideCallbacks;
};

} // namespace kit::host
