// What the spectrum graph keeps of the packets it receives, seen through the spectrum of the
// latest 4096 samples after one display tick.
#include "editor/ombrix_graph.h"

#include "graph_packets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace kit::ui::test
{
namespace
{

const IBounds kScreen(86.0f, 80.0f, 434.0f, 345.0f);

// One display tick for this graph alone: its animation's step.
std::vector<float> SpectrumAfterOneFrame(const std::function<void(OmbrixGraph&)>& feed)
{
  // Each case gets its own graph of the signal kind (gain 3, mirrored), so no case inherits
  // another's sample history or smoothed magnitudes.
  OmbrixGraph graph(kScreen, 3.0f, true);
  feed(graph);
  graph.StepAnimation();
  // The span is copied into a vector because the graph is a local and dies on return; the copy
  // also lets cases compare whole spectra with EXPECT_EQ.
  return { graph.Spectrum().begin(), graph.Spectrum().end() };
}

float Largest(const std::vector<float>& values)
{
  // Callers pass only spectra from SpectrumAfterOneFrame, which are never empty, so dereferencing
  // the result is sound.
  return *std::max_element(values.begin(), values.end());
}

TEST(OmbrixGraphPackets, OnlyTheLatestPacketsSamplesAreAnalysed)
{
  const std::vector<float> tone = SineSamples(1000.0, 1.0);
  const std::vector<float> silence(OmbrixGraph::kFftSize, 0.0f);
  // The reference every showsTone case must match exactly, not approximately: the graph has to
  // analyse the very same 4096 samples.
  const std::vector<float> toneAlone = SpectrumAfterOneFrame([&](OmbrixGraph& graph) { Send(graph, tone); });
  ASSERT_GT(Largest(toneAlone), 0.1f) << "a full-scale tone shows";

  struct Case
  {
    const char* what;
    std::function<void(OmbrixGraph&)> feed;
    bool showsTone; // the spectrum equals the tone's alone; otherwise it is all zero
  };
  const Case cases[] = {
    { "a short packet after the tone appends 4096 zeros",
      [&](OmbrixGraph& graph)
      {
        Send(graph, tone);
        const GraphPacket packet(tone);
        // One byte short of a full packet: the tone sent just before must vanish, so the graph
        // appends zeros rather than keeping old or partial samples.
        graph.ReceivePacket(0, OmbrixGraph::kPacketBytes - 1, packet.Bytes());
      },
      false },
    { "a header alone appends zeros too",
      [&](OmbrixGraph& graph)
      {
        Send(graph, tone);
        const GraphPacket packet(tone);
        graph.ReceivePacket(0, OmbrixGraph::kPacketHeaderBytes, packet.Bytes());
      },
      false },
    { "no bytes append zeros",
      [&](OmbrixGraph& graph)
      {
        Send(graph, tone);
        graph.ReceivePacket(0, OmbrixGraph::kPacketBytes, nullptr);
      },
      false },
    { "message tag 2 is ignored",
      [&](OmbrixGraph& graph)
      {
        Send(graph, tone);
        const GraphPacket packet(silence);
        // The silence would erase the tone if tag 2 were taken as samples, so an unchanged
        // spectrum proves it was ignored.
        graph.ReceivePacket(2, packet.Size(), packet.Bytes());
      },
      true },
    { "a packet whose samples are not aligned for floats",
      [&](OmbrixGraph& graph)
      {
        const GraphPacket packet(tone, 1);
        graph.ReceivePacket(0, packet.Size(), packet.Bytes());
      },
      true },
    { "a longer packet keeps its first 4096 samples",
      [&](OmbrixGraph& graph)
      {
        GraphPacket packet(tone);
        // The 64 extra bytes of 0x7f sit past the 4096 samples; were they kept, they would be the
        // latest samples and change the spectrum.
        packet.storage.resize(packet.storage.size() + 64, 0x7f);
        graph.ReceivePacket(0, packet.Size() + 64, packet.Bytes());
      },
      true },
    // 48000 is no multiple of 4096: the twelfth packet wraps round the history's end.
    { "the tone after eleven silent packets, across the history's end",
      [&](OmbrixGraph& graph)
      {
        // Twelve packets of 4096 samples make 49152, more than 48000, so the tone's samples must
        // be read back contiguously across the wrap.
        for (int i = 0; i < 11; ++i) Send(graph, silence);
        Send(graph, tone);
      },
      true },
    { "silence after the tone",
      [&](OmbrixGraph& graph)
      {
        Send(graph, tone);
        // Only the latest packet counts, so the silence replaces the tone entirely and every bin
        // is zero.
        Send(graph, silence);
      },
      false },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::vector<float> spectrum = SpectrumAfterOneFrame(c.feed);
    if (c.showsTone)
      EXPECT_EQ(spectrum, toneAlone);
    else
      EXPECT_EQ(Largest(spectrum), 0.0f);
  }
}

TEST(OmbrixGraphPackets, APacketWakesTheGraphUnlessItIsIgnored)
{
  const GraphPacket packet(SineSamples(1000.0, 1.0));
  struct Case
  {
    int messageTag;
    int byteCount;
    bool wakes;
  };
  // A 12-byte packet with tag 0 still wakes the graph; only the ignored tags, 2 and −1, leave it
  // resting.
  const Case cases[] = { { 0, OmbrixGraph::kPacketBytes, true },
                         { 0, 12, true },
                         { 2, OmbrixGraph::kPacketBytes, false },
                         { -1, OmbrixGraph::kPacketBytes, false } };
  for (const Case& c : cases)
  {
    SCOPED_TRACE("tag " + std::to_string(c.messageTag) + ", " + std::to_string(c.byteCount) + " bytes");
    OmbrixGraph graph(kScreen, 8192.0f, false);
    // Nothing received yet: the first tick finds nothing moving, and the graph rests.
    graph.StepAnimation();
    // Checking that the graph rests first ensures any animation afterwards can only come from the
    // packet.
    ASSERT_FALSE(graph.IsAnimating());
    graph.ReceivePacket(c.messageTag, c.byteCount, packet.Bytes());
    EXPECT_EQ(graph.IsAnimating(), c.wakes);
  }
}

} // namespace
} // namespace kit::ui::test
