#include "tools/host/host_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include <poll.h>

namespace kit::host
{

namespace
{

// How long creation waits for the window to be mapped (a window manager may take a moment).
constexpr std::chrono::milliseconds kMapWait { 2000 };

unsigned int Positive(int value) noexcept
{
  return unsigned(std::max(value, 1));
}

// The connections of host windows. Xlib's error handlers are process-wide: while one is open,
// errors on these are dropped (a request may still name a window another client destroyed),
// and so is the message of a broken one; every other connection's go to the handlers that were
// installed before.
struct Connections
{
  std::mutex mutex; // guards everything below
  std::vector<Display*> displays;
  XErrorHandler previous = nullptr;
  XIOErrorHandler previousIO = nullptr;
};

Connections& Ours()
{
  static Connections connections;
  return connections;
}

int OnError(Display* display, XErrorEvent* event)
{
  Connections& ours = Ours();
  XErrorHandler previous = nullptr;
  {
    const std::lock_guard lock(ours.mutex);
    if (std::find(ours.displays.begin(), ours.displays.end(), display) != ours.displays.end()) return 0;
    previous = ours.previous;
  }
  return previous ? previous(display, event) : 0;
}

// Returning hands the connection on to its exit handler (HostWindow::OnConnectionLost).
int OnIOError(Display* display)
{
  Connections& ours = Ours();
  XIOErrorHandler previous = nullptr;
  {
    const std::lock_guard lock(ours.mutex);
    if (std::find(ours.displays.begin(), ours.displays.end(), display) != ours.displays.end()) return 0;
    previous = ours.previousIO;
  }
  return previous ? previous(display) : 0;
}

void Register(Display* display)
{
  Connections& ours = Ours();
  const std::lock_guard lock(ours.mutex);
  ours.displays.push_back(display);
  if (ours.displays.size() > 1) return;
  ours.previous = XSetErrorHandler(OnError);
  ours.previousIO = XSetIOErrorHandler(OnIOError);
}

// After XCloseDisplay, so that errors of requests still queued are taken here.
void Forget(Display* display)
{
  Connections& ours = Ours();
  const std::lock_guard lock(ours.mutex);
  std::erase(ours.displays, display);
  if (!ours.displays.empty()) return;
  // A handler installed after ours stays.
  const XErrorHandler current = XSetErrorHandler(ours.previous);
  if (current != OnError) XSetErrorHandler(current);
  const XIOErrorHandler currentIO = XSetIOErrorHandler(ours.previousIO);
  if (currentIO != OnIOError) XSetIOErrorHandler(currentIO);
  ours.previous = nullptr;
  ours.previousIO = nullptr;
}

} // namespace

std::unique_ptr<HostWindow> HostWindow::Create(const char* displayName, int width, int height, std::string_view title,
                                               std::string& error)
{
  Display* display = XOpenDisplay(displayName);
  if (!display)
  {
    error = std::string("cannot open the X display ") + (displayName ? displayName : "named by DISPLAY");
    return nullptr;
  }
  Register(display);
  std::unique_ptr<HostWindow> host(new HostWindow(display, width, height));
  XSetIOErrorExitHandler(display, OnConnectionLost, host.get());
  const int screen = DefaultScreen(display);
  host->window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, Positive(width), Positive(height), 0,
                                     BlackPixel(display, screen), BlackPixel(display, screen));

  const std::string name(title);
  XStoreName(display, host->window, name.c_str());
  XChangeProperty(display, host->window, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(name.data()), int(name.size()));
  host->protocolsAtom = XInternAtom(display, "WM_PROTOCOLS", False);
  host->deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Atom protocols[] = { host->deleteAtom };
  XSetWMProtocols(display, host->window, protocols, 1);
  XSelectInput(display, host->window, StructureNotifyMask);
  XMapWindow(display, host->window);
  XFlush(display);

  // Mapped before the plug-in sees it, so that its child is viewable at once.
  const auto deadline = std::chrono::steady_clock::now() + kMapWait;
  bool mapped = false;
  while (!mapped && !host->lost && std::chrono::steady_clock::now() < deadline)
  {
    while (!mapped && XPending(display) > 0)
    {
      XEvent event;
      XNextEvent(display, &event);
      mapped = event.type == MapNotify && event.xmap.window == host->window;
    }
    if (mapped) break;
    pollfd readable { ConnectionNumber(display), POLLIN, 0 };
    (void)::poll(&readable, 1, 10);
  }
  return host;
}

HostWindow::HostWindow(Display* connection, int initialWidth, int initialHeight)
    : display(connection)
    , width(initialWidth)
    , height(initialHeight)
{
}

HostWindow::~HostWindow()
{
  Destroy();
  XCloseDisplay(display);
  Forget(display);
}

int HostWindow::Descriptor() const noexcept
{
  return ConnectionNumber(display);
}

void HostWindow::Resize(int newWidth, int newHeight)
{
  if (window == 0) return;
  width = newWidth;
  height = newHeight;
  XResizeWindow(display, window, Positive(newWidth), Positive(newHeight));
  XFlush(display);
}

void HostWindow::Destroy()
{
  // Gone already when another client destroyed it, or with a lost connection.
  DrainEvents();
  if (window == 0 || lost) return;
  XDestroyWindow(display, window);
  XSync(display, False);
  window = 0;
}

bool HostWindow::CloseRequested()
{
  DrainEvents();
  return closeRequested;
}

void HostWindow::DrainEvents()
{
  while (!lost && XPending(display) > 0)
  {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == ClientMessage && event.xclient.message_type == protocolsAtom &&
        static_cast<unsigned long>(event.xclient.data.l[0]) == deleteAtom)
      closeRequested = true;
    if (event.type == DestroyNotify && window != 0 && event.xdestroywindow.window == window)
    {
      window = 0;
      closeRequested = true;
    }
  }
  if (lost) closeRequested = true;
}

void HostWindow::OnConnectionLost(Display*, void* window)
{
  // Xlib marks the connection failed before this; returning leaves every later request on it
  // doing nothing, where Xlib's own handler would end the process.
  static_cast<HostWindow*>(window)->lost = true;
}

} // namespace kit::host
