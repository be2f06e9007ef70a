// The spectrum graph transforms its samples once per packet and smooths the kept magnitudes on
// every tick in between: frame by frame its pictures are, to the bit, those of a graph that
// transforms the same latest samples on every tick (made to by handing it the latest packet
// again before each tick, which leaves its latest samples as they were).
#include "editor/ombrix_graph.h"

#include "editor_pictures.h"
#include "graph_packets.h"
#include "graphics/cairo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kit::ui::test
{
namespace
{

const IBounds kScreen(86.0f, 80.0f, 434.0f, 345.0f);

// An editor with the noise graph and the signal graph over a black ground.
struct GraphScreen
{
  kit::test::OpenEditor editor;
  OmbrixGraph* noise = nullptr;
  OmbrixGraph* signal = nullptr;

  explicit GraphScreen(float zoom)
      : editor(500, 525, zoom)
  {
    AddBlackBackground(*editor);
    noise = static_cast<OmbrixGraph*>(editor->AddControl(std::make_unique<OmbrixGraph>(kScreen, 163840.0f, false)));
    signal = static_cast<OmbrixGraph*>(editor->AddControl(std::make_unique<OmbrixGraph>(kScreen, 3.0f, true)));
  }
  void Send(const std::vector<float>& signalSamples, const std::vector<float>& noiseSamples) const
  {
    test::Send(*signal, signalSamples);
    test::Send(*noise, noiseSamples);
  }
  [[nodiscard]] std::vector<std::uint8_t> Frame() const
  {
    return { editor->FrameBufferBytes().begin(), editor->FrameBufferBytes().end() };
  }
};

std::vector<float> SpectrumOf(const OmbrixGraph& graph)
{
  return { graph.Spectrum().begin(), graph.Spectrum().end() };
}

TEST(OmbrixGraphTransform, FramesBetweenPacketsAreThoseOfATransformOnEveryTick)
{
  // Ticks before each packet: gaps of one to seven ticks as at 44.1 to 96 kHz and slow hosts,
  // two packets in one gap, then a long pause in which the curves settle.
  const int gaps[] = { 1, 6, 6, 5, 7, 2, 0, 3, 6, 1, 1, 4, 6, 150 };
  for (const float zoom : { 1.0f, 2.0f })
  {
    SCOPED_TRACE("zoom " + std::to_string(zoom));
    GraphScreen once(zoom);      // each packet once
    GraphScreen everyTick(zoom); // the latest packet again before every tick
    ASSERT_TRUE(once.noise && once.signal && everyTick.noise && everyTick.signal);
    ASSERT_TRUE(once.editor->Tick());
    ASSERT_TRUE(everyTick.editor->Tick());

    std::vector<float> latestSignal;
    std::vector<float> latestNoise;
    int packet = 0;
    int ticks = 0;
    int movedWithoutPacket = 0;
    for (const int gap : gaps)
    {
      ++packet;
      latestSignal = SineSamples(300.0 * packet, 0.1 * (packet % 7 + 1), 4096L * packet, 0.01, unsigned(packet));
      latestNoise = SineSamples(9000.0, 1e-5, 4096L * packet, 3e-5, unsigned(100 + packet));
      once.Send(latestSignal, latestNoise);
      everyTick.Send(latestSignal, latestNoise);
      for (int tick = 0; tick < gap; ++tick, ++ticks)
      {
        SCOPED_TRACE("packet " + std::to_string(packet) + ", tick " + std::to_string(tick));
        if (tick > 0) everyTick.Send(latestSignal, latestNoise);
        const std::vector<std::uint8_t> before = once.Frame();
        (void)once.editor->Tick();
        (void)everyTick.editor->Tick();
        ASSERT_EQ(SpectrumOf(*once.signal), SpectrumOf(*everyTick.signal));
        ASSERT_EQ(SpectrumOf(*once.noise), SpectrumOf(*everyTick.noise));
        const std::vector<std::uint8_t> frame = once.Frame();
        ASSERT_TRUE(std::ranges::equal(frame, everyTick.editor->FrameBufferBytes())) << "the frames differ";
        if (tick > 0 && frame != before) ++movedWithoutPacket;
      }
    }
    // The smoothing went on between packets, and the pause let the curves come to rest.
    EXPECT_GT(movedWithoutPacket, ticks / 3);
    EXPECT_FALSE(once.signal->IsAnimating());
    EXPECT_FALSE(once.noise->IsAnimating());
    if (zoom == 1.0f)
    {
      EXPECT_TRUE(once.editor->WritePng(ArtifactPath("graph_transform_reuse.png")));
    }
  }
}

} // namespace
} // namespace kit::ui::test
