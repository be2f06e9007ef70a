// ombrix-host run as a user runs it, on a virtual X server of the test's own: it plays until
// told to stop, a stop by a signal ending with 128 + its number; its output file appears,
// complete, once the first pass is, and a stop before that, a lost X connection too, leaves
// every file as it was and says so; standard input is read once and played over and over;
// closing its window or another client destroying it ends it too; a click or a drag in the
// editor prints each new value once; without a display, with an input it cannot read or an
// output that is its input, it says why on one line and exits non-zero.
// GoogleTest before Xlib, whose macros (None) would spoil its names.
#include <gtest/gtest.h>

#include "render/audio_files.h"
#include "render/folder_contents.h"
#include "support/sanitizer_build.h"
#include "support/test_folder.h"
#include "tests/ombrix-host/host_program.h"
#include "tests/support/panel_points.h"
#include "tests/support/x11_screen.h"
#include "tests/support/xvfb_server.h"

#include <sndfile.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kit::test
{
namespace
{

namespace fs = std::filesystem;

// Past the header and a few 512-frame blocks of stereo 64-bit samples.
constexpr std::uintmax_t kGrownBytes = 4096 + 4 * 512 * 2 * 8;
constexpr std::chrono::seconds kTimeout { 60 };
// A short input, so that its first pass is over in a moment: 0.3 s at 48 kHz.
constexpr int kShortFrames = 14400;

class OmbrixHostProgram : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    std::string error;
    server = XvfbServer::Start(error).release();
    ASSERT_NE(server, nullptr) << error;
  }
  static void TearDownTestSuite()
  {
    delete server;
    server = nullptr;
  }

  void SetUp() override
  {
    ASSERT_NE(server, nullptr);
    folder = test::FreshTestFolder("ombrix-host");
  }
  void TearDown() override { fs::remove_all(folder); }

  [[nodiscard]] std::string Path(const std::string& name) const { return (folder / name).string(); }
  [[nodiscard]] static std::vector<std::string> WithPlugin(std::vector<std::string> arguments)
  {
    arguments.insert(arguments.begin(), { "--plugin", OMBRIX_CLAP_PATH });
    return arguments;
  }
  // Whether the output being written, out of sight in a hidden folder beside its name, has
  // grown past a few blocks.
  [[nodiscard]] bool Grown() const
  {
    std::error_code code;
    for (const auto& entry : fs::recursive_directory_iterator(folder, code))
      if (entry.is_regular_file() && entry.path().parent_path() != folder && entry.file_size() > kGrownBytes)
        return true;
    return false;
  }

  // Expects the complete first pass of the short input as a WAV file, every sample a code of
  // the 16-bit grid ombrix-host starts the plug-in at.
  static void ExpectFirstPass(const std::string& path)
  {
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (!file) return;
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.frames, kShortFrames);
    // The RIFF header was completed: its size field counts the whole file but its first 8 bytes.
    std::ifstream bytes(path, std::ios::binary);
    std::array<unsigned char, 8> start {};
    bytes.read(reinterpret_cast<char*>(start.data()), std::streamsize(start.size()));
    const std::uintmax_t riffSize = std::uintmax_t(start[4]) | std::uintmax_t(start[5]) << 8 |
                                    std::uintmax_t(start[6]) << 16 | std::uintmax_t(start[7]) << 24;
    EXPECT_EQ(riffSize + 8, fs::file_size(path));
    std::vector<double> samples(std::size_t(info.frames) * 2);
    EXPECT_EQ(sf_readf_double(file, samples.data(), info.frames), info.frames);
    sf_close(file);
    std::size_t offGrid = 0;
    for (const double sample : samples)
      if (sample * 32768.0 != std::round(sample * 32768.0)) ++offGrid;
    EXPECT_EQ(offGrid, 0u);
  }
  // The short input, in.wav.
  [[nodiscard]] std::string ShortInput() const
  {
    const std::string path = Path("in.wav");
    EXPECT_TRUE(kit::render::WriteSweep(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, kShortFrames));
    return path;
  }

  static XvfbServer* server;
  fs::path folder;
};

XvfbServer* OmbrixHostProgram::server = nullptr;

