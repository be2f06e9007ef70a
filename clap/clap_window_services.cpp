// What the open editor window asks of the host through the binding: its display tick, the
// watch on its connection's descriptor, and its log lines. Main thread.
#include "clap/clap_binding.h"

#include "clap/clap_timers.h"

#include <algorithm>
#include <utility>

namespace kit
{

bool IClapBinding::StartDisplayTick(std::uint32_t intervalMs, std::function<void()> tick)
{
  if (!tick || intervalMs == 0 || IsDestroying())
  {
    StopDisplayTick();
    return false;
  }
  auto handler = std::make_shared<const std::function<void()>>(std::move(tick));
  // A host timer still registered, resting or running, takes the new tick as it is.
  if (InsideHostCallback() && displayTimerId != CLAP_INVALID_ID && displayIntervalMs == intervalMs)
  {
    displayTick = std::move(handler);
    displayTimerResting = false;
    return true;
  }
  StopDisplayTick();
  displayTick = std::move(handler);
  displayIntervalMs = intervalMs;
  const clap_host* host = hostLink.host;
  if (InsideHostCallback() && ImplementsTimerSupport() && host && host->request_callback)
  {
    displayTimerWanted = true;
    AskForRecordChanges();
    return true;
  }
  if (StartDisplayTimer(intervalMs)) return true;
  displayTick.reset();
  return false;
}

bool IClapBinding::StartDisplayTimer(std::uint32_t intervalMs)
{
  if (ImplementsTimerSupport())
  {
    std::unique_ptr<HostTimer> hostTimer = HostTimer::Start(hostLink.host, hostLink.timerSupport, intervalMs);
    if (hostTimer)
    {
      displayTimerId = hostTimer->Id();
      displayTimer = std::move(hostTimer);
      return true;
    }
  }
  const clap_host* host = hostLink.host;
  if (host && host->request_callback)
    displayTimer = TickerTimer::Start(
        host, [this] { return MarkTickDue(TickRequests::kDisplayTick); }, intervalMs);
  return displayTimer != nullptr;
}

void IClapBinding::StopDisplayTick()
{
  displayTimerWanted = false;
  if (displayTimer && displayTimerId != CLAP_INVALID_ID && InsideHostCallback())
  {
    displayTimerResting = true;
    AskForRecordChanges();
  }
  else if (displayTimer)
  {
    displayTimer->Stop();
    displayTimer.reset();
    displayTimerId = CLAP_INVALID_ID;
    displayTimerResting = false;
  }
  // A request the ticker made before it stopped finds nothing due.
  tickRequests.Forget(TickRequests::kDisplayTick);
  displayTick.reset();
}

void IClapBinding::AskForRecordChanges()
{
  const clap_host* host = hostLink.host;
  if (tickRequests.MarkDue(TickRequests::kRecordChanges) && !IsDestroying() && host && host->request_callback)
    host->request_callback(host);
}

void IClapBinding::ApplyRecordChanges()
{
  if (InsideHostCallback()) return;
  if (displayTimerResting && displayTimer)
  {
    displayTimer->Stop();
    displayTimer.reset();
    displayTimerId = CLAP_INVALID_ID;
  }
  displayTimerResting = false;
  if (displayTimerWanted)
  {
    displayTimerWanted = false;
    if (!StartDisplayTimer(displayIntervalMs))
    {
      displayTick.reset();
      LogEditorProblem("the host gives the editor no display tick; it repaints only when exposed");
    }
  }
  for (const int fd : releasedFds) (void)hostLink.posixFdSupport->unregister_fd(hostLink.host, fd);
  releasedFds.clear();
}

void IClapBinding::RunDisplayTick()
{
  // Held for the run: the tick may stop or restart itself.
  if (const std::shared_ptr<const std::function<void()>> tick = displayTick) (*tick)();
}

bool IClapBinding::ImplementsPosixFdSupport() const
{
  const clap_host_posix_fd_support* support = hostLink.posixFdSupport;
  return support && support->register_fd && support->modify_fd && support->unregister_fd;
}

bool IClapBinding::WatchDescriptor(int fd, std::function<void()> onReadable)
{
  UnwatchDescriptor();
  if (fd < 0 || !onReadable || !ImplementsPosixFdSupport() || IsDestroying()) return false;
  // Made before the host hears of the descriptor, so that nothing can fail after it has.
  auto handler = std::make_shared<const std::function<void()>>(std::move(onReadable));
  const auto released = std::find(releasedFds.begin(), releasedFds.end(), fd);
  if (released != releasedFds.end())
    releasedFds.erase(released); // still registered with the host: taken back as it is
  else if (!hostLink.posixFdSupport->register_fd(hostLink.host, fd, clap_posix_fd_flags_t(CLAP_POSIX_FD_READ)))
    return false;
  watchedFd = fd;
  onWatchedReadable = std::move(handler);
  return true;
}

void IClapBinding::UnwatchDescriptor()
{
  if (watchedFd < 0) return;
  const int fd = watchedFd;
  watchedFd = -1;
  onWatchedReadable.reset();
  if (InsideHostCallback())
  {
    try
    {
      releasedFds.push_back(fd);
      AskForRecordChanges();
      return;
    }
    catch (...)
    {
      // Without room to remember it, the descriptor goes at once.
    }
  }
  (void)hostLink.posixFdSupport->unregister_fd(hostLink.host, fd);
}

void IClapBinding::OnPosixFd(int fd, clap_posix_fd_flags_t)
{
  // Any of the flags sends the window to read its connection: an error shows there too.
  if (fd < 0 || fd != watchedFd || IsDestroying()) return;
  const HostCallbackScope inside(hostCallbackDepth);
  if (const std::shared_ptr<const std::function<void()>> handler = onWatchedReadable) (*handler)();
}

void IClapBinding::LogEditorProblem(std::string_view text)
{
  HostLog(CLAP_LOG_ERROR, text);
}

void IClapBinding::OnEditorWindowLost()
{
  editorWindowLost = true;
}

void IClapBinding::CloseLostEditor()
{
  if (!editorWindowLost) return;
  editorWindowLost = false;
  CloseEditorWindow();
  if (guiState == GuiState::kOpen) guiState = GuiState::kHidden;
}

void IClapBinding::RunHostTick()
{
  CloseLostEditor();
  OnHostTimer();
}

} // namespace kit
