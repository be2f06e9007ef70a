#include "clap/clap_timers.h"

#include <chrono>
#include <new>
#include <vector>

namespace kit
{

std::unique_ptr<HostTimer> HostTimer::Start(const clap_host* host, const clap_host_timer_support* support,
                                            std::uint32_t intervalMs)
{
  if (!host || !support || !support->register_timer || !support->unregister_timer) return nullptr;
  // Made before the host hears of it: a timer registered for an object that could not be
  // made would go on firing, and never be unregistered.
  std::unique_ptr<HostTimer> timer(new (std::nothrow) HostTimer(host, support, CLAP_INVALID_ID));
  if (!timer) return nullptr;
  clap_id id = CLAP_INVALID_ID;
  if (!support->register_timer(host, intervalMs, &id) || id == CLAP_INVALID_ID) return nullptr;
  timer->id = id;
  return timer;
}

HostTimer::HostTimer(const clap_host* hostRecord, const clap_host_timer_support* timerSupport, clap_id timerId)
    : host(hostRecord)
    , support(timerSupport)
    , id(timerId)
{
}

HostTimer::~HostTimer()
{
  Stop();
}

void HostTimer::Stop()
{
  if (id == CLAP_INVALID_ID) return;
  support->unregister_timer(host, id);
  id = CLAP_INVALID_ID;
}

struct TickerTimer::Shared
{
  Shared(const clap_host* hostRecord, std::function<bool()> tickDue, std::uint32_t interval)
      : host(hostRecord)
      , due(std::move(tickDue))
      , intervalMs(interval)
  {
  }

  const clap_host* host;
  std::function<bool()> due;
  std::uint32_t intervalMs;
  std::mutex mutex;
  std::condition_variable stopSignal;
  bool stopping = false;   // guarded by mutex
  bool askingHost = false; // guarded by mutex: the thread is inside request_callback
};

namespace
{

// Ticker threads that were still asking the host when their timer stopped.
struct RetiredTickers
{
  std::mutex mutex;
  std::vector<std::thread> threads; // guarded by mutex
  // At process exit without a last deinit, a thread the host still holds is left to it.
  ~RetiredTickers()
  {
    for (std::thread& thread : threads)
      if (thread.joinable()) thread.detach();
  }
};

RetiredTickers& Retired()
{
  static RetiredTickers retired;
  return retired;
}

} // namespace

std::unique_ptr<TickerTimer> TickerTimer::Start(const clap_host* host, std::function<bool()> due,
                                                std::uint32_t intervalMs)
{
  try
  {
    auto state = std::make_shared<Shared>(host, std::move(due), intervalMs);
    std::unique_ptr<TickerTimer> timer(new TickerTimer(state));
    timer->thread = std::thread([state] { Run(state); });
    return timer;
  }
  catch (...)
  {
    return nullptr;
  }
}

TickerTimer::TickerTimer(std::shared_ptr<Shared> state)
    : shared(std::move(state))
{
}

TickerTimer::~TickerTimer()
{
  Stop();
}

void TickerTimer::Stop()
{
  bool askingHost = false;
  {
    std::lock_guard lock(shared->mutex);
    shared->stopping = true;
    askingHost = shared->askingHost;
  }
  shared->stopSignal.notify_all();
  if (!thread.joinable()) return;
  if (!askingHost)
  {
    // The thread waits for its next tick or is about to: it sees the stop at once.
    thread.join();
    return;
  }
  try
  {
    std::lock_guard lock(Retired().mutex);
    Retired().threads.push_back(std::move(thread));
  }
  catch (...)
  {
    thread.detach();
  }
}

void TickerTimer::Run(const std::shared_ptr<Shared>& state)
{
  Shared& s = *state;
  std::unique_lock lock(s.mutex);
  for (;;)
  {
    if (s.stopSignal.wait_for(lock, std::chrono::milliseconds(s.intervalMs), [&s] { return s.stopping; })) return;
    if (!s.due() || !s.host || !s.host->request_callback) continue;
    s.askingHost = true;
    lock.unlock();
    s.host->request_callback(s.host);
    lock.lock();
    s.askingHost = false;
  }
}

void JoinRetiredTickers() noexcept
{
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(Retired().mutex);
    threads.swap(Retired().threads);
  }
  // Outside the lock: a thread may still wait for the host to answer.
  for (std::thread& thread : threads) thread.join();
}

} // namespace kit
