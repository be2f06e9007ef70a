#include "tools/render/interrupt_cleanup.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

namespace kit::render
{

namespace
{

struct Registry
{
  // Recursive: a commit holds it while its files forget themselves.
  std::recursive_mutex mutex; // guards everything below
  std::string program;
  std::vector<std::string> temporaries;
  std::vector<std::string> unwritten; // planned or in flight, in the order they were named
  std::vector<std::string> plan;      // a batch's outputs
  std::size_t planWritten = 0;        // of them
  std::size_t written = 0;            // of all outputs
};

// Set by the signal thread once it has taken a signal: the process ends through it.
std::atomic<bool> stopping { false };

// Never destroyed: the signal thread may need it while the process exits.
Registry& TheRegistry()
{
  static Registry* registry = new Registry;
  return *registry;
}

sigset_t StopSignals()
{
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// "a.wav", "a.wav and b.png", "a.wav, b.wav and c.wav".
std::string JoinNames(const std::vector<std::string>& names)
{
  std::string joined;
  for (std::size_t i = 0; i < names.size(); ++i)
  {
    if (i > 0) joined += i + 1 == names.size() ? " and " : ", ";
    joined += names[i];
  }
  return joined;
}

[[noreturn]] void WaitForStop()
{
  const sigset_t set = StopSignals();
  int signalNumber = 0;
  while (sigwait(&set, &signalNumber) != 0)
  {
  }
  stopping.store(true, std::memory_order_release);
  Registry& registry = TheRegistry();
  // Held until the process ends: no commit starts after this.
  registry.mutex.lock();
  for (const std::string& path : registry.temporaries)
  {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string line;
  int status = 128 + signalNumber;
  // A progress display may be on the line.
  if (::isatty(STDERR_FILENO)) line += "\r\033[K";
  const std::string signalName = std::string("SIG") + sigabbrev_np(signalNumber);
  if (!registry.unwritten.empty())
  {
    line += registry.program + ": interrupted by " + signalName + ": " + JoinNames(registry.unwritten) +
            (registry.unwritten.size() == 1 ? " was" : " were") + " not written";
    if (!registry.plan.empty())
      line += " (" + std::to_string(registry.planWritten) + " of " + std::to_string(registry.plan.size()) +
              " files written)";
    line += "\n";
  }
  else if (registry.written > 0)
  {
    // Nothing was lost: the run did what it was asked.
    line += registry.program + ": interrupted by " + signalName + " after every output was written\n";
    status = 0;
  }
  std::string_view rest = line;
  while (!rest.empty())
  {
    const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (written <= 0) break;
    rest.remove_prefix(std::size_t(written));
  }
  ::_exit(status);
}

// At the normal end of the process: a stop signal taken, or sent and not yet taken, is answered
// by the signal thread, whose line and exit status say what the run did, not by this exit.
void LetAStopUnderWayEndTheProcess()
{
  sigset_t pending;
  sigemptyset(&pending);
  sigpending(&pending);
  if (!stopping.load(std::memory_order_acquire) && !sigismember(&pending, SIGINT) && !sigismember(&pending, SIGTERM) &&
      !sigismember(&pending, SIGHUP))
    return;
  for (;;) ::pause();
}

} // namespace

void StartInterruptCleanup(std::string program)
{
  TheRegistry().program = std::move(program);
  const sigset_t set = StopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // A reader that went away (ombrix-render ... | head) is a failed write, not an end without
  // cleaning up.
  std::signal(SIGPIPE, SIG_IGN);
  std::thread(WaitForStop).detach();
  std::atexit(LetAStopUnderWayEndTheProcess);
}

void RegisterTemporary(const std::string& path)
{
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  registry.temporaries.push_back(path);
}

void ForgetTemporary(const std::string& path)
{
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  const auto found = std::find(registry.temporaries.begin(), registry.temporaries.end(), path);
  if (found != registry.temporaries.end()) registry.temporaries.erase(found);
}

void WithoutInterrupt(const std::function<void()>& work)
{
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  work();
}

void PlanOutputs(const std::vector<std::string>& names)
{
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  registry.plan.insert(registry.plan.end(), names.begin(), names.end());
  registry.unwritten.insert(registry.unwritten.end(), names.begin(), names.end());
}

OutputInFlight::OutputInFlight(std::string output)
    : name(std::move(output))
{
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  added = std::find(registry.unwritten.begin(), registry.unwritten.end(), name) == registry.unwritten.end();
  if (added) registry.unwritten.push_back(name);
}

OutputInFlight::~OutputInFlight()
{
  if (written || !added) return;
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  const auto found = std::find(registry.unwritten.begin(), registry.unwritten.end(), name);
  if (found != registry.unwritten.end()) registry.unwritten.erase(found);
}

void OutputInFlight::Written()
{
  if (written) return;
  written = true;
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  const auto found = std::find(registry.unwritten.begin(), registry.unwritten.end(), name);
  if (found != registry.unwritten.end()) registry.unwritten.erase(found);
  ++registry.written;
  if (std::find(registry.plan.begin(), registry.plan.end(), name) != registry.plan.end()) ++registry.planWritten;
}

} // namespace kit::render
