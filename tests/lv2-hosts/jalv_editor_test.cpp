#include "tests/lv2-hosts/installed_bundle.h"
#include "tests/support/child_process.h"
#include "tests/support/xvfb_server.h"

#include <gtest/gtest.h>

// Last: Xlib's macros would spoil the declarations above.
#include "tests/support/x11_screen.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace kit
{
namespace
{

using test::ChildProcess;
using test::InstalledBundle;
using test::WindowPicture;

const std::filesystem::path kPictureFolder = std::filesystem::path(OMBRIX_TEST_ARTIFACTS) / "lv2-hosts";

// Waits for the condition, for at most 30 s (a host and a JACK server start here); whether it
// came true.
template <class Condition>
bool WaitFor(Condition condition)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The editor's window: the viewable window of the editor's size at zoom 1 anywhere under root.
Window FindEditor(Display* display, Window window)
{
  XWindowAttributes attributes {};
  if (XGetWindowAttributes(display, window, &attributes) && attributes.width == 500 && attributes.height == 525 &&
      attributes.map_state == IsViewable)
    return window;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) found = FindEditor(display, children[i]);
  if (children) XFree(children);
  return found;
}

// Pixels of the noise spectrum's teal fill and outline inside the graph (86..434 × 80..340, above
// the baseline that is drawn without noise too):
// neither the screen's red or green tint nor the grey grid and white labels are teal.
int NoisePixels(const WindowPicture& picture)
{
  int count = 0;
  for (int y = 80; y < 340 && y < picture.height; ++y)
    for (int x = 86; x < 434 && x < picture.width; ++x)
      if (picture.Green(x, y) > picture.Red(x, y) + 40 && picture.Blue(x, y) > picture.Red(x, y) + 40) ++count;
  return count;
}

// The screen's tint at a point of the graph that no spectrum reaches here.
bool TintedRed(const WindowPicture& picture)
{
  return picture.width > 300 && picture.Red(300, 120) > picture.Green(300, 120) + 10;
}

std::string FileText(const std::filesystem::path& path)
{
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// jalv.gtk3 embeds the editor through suil's X11-in-GTK module, on an X server and a JACK
// server of the test's own (JACK's dummy driver feeds silence). A click on the dither lamp
// writes the dither port through the host; the plug-in takes dither only from its port, so the
// noise spectrum of dithered silence appearing in the editor shows the host passed it on.
TEST(JalvEditor, AClickOnTheDitherLampChangesTheControlPort)
{
  const InstalledBundle bundle;
  std::string error;
  const auto server = test::XvfbServer::Start(error);
  ASSERT_NE(server, nullptr) << error;
  const std::string jackName = "ombrix-test-" + std::to_string(::getpid());
  const std::filesystem::path jackSocket =
      std::filesystem::path("/dev/shm") / ("jack_" + jackName + "_" + std::to_string(::getuid()) + "_0");
  const std::vector<std::string> jackEnvironment { "JACK_NO_AUDIO_RESERVATION=1", "JACK_DEFAULT_SERVER=" + jackName,
                                                   "JACK_NO_START_SERVER=1" };
  ChildProcess jack({ "jackd", "-r", "-n", jackName, "-d", "dummy", "-r", "48000", "-p", "256" }, jackEnvironment,
                    (bundle.Folder() / "jackd.log").string());
  ASSERT_TRUE(jack.Started()) << "jackd (package jackd2) cannot start";
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(jackSocket) || !jack.Running(); }));
  ASSERT_TRUE(jack.Running()) << FileText(bundle.Folder() / "jackd.log");

  std::filesystem::create_directories(bundle.Folder() / "home");
  std::vector<std::string> hostEnvironment = jackEnvironment;
  hostEnvironment.insert(hostEnvironment.end(),
                         { "DISPLAY=" + server->DisplayName(), "LV2_PATH=" + bundle.LV2Path(),
                           "HOME=" + (bundle.Folder() / "home").string(), "NO_AT_BRIDGE=1",
                           // No zoom another test saved: the editor opens at 100 %.
                           "XDG_CONFIG_HOME=" + (bundle.Folder() / "home" / ".config").string() });
  ChildProcess jalv({ "jalv.gtk3", kLv2StereoUri }, hostEnvironment, (bundle.Folder() / "jalv.log").string());
  ASSERT_TRUE(jalv.Started()) << "jalv.gtk3 (package jalv) cannot start";

  Display* display = XOpenDisplay(server->DisplayName().c_str());
  ASSERT_NE(display, nullptr);
  Window editor = 0;
  EXPECT_TRUE(WaitFor(
      [&]
      {
        editor = FindEditor(display, DefaultRootWindow(display));
        return editor != 0 || !jalv.Running();
      }));
  if (editor == 0)
  {
    XCloseDisplay(display);
    jalv.Stop();
    FAIL() << "jalv shows no editor: " << FileText(bundle.Folder() / "jalv.log");
  }
  // The first frame painted: dither off, the screen red.
  WindowPicture before;
  EXPECT_TRUE(WaitFor(
      [&]
      {
        before = test::ReadWindow(display, editor);
        return TintedRed(before);
      }));
  EXPECT_TRUE(before.WritePng(kPictureFolder / "jalv-dither-off.png"));
  EXPECT_EQ(NoisePixels(before), 0);

  test::MovePointerTo(display, editor, 197, 460);
  test::ClickButton(display, 1);
  WindowPicture after;
  EXPECT_TRUE(WaitFor(
      [&]
      {
        after = test::ReadWindow(display, editor);
        return NoisePixels(after) > 2000;
      }))
      << NoisePixels(after) << " noise pixels";
  EXPECT_TRUE(after.WritePng(kPictureFolder / "jalv-dither-on.png"));
  // The screen's dither look: green where it was red.
  EXPECT_FALSE(TintedRed(after));
  EXPECT_GT(after.Green(300, 120), after.Red(300, 120));
  XCloseDisplay(display);

  EXPECT_TRUE(jalv.Running());
  jalv.Stop();
  jack.Stop();
  const std::string log = FileText(bundle.Folder() / "jalv.log");
  EXPECT_EQ(log.find("editor"), std::string::npos) << log;
}

} // namespace
} // namespace kit
