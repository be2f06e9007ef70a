/*
 * Records the calls the plug-in makes on the host in bounded per-kind lists, plus a per-function
 * count that is never trimmed. Every Add method and every reader takes the single mutex, so
 * entries from several plug-in threads never interleave halfway. Readers return copies in arrival
 * order, which the test can inspect while the plug-in keeps calling. Each list keeps only its
 * newest limit entries. Clear empties every list and every count under one lock.
 */
#include "tools/host/host_journal.h"

namespace kit::host
{

// Every list gets the same limit and trims on its own, so with a limit of 2 the journal keeps the
// two newest entries of each kind.
HostJournal::HostJournal(std::size_t limit)
    : calls(limit)
    , callsOutsideLife(limit)
    , extensionQueries(limit)
    , logs(limit)
    , paramRescans(limit)
    , paramClears(limit)
    , timerRegistrations(limit)
    , timerUnregistrations(limit)
    , descriptorRegistrations(limit)
    , descriptorModifications(limit)
    , descriptorUnregistrations(limit)
    , resizeRequests(limit)
    , guiClosures(limit)
    , recordChangesInsideCallbacks(limit)
{
}

void HostJournal::AddCall(const HostCall& call)
{
  const std::lock_guard lock(mutex);
  // counts is indexed by the HostFunction value and never trimmed: after 70000 log calls with the
  // default limit of 65536, Count reports 70000 while Calls holds at most 65536 entries.
  ++counts[std::size_t(call.function)];
  calls.Add(call);
  // A call that IsBetweenInitAndDestroy rejects is also copied into callsOutsideLife, so it is
  // kept even after newer in-life calls push it out of calls.
  if (!IsBetweenInitAndDestroy(call.phase)) callsOutsideLife.Add(call);
}

void HostJournal::AddExtensionQuery(const char* id)
{
  const std::lock_guard lock(mutex);
  // A null id is stored as the text (null), since a null pointer cannot build the std::string
  // entry.
  extensionQueries.Add(id ? id : "(null)");
}

void HostJournal::AddLog(clap_log_severity severity, const char* text)
{
  const std::lock_guard lock(mutex);
  // Null log text is stored as an empty string for the same reason.
  logs.Add({ severity, text ? text : "" });
}

void HostJournal::AddParamRescan(clap_param_rescan_flags flags)
{
  const std::lock_guard lock(mutex);
  paramRescans.Add(flags);
}

void HostJournal::AddParamClear(const ParamClear& clear)
{
  const std::lock_guard lock(mutex);
  paramClears.Add(clear);
}

void HostJournal::AddTimerRegistration(const TimerRegistration& registration)
{
  const std::lock_guard lock(mutex);
  timerRegistrations.Add(registration);
}

void HostJournal::AddTimerUnregistration(clap_id id)
{
  const std::lock_guard lock(mutex);
  timerUnregistrations.Add(id);
}

void HostJournal::AddDescriptorRegistration(const DescriptorRegistration& registration)
{
  const std::lock_guard lock(mutex);
  descriptorRegistrations.Add(registration);
}

void HostJournal::AddDescriptorModification(const DescriptorRegistration& modification)
{
  const std::lock_guard lock(mutex);
  descriptorModifications.Add(modification);
}

void HostJournal::AddDescriptorUnregistration(int fd)
{
  const std::lock_guard lock(mutex);
  descriptorUnregistrations.Add(fd);
}

void HostJournal::AddResizeRequest(const ResizeRequest& request)
{
  const std::lock_guard lock(mutex);
  resizeRequests.Add(request);
}

void HostJournal::AddGuiClosed(bool wasDestroyed)
{
  const std::lock_guard lock(mutex);
  guiClosures.Add(wasDestroyed);
}

void HostJournal::AddRecordChangeInsideCallback(HostFunction function)
{
  const std::lock_guard lock(mutex);
  recordChangesInsideCallbacks.Add(function);
}

std::size_t HostJournal::Count(HostFunction function) const
{
  const std::lock_guard lock(mutex);
  // Read under the same lock as AddCall, so a count never reflects half of a call being noted.
  return counts[std::size_t(function)];
}

std::vector<HostCall> HostJournal::Calls() const
{
  const std::lock_guard lock(mutex);
  // Returns a copy, so the lock is held only while copying and the plug-in's next call is not held
  // up by the test's inspection.
  return calls.InOrder();
}

std::vector<std::string> HostJournal::ExtensionQueries() const
{
  const std::lock_guard lock(mutex);
  return extensionQueries.InOrder();
}

std::vector<LogEntry> HostJournal::Logs() const
{
  const std::lock_guard lock(mutex);
  return logs.InOrder();
}

std::vector<clap_param_rescan_flags> HostJournal::ParamRescans() const
{
  const std::lock_guard lock(mutex);
  return paramRescans.InOrder();
}

std::vector<ParamClear> HostJournal::ParamClears() const
{
  const std::lock_guard lock(mutex);
  return paramClears.InOrder();
}

std::vector<TimerRegistration> HostJournal::TimerRegistrations() const
{
  const std::lock_guard lock(mutex);
  return timerRegistrations.InOrder();
}

std::vector<clap_id> HostJournal::TimerUnregistrations() const
{
  const std::lock_guard lock(mutex);
  return timerUnregistrations.InOrder();
}

std::vector<DescriptorRegistration> HostJournal::DescriptorRegistrations() const
{
  const std::lock_guard lock(mutex);
  return descriptorRegistrations.InOrder();
}

std::vector<DescriptorRegistration> HostJournal::DescriptorModifications() const
{
  const std::lock_guard lock(mutex);
  return descriptorModifications.InOrder();
}

std::vector<int> HostJournal::DescriptorUnregistrations() const
{
  const std::lock_guard lock(mutex);
  return descriptorUnregistrations.InOrder();
}

std::vector<ResizeRequest> HostJournal::ResizeRequests() const
{
  const std::lock_guard lock(mutex);
  return resizeRequests.InOrder();
}

std::vector<bool> HostJournal::GuiClosures() const
{
  const std::lock_guard lock(mutex);
  return guiClosures.InOrder();
}

std::vector<HostFunction> HostJournal::RecordChangesInsideCallbacks() const
{
  const std::lock_guard lock(mutex);
  return recordChangesInsideCallbacks.InOrder();
}

std::vector<HostCall> HostJournal::CallsOutsideInstanceLife() const
{
  const std::lock_guard lock(mutex);
  return callsOutsideLife.InOrder();
}

void HostJournal::Clear()
{
  const std::lock_guard lock(mutex);
  // counts is reset together with the lists, so after Clear every Count starts again at zero.
  counts = {};
  calls.Clear();
  callsOutsideLife.Clear();
  extensionQueries.Clear();
  logs.Clear();
  paramRescans.Clear();
  paramClears.Clear();
  timerRegistrations.Clear();
  timerUnregistrations.Clear();
  descriptorRegistrations.Clear();
  descriptorModifications.Clear();
  descriptorUnregistrations.Clear();
  resizeRequests.Clear();
  guiClosures.Clear();
  recordChangesInsideCallbacks.Clear();
}

} // namespace kit::host
