// What a stop signal leaves behind: nothing. SIGINT, SIGTERM and SIGHUP are taken by one thread
// of their own, which removes every temporary file and folder still registered, says in one line which
// outputs were not written, and ends the process with 128 + the signal's number. Commits run
// with the registry held, so a signal comes before or after a rename, never between two.
// Without StartInterruptCleanup (ombrix-host, tests) the registry only keeps its lists. Any thread.
#pragma once

#include <functional>
#include <string>

namespace kit::render
{

// Blocks the three signals in the calling thread and in every thread started after it, and
// starts the thread that waits for them; program opens its one line. Call first in main,
// before any other thread exists.
void StartInterruptCleanup(std::string program);

// A file, or a folder with all it holds, to remove if a stop signal ends the process first.
void RegisterTemporary(const std::string& path);
void ForgetTemporary(const std::string& path);

// Runs work while no stop signal is handled; it may register and forget.
void WithoutInterrupt(const std::function<void()>& work);

// An output being made, named in the line an interrupt prints from construction until Done
// or destruction.
class OutputInFlight
{
public:
  explicit OutputInFlight(std::string name);
  ~OutputInFlight();
  OutputInFlight(const OutputInFlight&) = delete;
  OutputInFlight& operator=(const OutputInFlight&) = delete;

  // The output is in place (or failed and said so): no longer named.
  void Done();

private:
  std::string name;
  bool done = false;
};

} // namespace kit::render