// The top-level window titled "Ombrix" on the display, 0 when there is none.
Window FindOmbrixWindow(Display* display)
{
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i)
  {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name)
    {
      if (std::string(name) == "Ombrix") found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

TEST_F(OmbrixHostProgram, AStopBeforeTheFirstPassEndsLeavesEveryFileAsItWas)
{
  for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP })
  {
    SCOPED_TRACE(signalNumber);
    const std::string out = Path("out.wav");
    kit::render::PutBytes(out, "an earlier take");
    const auto before = kit::render::Contents(folder);
    // The demo's first pass takes ten seconds.
    HostProgram program(WithPlugin({ "--out", out }), server->DisplayName());
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ReadUntil([&] { return Grown(); }, kTimeout)) << program.Output();
    program.Signal(signalNumber);
    EXPECT_EQ(program.Wait(), 128 + signalNumber) << program.Output();
    EXPECT_EQ(program.Output(), "ombrix-host: stopped before the first pass ended; " + out + " was not written\n");
    EXPECT_EQ(kit::render::Contents(folder), before);
  }
}

TEST_F(OmbrixHostProgram, ACompleteFirstPassIsWrittenAndAStopEndsItCleanly)
{
  const std::string in = ShortInput();
  const std::string out = Path("first-pass.wav");
  HostProgram program(WithPlugin({ "--out", out, in }), server->DisplayName());
  ASSERT_TRUE(program.Started());
  const std::string wrote = "ombrix-host: wrote " + out + " (14400 frames)\n";
  ASSERT_TRUE(program.ReadUntil([&] { return program.Output().find(wrote) != std::string::npos; }, kTimeout))
      << program.Output();
  // The output is in place; the exit status says what ended the run.
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 128 + SIGTERM) << program.Output();
  EXPECT_EQ(program.Output(), wrote);
  ExpectFirstPass(out);
}

// A pipe is read once, whole: the first pass is written and the later ones play from memory.
TEST_F(OmbrixHostProgram, StandardInputIsReadOnceAndPlayedOverAndOver)
{
  const std::string bytes = kit::render::FileBytes(ShortInput());
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const std::string out = Path("from-pipe.wav");
  HostProgram program(WithPlugin({ "--out", out, "-" }), server->DisplayName(), ends[0]);
  ::close(ends[0]);
  // More than the pipe holds: written beside the program as it reads; a program that ends
  // without reading it all makes the write fail, not the test.
  const auto previousPipeHandler = std::signal(SIGPIPE, SIG_IGN);
  std::thread writer(
      [&]
      {
        std::size_t done = 0;
        for (ssize_t count = 0;
             done < bytes.size() && (count = ::write(ends[1], bytes.data() + done, bytes.size() - done)) > 0;)
          done += std::size_t(count);
        ::close(ends[1]);
      });
  ASSERT_TRUE(program.Started());
  const std::string wrote = "ombrix-host: wrote " + out + " (14400 frames)\n";
  const bool written = program.ReadUntil([&] { return program.Output().find(wrote) != std::string::npos; }, kTimeout);
  writer.join();
  std::signal(SIGPIPE, previousPipeHandler);
  ASSERT_TRUE(written) << program.Output();
  // The audio thread's queue holds several passes of the 0.3 s input by now.
  program.Signal(SIGINT);
  EXPECT_EQ(program.Wait(), 128 + SIGINT) << program.Output();
  EXPECT_EQ(program.Output(), wrote);
  ExpectFirstPass(out);
}

TEST_F(OmbrixHostProgram, ClosingTheWindowEndsIt)
{
  const std::string in = ShortInput();
  const std::string out = Path("closed.wav");
  HostProgram program(WithPlugin({ "--out", out, in }), server->DisplayName());
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.ReadUntil([&] { return program.Output().find("wrote") != std::string::npos; }, kTimeout))
      << program.Output();

  Display* display = XOpenDisplay(server->DisplayName().c_str());
  ASSERT_NE(display, nullptr);
  const Window window = FindOmbrixWindow(display);
  ASSERT_NE(window, 0u);
  // What a window manager sends when the user closes the window.
  XEvent close {};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &close);
  XFlush(display);
  EXPECT_EQ(program.Wait(), 0) << program.Output();
  XCloseDisplay(display);
  ExpectFirstPass(out);
}

// Whether window has a child the server shows: the editor, once it is open.
bool HasViewableChild(Display* display, Window window)
{
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  bool viewable = false;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
  for (unsigned int i = 0; i < count && !viewable; ++i)
  {
    XWindowAttributes attributes {};
    viewable = XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable;
  }
  if (children) XFree(children);
  return viewable;
}

