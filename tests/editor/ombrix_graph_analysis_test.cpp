// The spectrum graph's analysis, display tick by display tick: a steady tone's smoothed
// magnitude closes the gap to its steady state by the factor 0.7 per tick, the steady state is
// the windowed magnitude × 0.6 / N / 0.3 (worked out here with a direct transform in double),
// tones land in the columns the screen's labels promise, and the shown bins follow the rate.
#include "editor/ombrix_graph.h"

#include "graph_packets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace kit::ui::test
{
namespace
{

const IBounds kScreen(86.0f, 80.0f, 434.0f, 345.0f);
constexpr int kN = OmbrixGraph::kFftSize;

// A display tick for the graph: its animation's step.
void Frame(OmbrixGraph& graph)
{
  graph.StepAnimation();
}

// |Σ w[i] x[i] e^(−2πi j i / N)| with the Blackman window, all in double.
double WindowedMagnitude(const std::vector<float>& samples, int bin)
{
  std::complex<double> sum;
  for (int i = 0; i < kN; ++i)
  {
    const double phase = 2.0 * std::numbers::pi * i / (kN - 1);
    const double window = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase);
    sum += window * double(samples[std::size_t(i)]) * std::polar(1.0, -2.0 * std::numbers::pi * bin * i / kN);
  }
  return std::abs(sum);
}

TEST(OmbrixGraphAnalysis, ASteadyToneSettlesByFactorPoint7PerFrame)
{
  struct Case
  {
    double hz;
    double amplitude;
  };
  // A tone centred on bin 200, one between bins and a quiet one.
  const Case cases[] = { { 200.0 * kGraphRate / kN, 1.0 }, { 3000.0, 1.0 }, { 440.0, 0.01 } };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.hz) + " Hz at " + std::to_string(c.amplitude));
    OmbrixGraph graph(kScreen, 3.0f, true);
    // The same 4096 samples every frame: a steady tone as the transform sees it.
    const std::vector<float> samples = SineSamples(c.hz, c.amplitude);
    const int bin = int(std::lround(c.hz * kN / kGraphRate));
    const double steadyState = WindowedMagnitude(samples, bin) * 0.6 / kN / 0.3;
    double gap = steadyState;
    for (int frame = 1; frame <= 30; ++frame)
    {
      SCOPED_TRACE("frame " + std::to_string(frame));
      Send(graph, samples);
      Frame(graph);
      gap *= 0.7;
      const double smoothed = double(graph.Spectrum()[std::size_t(bin)]);
      EXPECT_NEAR(smoothed, steadyState - gap, steadyState * 1e-4);
    }
  }
}

TEST(OmbrixGraphAnalysis, SilenceLeavesEverythingAtZero)
{
  OmbrixGraph graph(kScreen, 8192.0f, false);
  for (int frame = 0; frame < 3; ++frame) Frame(graph);
  for (const float value : graph.Spectrum()) ASSERT_EQ(value, 0.0f);
  ASSERT_EQ(graph.Columns().size(), 348u);
  for (const float value : graph.Columns()) ASSERT_EQ(value, 0.0f);
}

TEST(OmbrixGraphAnalysis, TonesPeakWhereTheScreenPlacesThem)
{
  struct Case
  {
    double hz;
    double fraction; // of the screen's width
  };
  const Case cases[] = { { 1000.0, 0.16 }, { 5000.0, 0.62 }, { 10000.0, 0.87 } };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.hz) + " Hz");
    OmbrixGraph graph(kScreen, 3.0f, true);
    Send(graph, SineSamples(c.hz, 0.5, 0, 1e-4));
    Frame(graph);
    const std::span<const float> columns = graph.Columns();
    const auto peak = std::max_element(columns.begin(), columns.end()) - columns.begin();
    EXPECT_NEAR(double(peak) / 348.0, c.fraction, 0.01);
  }
}

TEST(OmbrixGraphAnalysis, TheShownBinsFollowTheRateFromAHundredHertzUp)
{
  struct Case
  {
    double rate;
    int first; // the first bin above 100 Hz
    int end;   // past the last bin below 20 kHz, or below Nyquist
  };
  const Case cases[] = {
    { 44100.0, 10, 1858 }, { 48000.0, 9, 1707 }, { 96000.0, 5, 854 }, { 192000.0, 3, 427 }, { 32000.0, 13, 2048 }
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE("rate " + std::to_string(c.rate));
    OmbrixGraph graph(kScreen, 3.0f, true);
    if (c.rate != 44100.0) graph.SetSampleRate(c.rate);
    EXPECT_EQ(graph.SampleRate(), c.rate);
    EXPECT_EQ(graph.FirstBin(), c.first);
    EXPECT_EQ(graph.EndBin(), c.end);
    EXPECT_GT(double(c.first) * c.rate / kN, 100.0);
    EXPECT_LE(double(c.first - 1) * c.rate / kN, 100.0);
  }
  // Rates that are no positive number change nothing.
  OmbrixGraph graph(kScreen, 3.0f, true);
  graph.SetSampleRate(96000.0);
  for (const double nonsense : { 0.0, -48000.0, std::nan(""), HUGE_VAL })
  {
    graph.SetSampleRate(nonsense);
    EXPECT_EQ(graph.SampleRate(), 96000.0);
    EXPECT_EQ(graph.FirstBin(), 5);
  }
}

TEST(OmbrixGraphAnalysis, ANewRateMovesTheColumnsAtOnce)
{
  // A 10 kHz tone analysed at 44.1 kHz lies at 87 % of the width; told the samples came at
  // 88.2 kHz, the same bins hold 20 kHz, at the right edge.
  OmbrixGraph graph(kScreen, 3.0f, true);
  Send(graph, SineSamples(10000.0, 0.5));
  Frame(graph);
  const auto peakOf = [](std::span<const float> columns)
  { return std::max_element(columns.begin(), columns.end()) - columns.begin(); };
  EXPECT_NEAR(double(peakOf(graph.Columns())) / 348.0, 0.866, 0.01);
  graph.SetSampleRate(88200.0);
  EXPECT_TRUE(graph.IsDirty());
  EXPECT_GE(peakOf(graph.Columns()), 346);
}

} // namespace
} // namespace kit::ui::test
