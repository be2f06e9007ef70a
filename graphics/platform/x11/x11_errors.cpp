/*
 * Keeps a mutex-guarded list of the editor's connections, each with its opening thread, an error
 * count and a lost flag, and routes Xlib's process-wide error callbacks through it. The first
 * registration saves the handlers already installed and puts OnError and OnIOError in their place.
 * These count or flag errors of listed connections and hand all others on. Closing the last listed
 * connection puts the saved handlers back. X11ErrorCount and X11ConnectionLost read the counters,
 * and CheckX11Thread reads the owner thread.
 */
#include "graphics/platform/x11/x11_errors.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace kit::ui
{
namespace
{

struct Connection
{
  Display* display = nullptr;
  std::thread::id owner; // the thread that opened it
  unsigned long errors = 0;
  bool lost = false;
};

struct Registry
{
  std::mutex mutex; // guards everything below
  std::vector<Connection> connections;
  XErrorHandler previousError = nullptr;
  XIOErrorHandler previousIOError = nullptr;
};

Registry& Connections()
{
  static Registry registry;
  return registry;
}

Connection* Find(Registry& registry, Display* display) noexcept
{
  const auto found = std::find_if(registry.connections.begin(), registry.connections.end(),
                                  [display](const Connection& connection) { return connection.display == display; });
  return found == registry.connections.end() ? nullptr : &*found;
}

int OnError(Display* display, XErrorEvent* event)
{
  Registry& registry = Connections();
  XErrorHandler previous = nullptr;
  {
    const std::lock_guard lock(registry.mutex);
    if (Connection* connection = Find(registry, display))
    {
      ++connection->errors;
      // Returning 0 lets Xlib carry on; the failure shows only as the raised count.
      return 0;
    }
    // The previous handler is called after the lock is released, so a handler that comes back into
    // this registry does not block on the non-recursive mutex.
    previous = registry.previousError;
  }
  return previous != nullptr ? previous(display, event) : 0;
}

int OnIOError(Display* display)
{
  Registry& registry = Connections();
  XIOErrorHandler previous = nullptr;
  {
    const std::lock_guard lock(registry.mutex);
    if (Connection* connection = Find(registry, display))
    {
      connection->lost = true;
      return 0;
    }
    previous = registry.previousIOError;
  }
  return previous != nullptr ? previous(display) : 0;
}

// Xlib's default here ends the process; returning leaves the connection failed, every later
// request on it doing nothing.
void OnConnectionLost(Display* display, void*)
{
  Registry& registry = Connections();
  const std::lock_guard lock(registry.mutex);
  if (Connection* connection = Find(registry, display)) connection->lost = true;
}

#ifdef OMBRIX_X11_THREAD_CHECK
// Xlib calls this after each request on the connection, on the thread that made it.
int AfterRequest(Display* display)
{
  CheckX11Thread(display);
  return 0;
}
#endif

} // namespace

bool RegisterX11Connection(Display* display) noexcept
{
  if (display == nullptr) return false;
  Registry& registry = Connections();
  {
    const std::lock_guard lock(registry.mutex);
    // Registering the same connection again changes nothing and still succeeds.
    if (Find(registry, display) != nullptr) return true;
    try
    {
      registry.connections.push_back({ display, std::this_thread::get_id(), 0, false });
    }
    catch (...)
    {
      // push_back can throw when memory runs out; the connection is then left unlisted.
      return false;
    }
    // Only the first listed connection saves and replaces the handlers, so later registrations do
    // not save our own handlers as the previous ones.
    if (registry.connections.size() == 1)
    {
      registry.previousError = XSetErrorHandler(OnError);
      registry.previousIOError = XSetIOErrorHandler(OnIOError);
    }
  }
  // Set per connection and outside the lock; OnConnectionLost takes the lock itself.
  XSetIOErrorExitHandler(display, OnConnectionLost, nullptr);
#ifdef OMBRIX_X11_THREAD_CHECK
  XSetAfterFunction(display, AfterRequest);
#endif
  return true;
}

void CloseX11Connection(Display* display) noexcept
{
  if (display == nullptr) return;
  // Closing flushes what is still queued; errors of those requests must not reach the default
  // handler, which would end the host.
  XCloseDisplay(display);
  Registry& registry = Connections();
  const std::lock_guard lock(registry.mutex);
  std::erase_if(registry.connections,
                [display](const Connection& connection) { return connection.display == display; });
  if (!registry.connections.empty()) return;
  // Handlers installed after ours stay where they are.
  const XErrorHandler current = XSetErrorHandler(registry.previousError);
  // XSetErrorHandler returns the handler it replaced. When that is not OnError, a later handler
  // was on top, so it is put back and the saved one stays out.
  if (current != OnError) XSetErrorHandler(current);
  const XIOErrorHandler currentIO = XSetIOErrorHandler(registry.previousIOError);
  if (currentIO != OnIOError) XSetIOErrorHandler(currentIO);
  registry.previousError = nullptr;
  registry.previousIOError = nullptr;
}

unsigned long X11ErrorCount(Display* display) noexcept
{
  Registry& registry = Connections();
  const std::lock_guard lock(registry.mutex);
  const Connection* connection = Find(registry, display);
  return connection != nullptr ? connection->errors : 0;
}

bool X11ConnectionLost(Display* display) noexcept
{
  Registry& registry = Connections();
  const std::lock_guard lock(registry.mutex);
  const Connection* connection = Find(registry, display);
  return connection != nullptr && connection->lost;
}

void CheckX11Thread([[maybe_unused]] Display* display) noexcept
{
#ifdef OMBRIX_X11_THREAD_CHECK
  std::thread::id owner;
  {
    Registry& registry = Connections();
    const std::lock_guard lock(registry.mutex);
    const Connection* connection = Find(registry, display);
    // A connection that was never registered is not checked.
    if (connection == nullptr) return;
    owner = connection->owner;
  }
  if (owner == std::this_thread::get_id()) return;
  std::fputs("ombrix: an X11 call on the editor's connection from a thread that did not open it\n", stderr);
  std::abort();
#endif
}

} // namespace kit::ui
