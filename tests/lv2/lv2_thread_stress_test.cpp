#include "lv2/lv2_analysis_messages.h"
#include "tests/support/lv2_instance.h"
#include "tests/support/preference_folder.h"

#include <gtest/gtest.h>

// Last: Xlib's macros would spoil the declarations above.
#include "tests/support/editor_parent_window.h"

#include <lv2/atom/atom.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace kit
{
namespace
{

using test::AnalysisPortBuffers;
using test::Lv2Instance;

// An X server of the test's own and a mapped window in it, for the editor to open in.
class Lv2ThreadStress : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(screen.Open(error)) << error;
    parent = screen.parent;
  }

  const test::PreferenceFolder preferences;
  test::EditorParentWindow screen;
  Window parent = 0;
};

// The audio thread runs blocks without pause while the UI thread, the host's main thread,
// turns the knobs, shows the host's values and ticks the open editor, which drains the
// analysis. The host carries control values between the threads as a host does, through
// atomics of its own. Under ThreadSanitizer this shows that run() and the UI share nothing
// but the lock-free rings and atomic parameters.
TEST_F(Lv2ThreadStress, RunAndTheOpenEditorShareOnlyRingsAndAtomics)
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

// The audio thread writes the analysis as messages for a UI elsewhere, draining the senders
// itself, while the UI thread opens and closes an editor on the same instance, which takes the
// draining over while it is open. Under ThreadSanitizer this shows the hand-over is clean: one
// thread drains the rings at a time.
TEST_F(Lv2ThreadStress, MessagesAndAnEditorOfTheInstanceTakeTurnsAtTheAnalysis)
{
  Lv2Instance lv2(2, 48000.0, { true, 256 });
  lv2.ConnectAll(256);
  AnalysisPortBuffers ports(lv2, Lv2AnalysisWriter::kPortBytes);
  LV2_Atom_Sequence* out = ports.Out();
  lv2.controls[kParamDither] = 1.0f;
  lv2.Activate();

  std::atomic<bool> stop { false };
  std::atomic<int> blocks { 0 };
  std::atomic<std::size_t> messageBlocks { 0 };
  std::thread audio(
      [&]
      {
        for (std::size_t b = 0; !stop.load(std::memory_order_acquire); ++b)
        {
          for (auto& channel : lv2.inputs)
            for (std::size_t i = 0; i < channel.size(); ++i)
              channel[i] = float(0.4 * std::sin(0.02 * double(i + 256 * b)));
          // A UI elsewhere asks in every block.
          ports.WriteInput(true);
          ports.OfferOutput();
          lv2.Run(256);
          if (out->atom.size > sizeof(LV2_Atom_Sequence_Body)) messageBlocks.fetch_add(1, std::memory_order_relaxed);
          blocks.fetch_add(1, std::memory_order_release);
        }
      });

  ILv2Binding& binding = lv2.Binding();
  const Lv2UiHost host { [](LV2UI_Controller, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {}, nullptr,
                         nullptr, nullptr, lv2.Map().Feature() };
  for (int round = 0; round < 20; ++round)
  {
    ASSERT_NE(binding.OpenUi(reinterpret_cast<void*>(parent), host), 0ul);
    for (int tick = 0; tick < 5; ++tick) EXPECT_EQ(binding.UiIdle(), 0);
    binding.CloseUi();
    const int before = blocks.load(std::memory_order_acquire);
    while (blocks.load(std::memory_order_acquire) < before + 3) std::this_thread::yield();
  }
  stop.store(true, std::memory_order_release);
  audio.join();
  EXPECT_GT(messageBlocks.load(), 0u);
}

} // namespace
} // namespace kit
