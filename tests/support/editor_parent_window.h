#pragma once
// An X server of the test's own, named in DISPLAY for the code under test, and a mapped window of
// the editor's size on it for an editor to open in; the connection closes when the object goes
// and the server stops after it. Include it last: Xlib's macros would spoil declarations after it.

#include "tests/support/xvfb_server.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace kit::test
{

class EditorParentWindow
{
public:
  EditorParentWindow() = default;
  EditorParentWindow(const EditorParentWindow&) = delete;
  EditorParentWindow& operator=(const EditorParentWindow&) = delete;
  ~EditorParentWindow()
  {
    if (display) XCloseDisplay(display);
  }

  // Starts the server and maps the window; false with the reason when either cannot be had.
  [[nodiscard]] bool Open(std::string& error)
  {
    server = XvfbServer::Start(error);
    if (!server) return false;
    ::setenv("DISPLAY", server->DisplayName().c_str(), 1);
    display = XOpenDisplay(server->DisplayName().c_str());
    if (!display)
    {
      error = "cannot connect to " + server->DisplayName();
      return false;
    }
    parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 500, 525, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    return true;
  }

  std::unique_ptr<XvfbServer> server;
  Display* display = nullptr;
  Window parent = 0;
};

} // namespace kit::test
