// What a stop signal leaves behind: nothing. SIGINT, SIGTERM and SIGHUP are taken by one thread
// of their own, which removes every temporary file and folder still registered, says in one line which
// outputs were not written (and of a batch, how many were), and ends the process with 128 + the
// signal's number; a signal that comes once every output is in place says so and ends it with 0.
// Commits run with the registry held, so a signal comes before or after a rename, never between two.
// Without StartInterruptCleanup (ombrix-host, tests) the registry only keeps its lists. Any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kit::render
{

// Blocks the three signals in the calling thread and in every thread started after it, and
// starts the thread that waits for them; program opens its one line. A signal that comes before
// the process has ended is answered even so: the normal exit waits for it. Call first in main,
// before any other thread exists.
void StartInterruptCleanup(std::string program);

// A file, or a folder with all it holds, to remove if a stop signal ends the process first.
void RegisterTemporary(const std::string& path);
void ForgetTemporary(const std::string& path);

// Runs work while no stop signal is handled; it may register and forget.
void WithoutInterrupt(const std::function<void()>& work);

// The outputs a batch is to write, in order: each is named in the line an interrupt prints, begun
// or not, failed or not, until it is written, and the line counts those written.
void PlanOutputs(const std::vector<std::string>& names);

// An output being made, named in the line an interrupt prints from construction until it is
// written; one not planned is no longer named once it goes unwritten (it failed and says so).
class OutputInFlight
{
public:
  explicit OutputInFlight(std::string name);
  ~OutputInFlight();
  OutputInFlight(const OutputInFlight&) = delete;
  OutputInFlight& operator=(const OutputInFlight&) = delete;

  // The output is in place; call within WithoutInterrupt, together with the commit.
  void Written();

private:
  std::string name;
  bool added = false; // named from construction, not planned before
  bool written = false;
};

} // namespace kit::render
