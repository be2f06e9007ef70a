#include "tests/lv2-hosts/installed_bundle.h"
#include "tests/support/child_process.h"
#include "tests/support/sanitizer_build.h"
#include "tests/support/xvfb_server.h"

#include <gtest/gtest.h>

// Last: Xlib's macros would spoil the declarations above.
#include "tests/support/x11_screen.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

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

// jalv.gtk3 with the stereo plug-in, its editor embedded through suil's X11-in-GTK module, on
// an X server and a JACK server of the test's own (JACK's dummy driver feeds silence), and a
// connection of the test's own for XTest input and pictures. Everything started is stopped by
// its process id.
class JalvEditor : public ::testing::Test
{
protected:
  void SetUp() override
  {
#if defined(OMBRIX_ADDRESS_SANITIZER) || defined(OMBRIX_THREAD_SANITIZER)
    GTEST_SKIP() << "a sanitizer build's Ombrix.so needs its runtime, which the host's process lacks";
#endif
    std::string error;
    server = test::XvfbServer::Start(error);
    ASSERT_NE(server, nullptr) << error;
    const std::string jackName = "ombrix-test-" + std::to_string(::getpid());
    const std::filesystem::path jackSocket =
        std::filesystem::path("/dev/shm") / ("jack_" + jackName + "_" + std::to_string(::getuid()) + "_0");
    const std::vector<std::string> jackEnvironment { "JACK_NO_AUDIO_RESERVATION=1", "JACK_DEFAULT_SERVER=" + jackName,
                                                     "JACK_NO_START_SERVER=1" };
    jack = std::make_unique<ChildProcess>(
        std::vector<std::string> { "jackd", "-r", "-n", jackName, "-d", "dummy", "-r", "48000", "-p", "256" },
        jackEnvironment, (bundle.Folder() / "jackd.log").string());
    ASSERT_TRUE(jack->Started()) << "jackd (package jackd2) cannot start";
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(jackSocket) || !jack->Running(); }));
    ASSERT_TRUE(jack->Running()) << FileText(bundle.Folder() / "jackd.log");

    std::filesystem::create_directories(bundle.Folder() / "home");
    hostEnvironment = jackEnvironment;
    hostEnvironment.insert(hostEnvironment.end(),
                           { "DISPLAY=" + server->DisplayName(), "LV2_PATH=" + bundle.LV2Path(),
                             "HOME=" + (bundle.Folder() / "home").string(), "NO_AT_BRIDGE=1",
                             // As Audacity's build runs suil: no wrapper module to embed an X11 UI.
                             "SUIL_MODULE_DIR=" + (bundle.Folder() / "no-suil-modules").string(),
                             // No zoom another test saved: the editor opens at 100 %.
                             "XDG_CONFIG_HOME=" + (bundle.Folder() / "home" / ".config").string() });
    display = XOpenDisplay(server->DisplayName().c_str());
    ASSERT_NE(display, nullptr);
    StartJalv({});
    ASSERT_NE(editor, 0u);
    // The first frame painted: dither off, the screen red.
    EXPECT_TRUE(WaitFor(
        [&]
        {
          firstFrame = test::ReadWindow(display, editor);
          return TintedRed(firstFrame);
        }));
  }

  void TearDown() override
  {
    if (display) XCloseDisplay(display);
    if (jalv)
    {
      EXPECT_TRUE(jalv->Running()) << FileText(bundle.Folder() / "jalv.log");
      jalv->Stop();
      // The editor reported no problem through the host's log.
      const std::string log = FileText(bundle.Folder() / "jalv.log");
      EXPECT_EQ(log.find("editor"), std::string::npos) << log;
    }
    if (jack) jack->Stop();
  }

  // Starts jalv.gtk3 with the stereo plug-in and these options, and finds its editor; editor
  // stays 0 when none shows.
  void StartJalv(const std::vector<std::string>& options)
  {
    std::vector<std::string> arguments { "jalv.gtk3" };
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.emplace_back(kLv2StereoUri);
    jalv = std::make_unique<ChildProcess>(arguments, hostEnvironment, (bundle.Folder() / "jalv.log").string());
    ASSERT_TRUE(jalv->Started()) << "jalv.gtk3 (package jalv) cannot start";
    editor = 0;
    EXPECT_TRUE(WaitFor(
        [&]
        {
          editor = FindEditor(display, DefaultRootWindow(display));
          return editor != 0 || !jalv->Running();
        }));
    EXPECT_NE(editor, 0u) << "jalv shows no editor: " << FileText(bundle.Folder() / "jalv.log");
  }

  // The window's size on the screen.
  [[nodiscard]] std::pair<int, int> SizeOf(Window window) const
  {
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, window, &attributes)) return { 0, 0 };
    return { attributes.width, attributes.height };
  }
  // jalv's own window, the editor's ancestor just below the root.
  [[nodiscard]] Window HostWindow() const
  {
    Window window = editor;
    for (;;)
    {
      Window root = 0;
      Window parent = 0;
      Window* children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
      if (children) XFree(children);
      if (parent == root) return window;
      window = parent;
    }
  }

  const InstalledBundle bundle;
  std::unique_ptr<test::XvfbServer> server;
  std::unique_ptr<ChildProcess> jack;
  std::vector<std::string> hostEnvironment;
  std::unique_ptr<ChildProcess> jalv;
  Display* display = nullptr;
  Window editor = 0;
  WindowPicture firstFrame;
};

