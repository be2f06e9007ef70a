#include "tests/support/lv2_instance.h"
#include "tests/support/preference_folder.h"
#include "tests/support/xvfb_server.h"

#include <gtest/gtest.h>

// Last: Xlib's macros would spoil the declarations above.
#include <X11/Xlib.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace kit
{
namespace
{

using test::Lv2Instance;

// The audio thread runs blocks without pause while the UI thread, the host's main thread,
// turns the knobs, shows the host's values and ticks the open editor, which drains the
// analysis. The host carries control values between the threads as a host does, through
// atomics of its own. Under ThreadSanitizer this shows that run() and the UI share nothing
// but the lock-free rings and atomic parameters.
TEST(Lv2ThreadStress, RunAndTheOpenEditorShareOnlyRingsAndAtomics)
{
  const test::PreferenceFolder preferences;
  std::string error;
  const auto server = test::XvfbServer::Start(error);
  ASSERT_NE(server, nullptr) << error;
  ::setenv("DISPLAY", server->DisplayName().c_str(), 1);
  Display* display = XOpenDisplay(server->DisplayName().c_str());
  ASSERT_NE(display, nullptr);
  const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 500, 525, 0, 0, 0);
  XMapWindow(display, parent);
  XSync(display, False);

  {
    Lv2Instance lv2(2, 48000.0, { true, 256 });
    // The ports belong to the audio thread; the editor's writes reach them through hostValues.
    lv2.writesReachPorts = false;
    lv2.ConnectAll(256);
    lv2.Activate();
    ASSERT_TRUE(lv2.OpenUi(parent));
    std::array<std::atomic<float>, kOmbrixParamCount> hostValues;
    for (std::size_t i = 0; i < hostValues.size(); ++i) hostValues[i].store(lv2.controls[i]);
    hostValues[kParamDither].store(1.0f);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio(
        [&]
        {
          for (std::size_t b = 0; !stop.load(std::memory_order_acquire); ++b)
          {
            for (std::size_t i = 0; i < hostValues.size(); ++i) lv2.controls[i] = hostValues[i].load();
            for (auto& input : lv2.inputs)
              for (std::size_t i = 0; i < input.size(); ++i)
                input[i] = float(0.4 * std::sin(0.02 * double(i + 256 * b)));
            lv2.Run(256);
            blocks.fetch_add(1, std::memory_order_release);
          }
        });

    ILv2Binding& binding = lv2.Binding();
    const IParam& bits = *binding.GetParam(kParamTargetBits);
    for (int step = 0; step < 300; ++step)
    {
      binding.BeginParamGestureFromEditor(kParamTargetBits);
      binding.SetParamFromEditor(kParamTargetBits, bits.ToNormalized(double(6 + step % 27)));
      binding.EndParamGestureFromEditor(kParamTargetBits);
      // What the editor wrote reaches the audio thread's ports as a host carries it.
      for (const auto& [port, value] : lv2.writes) hostValues[port].store(value);
      lv2.writes.clear();
      hostValues[kParamPsychoacousticPower].store(float(step % 13));
      lv2.PortEvent(kParamPsychoacousticPower, float(step % 13));
      EXPECT_EQ(lv2.Idle(), 0);
    }
    // The audio thread kept running meanwhile.
    const int before = blocks.load(std::memory_order_acquire);
    while (blocks.load(std::memory_order_acquire) < before + 10) std::this_thread::yield();
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_EQ(bits.Value(), double(lv2.controls[kParamTargetBits]));
  }
  XCloseDisplay(display);
}

} // namespace
} // namespace kit