// Reads the program's output until its editor window is found (into window) and shows; false
// when that does not happen in time.
bool EditorShows(HostProgram& program, Display* display, Window& window)
{
  return program.ReadUntil(
      [&]
      {
        if (!window) window = FindOmbrixWindow(display);
        return window && HasViewableChild(display, window);
      },
      kTimeout);
}

TEST_F(OmbrixHostProgram, AClickOnTheDitherSwitchIsPrinted)
{
  HostProgram program(WithPlugin({}), server->DisplayName());
  ASSERT_TRUE(program.Started());
  Display* display = XOpenDisplay(server->DisplayName().c_str());
  ASSERT_NE(display, nullptr);
  Window window = 0;
  ASSERT_TRUE(EditorShows(program, display, window)) << program.Output();
  // The switch's place on the 500-pixel-wide panel, at whatever zoom the editor opened with.
  XWindowAttributes attributes {};
  ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
  const double zoom = attributes.width / 500.0;
  MovePointerTo(display, window, int(kDitherSwitchX * zoom), int(kDitherSwitchY * zoom));
  ClickButton(display, Button1);
  // ombrix-host starts with the dither on.
  EXPECT_TRUE(program.ReadUntil([&] { return program.Output().find("Dither: off\n") != std::string::npos; }, kTimeout))
      << program.Output();
  XCloseDisplay(display);
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 128 + SIGTERM) << program.Output();
  // Said once, however many times the plug-in reports the value.
  EXPECT_EQ(program.Output(), "Dither: off\n");
}

TEST_F(OmbrixHostProgram, ADragOfTheBitsKnobPrintsEachValueOnce)
{
  HostProgram program(WithPlugin({}), server->DisplayName());
  ASSERT_TRUE(program.Started());
  Display* display = XOpenDisplay(server->DisplayName().c_str());
  ASSERT_NE(display, nullptr);
  Window window = 0;
  ASSERT_TRUE(EditorShows(program, display, window)) << program.Output();
  XWindowAttributes attributes {};
  ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
  // The knob's middle on the 500-pixel-wide panel, at whatever zoom the editor opened with.
  const double zoom = attributes.width / 500.0;
  const int x = int(432.0 * zoom);
  const int y = int(434.0 * zoom);
  MovePointerTo(display, window, x, y);
  PressButton(display, Button1, true);
  // Upwards a pixel at a time, as a slow hand moves, reading what is said meanwhile.
  for (int step = 1; step <= 200; ++step)
  {
    MovePointerTo(display, window, x, y - int(step * zoom));
    XSync(display, False);
    (void)program.ReadUntil([] { return false; }, std::chrono::seconds(0));
  }
  PressButton(display, Button1, false);
  XSync(display, False);
  // The drag goes past the knob's end, 32 bits.
  EXPECT_TRUE(program.ReadUntil([&] { return program.Output().ends_with("Target Bits: 32\n"); }, kTimeout))
      << program.Output();
  XCloseDisplay(display);
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), 128 + SIGTERM) << program.Output();
  // Each value once, rising from the 16 bits it starts at.
  std::vector<int> printed;
  std::istringstream lines(program.Output());
  for (std::string line; std::getline(lines, line);)
  {
    ASSERT_TRUE(line.starts_with("Target Bits: ")) << line;
    printed.push_back(std::stoi(line.substr(13)));
  }
  ASSERT_FALSE(printed.empty());
  EXPECT_GT(printed.front(), 16);
  EXPECT_TRUE(std::is_sorted(printed.begin(), printed.end()));
  EXPECT_EQ(std::adjacent_find(printed.begin(), printed.end()), printed.end()) << program.Output();
}

TEST_F(OmbrixHostProgram, AWindowDestroyedByAnotherClientEndsItCleanly)
{
  HostProgram program(WithPlugin({}), server->DisplayName());
  ASSERT_TRUE(program.Started());
  Display* display = XOpenDisplay(server->DisplayName().c_str());
  ASSERT_NE(display, nullptr);
  Window window = 0;
  ASSERT_TRUE(EditorShows(program, display, window)) << program.Output();
  XDestroyWindow(display, window);
  XSync(display, False);
  EXPECT_EQ(program.Wait(), 0) << program.Output();
  // Nothing said: no Xlib error for requests that met the destroyed window.
  EXPECT_EQ(program.Output(), "");
  XCloseDisplay(display);
}