// A click on the dither lamp writes the dither port through the host; the plug-in takes dither
// only from its port, so the noise spectrum of dithered silence appearing in the editor shows
// the host passed the click on to the plug-in.
TEST_F(JalvEditor, AClickOnTheDitherLampChangesTheControlPort)
{
  EXPECT_TRUE(firstFrame.WritePng(kPictureFolder / "jalv-dither-off.png"));
  EXPECT_EQ(NoisePixels(firstFrame), 0);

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
}

// The Target Bits caption's part of a picture of the editor at 100 %.
WindowPicture CaptionOfBits(const WindowPicture& picture)
{
  WindowPicture part;
  if (picture.width < 460 || picture.height < 476) return part;
  part.width = 60;
  part.height = 20;
  for (int y = 456; y < 476; ++y)
    for (int x = 400; x < 460; ++x) part.pixels.push_back(picture.At(x, y));
  return part;
}

// Drags of one, two, five and twenty steps of the Target Bits knob, each in small motions as
// a hand makes them: the caption then reads as in an editor that jalv opened with that value in
// its port (jalv -c), the picture drawn for the known value.
TEST_F(JalvEditor, AfterEveryDragTheBitsCaptionShowsTheValueInUse)
{
  struct Drag
  {
    int steps; // up raises
    int expected;
  };
  const Drag drags[] = { { -1, 15 }, { -2, 13 }, { -5, 8 }, { 20, 28 } };
  std::vector<WindowPicture> references;
  // The default's caption: a reference is taken once its own value has reached the editor, which
  // on a busy machine may paint the default first.
  const WindowPicture defaultCaption = CaptionOfBits(firstFrame);
  jalv->Stop();
  for (const Drag& drag : drags)
  {
    StartJalv({ "-c", "target_bits=" + std::to_string(drag.expected) });
    ASSERT_NE(editor, 0u);
    WindowPicture frame;
    EXPECT_TRUE(WaitFor(
        [&]
        {
          frame = test::ReadWindow(display, editor);
          return TintedRed(frame) && CaptionOfBits(frame).pixels != defaultCaption.pixels;
        }));
    references.push_back(CaptionOfBits(frame));
    jalv->Stop();
  }

  StartJalv({});
  ASSERT_NE(editor, 0u);
  // Dragged only once it paints: before that, on a busy machine, the first drag may find an
  // editor that takes no input yet.
  EXPECT_TRUE(WaitFor([&] { return TintedRed(test::ReadWindow(display, editor)); }));
  for (std::size_t i = 0; i < std::size(drags); ++i)
  {
    SCOPED_TRACE(drags[i].expected);
    // 124 points for the whole range of 26 steps, a quarter step beyond, in 2-point motions.
    const int travel = (124 * (4 * std::abs(drags[i].steps) + 1) + 103) / 104;
    const int direction = drags[i].steps > 0 ? -1 : 1;
    // Each press 10 pixels from the last: two presses at one point would make a double click.
    const int x = i % 2 == 0 ? 422 : 432;
    test::MovePointerTo(display, editor, x, 430);
    test::PressButton(display, 1, true);
    for (int moved = 2; moved < travel + 2; moved += 2)
      test::MovePointerTo(display, editor, x, 430 + direction * std::min(moved, travel));
    test::PressButton(display, 1, false);
    WindowPicture caption;
    EXPECT_TRUE(WaitFor(
        [&]
        {
          caption = CaptionOfBits(test::ReadWindow(display, editor));
          return caption.pixels == references[i].pixels;
        }))
        << "the caption after the drag is not the one drawn for " << drags[i].expected;
    if (caption.pixels != references[i].pixels)
    {
      EXPECT_TRUE(caption.WritePng(kPictureFolder / ("jalv-caption-after-drag-" + std::to_string(i) + ".png")));
    }
  }
}

// The zoom corner dragged to 150 % through many sizes: the editor asks jalv through ui:resize,
// jalv's window grows to hold it, and GTK finds every size the editor states consistent (no
// warning of a smallest size above the natural one).
TEST_F(JalvEditor, TheZoomCornerResizesTheHostWindow)
{
  const std::pair<int, int> hostBefore = SizeOf(HostWindow());
  test::MovePointerTo(display, editor, 490, 515);
  test::PressButton(display, 1, true);
  for (int step = 1; step <= 20; ++step) test::MovePointerTo(display, editor, 490 + 245 * step / 20, 515 + 257 * step / 20);
  test::PressButton(display, 1, false);
  const std::pair<int, int> zoomed { 750, 787 };
  EXPECT_TRUE(WaitFor([&] { return SizeOf(editor) == zoomed; })) << SizeOf(editor).first;
  std::pair<int, int> hostAfter;
  EXPECT_TRUE(WaitFor(
      [&]
      {
        hostAfter = SizeOf(HostWindow());
        return hostAfter.first >= 750 && hostAfter.second >= hostBefore.second + 787 - 525;
      }))
      << hostAfter.first << " x " << hostAfter.second;
  // Painted at its new size: the panel reaches the bottom-right corner.
  WindowPicture zoomedFrame;
  EXPECT_TRUE(WaitFor(
      [&]
      {
        zoomedFrame = test::ReadWindow(display, editor);
        return zoomedFrame.width == 750 && zoomedFrame.At(600, 700) != 0;
      }));
  EXPECT_TRUE(zoomedFrame.WritePng(kPictureFolder / "jalv-zoomed-150.png"));
  const std::string log = FileText(bundle.Folder() / "jalv.log");
  EXPECT_EQ(log.find("natural size must be"), std::string::npos) << log;
  EXPECT_EQ(log.find("Gtk-WARNING"), std::string::npos) << log;
}

} // namespace
} // namespace kit
