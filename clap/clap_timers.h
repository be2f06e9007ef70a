// The two ways the 20 ms tick reaches the host's main thread on Linux: a timer the host runs
// through its timer-support extension, or a small ticker thread that asks the host for a
// main-thread callback. Made, stopped and destroyed on the main thread.
#pragma once

#include "clap/clap_abi.h"
#include "delegate/timer.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kit
{

// A timer registered with the host; the host calls the plug-in's on_timer with its id.
class HostTimer final : public Timer
{
public:
  // Null when the host refuses the timer or there is no memory for it.
  [[nodiscard]] static std::unique_ptr<HostTimer> Start(const clap_host* host, const clap_host_timer_support* support,
                                                        std::uint32_t intervalMs);
  ~HostTimer() override;
  void Stop() override;

  [[nodiscard]] clap_id Id() const noexcept { return id; }

private:
  HostTimer(const clap_host* host, const clap_host_timer_support* support, clap_id id);

  const clap_host* host;
  const clap_host_timer_support* support;
  clap_id id; // CLAP_INVALID_ID once stopped
};

// A thread that every intervalMs, until stopped, asks due whether a main-thread callback is
// wanted and, when it is, asks the host for one; the tick then runs in on_main_thread. due runs
// under the ticker's lock, the host is asked outside it: a host may take a lock of its own in
// request_callback, one it also holds while it destroys the plug-in.
class TickerTimer final : public Timer
{
public:
  // Null when no thread can be started or there is no memory for it.
  [[nodiscard]] static std::unique_ptr<TickerTimer> Start(const clap_host* host, std::function<bool()> due,
                                                          std::uint32_t intervalMs);
  ~TickerTimer() override;
  // After Stop returns due never runs and no request starts. Stop never waits for the host: a
  // request it is still answering ends on the ticker's thread, which then ends by itself and
  // is joined by JoinRetiredTickers.
  void Stop() override;

private:
  struct Shared;
  explicit TickerTimer(std::shared_ptr<Shared> state);
  static void Run(const std::shared_ptr<Shared>& state);

  std::shared_ptr<Shared> shared; // with the thread, which may outlive the timer
  std::thread thread;
};

// Main thread, from the entry's last deinit, before the library may be unloaded: joins the
// threads of tickers stopped while the host was answering their last request.
void JoinRetiredTickers() noexcept;

} // namespace kit