// The X server going away, or the window's client killed as xkill does: one line, every file as
// it was, a failure's exit status.
TEST_F(OmbrixHostProgram, ALostXConnectionIsAStopThatSaysTheOutputWasNotWritten)
{
#if defined(OMBRIX_THREAD_SANITIZER)
  // libX11's extra unlock on a broken connection (tsan_lost_x_server.h), suppressed in the
  // program under test too, for this test only.
  const std::string suppressions = Path("tsan-suppressions.txt");
  kit::render::PutBytes(suppressions, "mutex:libX11.so.6\n");
  const char* inherited = std::getenv("TSAN_OPTIONS");
  const std::string options = inherited ? inherited : "";
  ::setenv("TSAN_OPTIONS", (options + " suppressions=" + suppressions).c_str(), 1);
  struct Restore
  {
    const std::string& options;
    bool inherited;
    ~Restore() { inherited ? ::setenv("TSAN_OPTIONS", options.c_str(), 1) : ::unsetenv("TSAN_OPTIONS"); }
  } restore { options, inherited != nullptr };
#endif
  for (const bool serverGone : { true, false })
  {
    SCOPED_TRACE(serverGone ? "server gone" : "client killed");
    std::string error;
    std::unique_ptr<XvfbServer> own = serverGone ? XvfbServer::Start(error) : nullptr;
    ASSERT_TRUE(own || !serverGone) << error;
    const std::string displayName = serverGone ? own->DisplayName() : server->DisplayName();
    const std::string out = Path("out.wav");
    kit::render::PutBytes(out, "an earlier take");
    const auto before = kit::render::Contents(folder);
    HostProgram program(WithPlugin({ "--out", out }), displayName);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ReadUntil([&] { return Grown(); }, kTimeout)) << program.Output();
    if (serverGone)
      own.reset();
    else
    {
      Display* display = XOpenDisplay(displayName.c_str());
      ASSERT_NE(display, nullptr);
      const Window window = FindOmbrixWindow(display);
      ASSERT_NE(window, 0u);
      XKillClient(display, window);
      XSync(display, False);
      XCloseDisplay(display);
    }
    EXPECT_EQ(program.Wait(), 1) << program.Output();
    EXPECT_EQ(program.Output(),
              "ombrix-host: lost the X connection to " + displayName + "; " + out + " was not written\n");
    EXPECT_EQ(kit::render::Contents(folder), before);
  }
}

TEST_F(OmbrixHostProgram, WhatItCannotDoIsOneLineAndANonZeroExit)
{
  struct Case
  {
    const char* name;
    std::vector<std::string> arguments;
    bool display;
    std::string line;     // how the line starts
    std::string mentions; // what else it names
  };
  const std::string out = Path("never.wav");
  const std::string missing = Path("missing.wav");
  const std::vector<Case> cases {
    { "no display", WithPlugin({ "--out", out }), false, "ombrix-host: cannot open the X display; set DISPLAY\n", "" },
    { "missing input", WithPlugin({ "--out", out, missing }), true, "ombrix-host: ", missing },
    { "no plug-in", { "--plugin", Path("none.clap"), "--out", out }, true, "ombrix-host: ", Path("none.clap") },
    { "unwritable output", WithPlugin({ "--out", Path("no/folder.wav") }), true,
      "ombrix-host: ", Path("no/folder.wav") },
    { "output that is the input", WithPlugin({ "--out", Path("in.wav"), Path("in.wav") }), true,
      "ombrix-host: OUTPUT " + Path("in.wav") + " is the INPUT file; give another OUTPUT\n", "" },
  };
  const std::string in = ShortInput();
  const std::string inBytes = kit::render::FileBytes(in);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    HostProgram program(c.arguments, c.display ? std::optional(server->DisplayName()) : std::nullopt);
    ASSERT_TRUE(program.Started());
    EXPECT_NE(program.Wait(), 0);
    const std::string& said = program.Output();
    EXPECT_EQ(said.substr(0, c.line.size()), c.line);
    EXPECT_NE(said.find(c.mentions), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(kit::render::FileBytes(in), inBytes);
  }
}

} // namespace
} // namespace kit::test
