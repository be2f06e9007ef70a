#include "tools/render/interrupt_cleanup.h"

#include <algorithm>
#include <csignal>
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
  std::vector<std::string> outputs; // in flight, in the order they began
};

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
  Registry& registry = TheRegistry();
  // Held until the process ends: no commit starts after this.
  registry.mutex.lock();
  for (const std::string& path : registry.temporaries)
  {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string line;
  // A progress display may be on the line.
  if (::isatty(STDERR_FILENO)) line += "\r\033[K";
  if (!registry.outputs.empty())
  {
    line += registry.program + ": interrupted by SIG" + sigabbrev_np(signalNumber) + ": " +
            JoinNames(registry.outputs) + (registry.outputs.size() == 1 ? " was" : " were") + " not written\n";
  }
  std::string_view rest = line;
  while (!rest.empty())
  {
    const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (written <= 0) break;
    rest.remove_prefix(std::size_t(written));
  }
  ::_exit(128 + signalNumber);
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

OutputInFlight::OutputInFlight(std::string output)
    : name(std::move(output))
{
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  registry.outputs.push_back(name);
}

OutputInFlight::~OutputInFlight()
{
  Done();
}

void OutputInFlight::Done()
{
  if (done) return;
  done = true;
  Registry& registry = TheRegistry();
  const std::lock_guard lock(registry.mutex);
  const auto found = std::find(registry.outputs.begin(), registry.outputs.end(), name);
  if (found != registry.outputs.end()) registry.outputs.erase(found);
}

} // namespace kit::render
