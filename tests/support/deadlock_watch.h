#pragma once
// A bound on a stretch of a test that deadlocks when the code under test is wrong: when the
// stretch is not over within its time, the test program ends with a line naming it, instead of
// hanging until the test runner's own limit. Not for letting time pass.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace kit::test
{

class DeadlockWatch
{
public:
  DeadlockWatch(std::chrono::seconds limit, std::string stretch)
      : what(std::move(stretch))
      , watcher(
            [this, limit]
            {
              std::unique_lock lock(mutex);
              if (signal.wait_for(lock, limit, [this] { return over; })) return;
              // On the output stream too: the error stream may be captured by the test.
              for (std::FILE* stream : { stdout, stderr })
              {
                std::fprintf(stream, "deadlock: %s did not end within %lld s\n", what.c_str(),
                             static_cast<long long>(limit.count()));
                std::fflush(stream);
              }
              std::_Exit(EXIT_FAILURE);
            })
  {
  }
  // The stretch is over.
  ~DeadlockWatch()
  {
    {
      const std::lock_guard lock(mutex);
      over = true;
    }
    signal.notify_all();
    watcher.join();
  }
  DeadlockWatch(const DeadlockWatch&) = delete;
  DeadlockWatch& operator=(const DeadlockWatch&) = delete;

private:
  std::string what;
  std::mutex mutex;
  std::condition_variable signal;
  bool over = false; // guarded by mutex
  std::thread watcher;
};

} // namespace kit::test
