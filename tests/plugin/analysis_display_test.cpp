// What the editor's analysis shows while a programme plays through the plug-in, read from the
// pictures it paints: tones peak at their frequency's mark at every rate and zoom, the axis runs
// from 100 Hz to 20 kHz or Nyquist at the rate the plug-in was activated at (and follows a new
// activation), flat dither stands at a quarter of the screen at every depth, the meter empties
// while dither is off, and a picture painted only at the end is the picture painted every tick.
// The pictures stay among the test artifacts for a look.
#include "tests/plugin/playing_editor.h"

#include "editor/editor_pictures.h"
#include "graphics/cairo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace kit::test
{
namespace
{

constexpr float kScreenLeft = 86.0f;
constexpr float kScreenRight = 434.0f;
constexpr float kScreenTop = 80.0f;
constexpr float kScreenBottom = 345.0f;
constexpr float kScreenHeight = kScreenBottom - kScreenTop;
constexpr float kCentre = 212.5f;

std::string Name(double number)
{
  char text[32];
  std::snprintf(text, sizeof text, "%g", number);
  return text;
}

// The x (logical units) of the grid's mark labelled label; NaN when there is none.
float MarkOf(const PlayingEditor& session, std::string_view label)
{
  for (const ui::GridControl::Mark& mark : session.Grid().Marks())
    if (mark.label == label) return mark.x;
  return std::nanf("");
}

// The device column whose signal outline (opaque white) reaches highest above the centre line,
// and that height in logical units; the first of equals.
struct Peak
{
  int column = -1;
  float height = 0.0f;
};
Peak HighestSignalColumn(const PlayingEditor& session, float zoom)
{
  const ui::IDrawContextHeadless& editor = session.Editor();
  Peak peak;
  const int centre = int(std::floor(kCentre * zoom));
  for (int x = int(std::ceil(kScreenLeft * zoom)); x < int(kScreenRight * zoom); ++x)
  {
    for (int y = int(std::ceil(kScreenTop * zoom)) + 1; y < centre; ++y)
    {
      const Pixel p = PixelAt(editor, x, y);
      if (p.r < 200 || p.g < 200 || p.b < 200) continue;
      const float height = (kCentre * zoom - float(y)) / zoom;
      if (height > peak.height) peak = { x, height };
      break;
    }
  }
  return peak;
}

// The median height, over the screen's device columns, of the noise graph's outline (opaque
// cyan) above the bottom edge, as a share of the screen's height; 0 for a column without it.
float NoiseHeight(const PlayingEditor& session, float zoom)
{
  const ui::IDrawContextHeadless& editor = session.Editor();
  std::vector<float> heights;
  const float bottom = (kScreenBottom - 1.0f) * zoom;
  for (int x = int(std::ceil(kScreenLeft * zoom)) + 1; x < int(kScreenRight * zoom) - 1; ++x)
  {
    float height = 0.0f;
    for (int y = int(std::ceil((kCentre + 1.0f) * zoom)); y < int(bottom); ++y)
    {
      const Pixel p = PixelAt(editor, x, y);
      if (p.g < 200 || p.b < 200 || p.r > 190) continue;
      height = (bottom - (float(y) + 0.5f)) / (kScreenHeight * zoom);
      break;
    }
    heights.push_back(height);
  }
  std::nth_element(heights.begin(), heights.begin() + std::ptrdiff_t(heights.size() / 2), heights.end());
  return heights[heights.size() / 2];
}

TEST(AnalysisDisplay, TonesPeakAtTheirMarksAtEveryRateAndZoom)
{
  struct Tone
  {
    double hz;
    const char* label;
  };
  const Tone tones[] = { { 100.0, "100" }, { 1000.0, "1k" }, { 5000.0, "5k" }, { 10000.0, "10k" } };
  for (const double rate : { 44100.0, 48000.0, 96000.0, 32000.0, 192000.0 })
  {
    for (const float zoom : { 1.0f, 2.0f })
    {
      for (const Tone& tone : tones)
      {
        // At 32 and 192 kHz the lowest bins lie too far apart for 100 Hz to be told within
        // two pixels; the rest of the axis must still hold.
        if (tone.hz == 100.0 && (rate == 32000.0 || rate == 192000.0)) continue;
        SCOPED_TRACE(std::string(tone.label) + " at " + Name(rate) + " Hz, zoom " + Name(zoom));
        PlayingEditor::Settings settings;
        settings.rate = rate;
        settings.dither = false;
        settings.bits = 24.0;
        settings.zoom = zoom;
        PlayingEditor session(settings);
        ASSERT_TRUE(session.Ready());
        // −20 dBFS: the tone's columns stay below the screen's top.
        session.Play(0.5, session.Sine(tone.hz, 0.1));
        session.PaintAll();
        // The graph's highest column, and the line it draws: centred on the column's x.
        const std::span<const float> columns = session.Graph(ui::kSignalGraphTag).Columns();
        const auto highest = std::max_element(columns.begin(), columns.end()) - columns.begin();
        const float columnX = (kScreenLeft + float(highest)) * zoom;
        const float mark = MarkOf(session, tone.label) * zoom;
        EXPECT_NEAR(columnX, mark, 2.0f) << "device pixels";
        // On screen the mark's own line covers the top of the tone's column: the brightest
        // top beside it is the column's outline, a pixel or two off the mark.
        const Peak peak = HighestSignalColumn(session, zoom);
        ASSERT_GE(peak.column, 0) << "the tone shows";
        EXPECT_LT(peak.height, kCentre - kScreenTop) << "below the top edge";
        EXPECT_NEAR(float(peak.column) + 0.5f, mark, 2.0f + zoom);
        if (tone.hz == 1000.0 && zoom == 1.0f)
        {
          ASSERT_TRUE(session.Editor().WritePng(ui::test::ArtifactPath("display-1k-" + Name(rate) + ".png")));
        }
      }
    }
  }
}

TEST(AnalysisDisplay, TheAxisRunsFromAHundredHertzToTwentyKilohertzOrNyquistAtTheActivatedRate)
{
  struct Case
  {
    double rate;
    std::vector<std::string> labels; // of the marks, left to right; the unlabelled end as ""
  };
  const Case cases[] = {
    { 32000.0, { "100", "500", "1k", "2k", "3k", "4k", "5k", "10k", "" } },
    { 44100.0, { "100", "500", "1k", "2k", "3k", "4k", "5k", "10k", "20k" } },
    { 48000.0, { "100", "500", "1k", "2k", "3k", "4k", "5k", "10k", "20k" } },
    { 96000.0, { "100", "500", "1k", "2k", "3k", "4k", "5k", "10k", "20k" } },
    { 192000.0, { "100", "500", "1k", "2k", "3k", "4k", "5k", "10k", "20k" } },
  };
  std::vector<float> at44;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(Name(c.rate) + " Hz");
    PlayingEditor::Settings settings;
    settings.rate = c.rate;
    PlayingEditor session(settings);
    ASSERT_TRUE(session.Ready());
    EXPECT_EQ(session.Graph(ui::kSignalGraphTag).SampleRate(), c.rate);
    EXPECT_EQ(session.Graph(ui::kNoiseGraphTag).SampleRate(), c.rate);
    const std::span<const ui::GridControl::Mark> marks = session.Grid().Marks();
    std::vector<std::string> labels;
    std::vector<float> xs;
    for (const ui::GridControl::Mark& mark : marks)
    {
      labels.emplace_back(mark.label);
      xs.push_back(mark.x);
    }
    EXPECT_EQ(labels, c.labels);
    EXPECT_FLOAT_EQ(xs.front(), kScreenLeft) << "100 Hz at the left edge";
    EXPECT_NEAR(xs.back(), kScreenRight, 1e-3f) << "the top of the axis at the right edge";
    // From 40 kHz on the screen is the same at every rate.
    if (c.rate == 44100.0) at44 = xs;
    if (c.rate > 44100.0)
    {
      EXPECT_EQ(xs, at44);
    }
    // The highest shown bin lies below the top of the axis.
    const ui::OmbrixGraph& graph = session.Graph(ui::kSignalGraphTag);
    EXPECT_LT(double(graph.EndBin() - 1) * c.rate / 4096.0, std::min(20000.0, c.rate / 2.0));
    EXPECT_GT(double(graph.FirstBin()) * c.rate / 4096.0, 100.0);
  }
}

TEST(AnalysisDisplay, AnOpenEditorFollowsAReactivationAtAnotherRate)
{
  PlayingEditor::Settings settings;
  settings.rate = 44100.0;
  PlayingEditor session(settings);
  ASSERT_TRUE(session.Ready());
  session.Play(0.3, session.Sine(1000.0, 0.1));
  const clap_plugin* plugin = session.Plugin().PluginRecord();
  plugin->stop_processing(plugin);
  plugin->deactivate(plugin);
  ASSERT_TRUE(plugin->activate(plugin, 32000.0, 1, 512));
  EXPECT_EQ(session.Graph(ui::kSignalGraphTag).SampleRate(), 32000.0);
  EXPECT_EQ(session.Graph(ui::kNoiseGraphTag).SampleRate(), 32000.0);
  EXPECT_EQ(session.Grid().Marks().back().label, "") << "the axis now ends at 16 kHz, unlabelled";
  EXPECT_EQ(session.Grid().Marks().size(), 9u);
}

TEST(AnalysisDisplay, FlatDitherStandsAtAQuarterOfTheScreenAtEveryDepth)
{
  // Silence: the noise is the TPDF dither and the rounding alone, the same in steps of the target
  // grid at every depth. Its median column stands at a quarter of the screen.
  for (const double bits : { 6.0, 8.0, 12.0, 16.0, 20.0, 24.0, 28.0, 32.0 })
  {
    SCOPED_TRACE(Name(bits) + " bits");
    PlayingEditor::Settings settings;
    settings.power = 0.0;
    settings.bits = bits;
    PlayingEditor session(settings);
    ASSERT_TRUE(session.Ready());
    session.Play(2.0, [](std::int64_t, int) { return 0.0; });
    session.PaintAll();
    EXPECT_NEAR(NoiseHeight(session, 1.0f), 0.25f, 0.04f);
    EXPECT_EQ(session.Graph(ui::kNoiseGraphTag).Gain(), ui::NoiseGraphGain(bits));
    EXPECT_EQ(session.Graph(ui::kSignalGraphTag).Gain(), 3.0f) << "the signal graph keeps its gain";
  }
  // The steepest shaping lifts the noise towards the top of the band, and keeps it on screen.
  for (const double bits : { 16.0, 24.0 })
  {
    SCOPED_TRACE("power 12 at " + Name(bits) + " bits");
    PlayingEditor::Settings settings;
    settings.power = 12.0;
    settings.bits = bits;
    PlayingEditor session(settings);
    ASSERT_TRUE(session.Ready());
    session.Play(2.0, [](std::int64_t, int) { return 0.0; });
    const ui::OmbrixGraph& noise = session.Graph(ui::kNoiseGraphTag);
    const std::span<const float> columns = noise.Columns();
    const float highest = std::sqrt(*std::max_element(columns.begin(), columns.end())) * noise.Gain();
    const float lowest = std::sqrt(*std::min_element(columns.begin() + 60, columns.begin() + 160)) * noise.Gain();
    EXPECT_LT(highest, 0.8f * kScreenHeight);
    EXPECT_GT(highest, 2.0f * lowest) << "the rise shows";
  }
}

TEST(AnalysisDisplay, TheNoiseGraphFollowsTargetBitsWhileOpen)
{
  PlayingEditor::Settings settings;
  settings.power = 0.0;
  settings.bits = 16.0;
  PlayingEditor session(settings);
  ASSERT_TRUE(session.Ready());
  session.Play(2.0, [](std::int64_t, int) { return 0.0; });
  session.PaintAll();
  const float at16 = NoiseHeight(session, 1.0f);
  session.Automate(kParamTargetBits, 24.0);
  session.Play(2.0, [](std::int64_t, int) { return 0.0; });
  session.PaintAll();
  EXPECT_EQ(session.Graph(ui::kNoiseGraphTag).Gain(), ui::NoiseGraphGain(24.0));
  EXPECT_NEAR(NoiseHeight(session, 1.0f), at16, 0.03f) << "256 times smaller noise, the same height";
}

TEST(AnalysisDisplay, TheMeterStandsEmptyWhileDitherIsOff)
{
  PlayingEditor::Settings settings;
  settings.dither = true;
  PlayingEditor session(settings);
  ASSERT_TRUE(session.Ready());
  const PlayingEditor::Programme loud = session.Sine(440.0, 0.5);
  // The level window spans 220 blocks at 44.1 kHz: the first level comes after a few seconds.
  session.Play(3.0, loud);
  EXPECT_GT(session.Meter().Level(), 0.1) << "the adjustment shows";

  // Switched off by the host: no adjustment is made, and the meter shows none however long the
  // programme plays.
  session.Automate(kParamDither, 0.0);
  for (int second = 0; second < 3; ++second)
  {
    session.Play(0.5, loud);
    EXPECT_TRUE(session.Meter().Idle());
    EXPECT_EQ(session.Meter().Level(), 0.0);
  }
  session.PaintAll();
  ASSERT_TRUE(session.Editor().WritePng(ui::test::ArtifactPath("display-meter-empty.png")));
  // Only the dot at the slot's left end: nothing white right of it.
  for (int x = 62; x < 160; ++x)
    for (const int y : { 464, 466 }) EXPECT_LT(PixelAt(session.Editor(), x, y).r, 100) << x << ", " << y;

  // On again, it follows the programme from the next level window on.
  session.Automate(kParamDither, 1.0);
  session.Play(3.0, loud);
  EXPECT_FALSE(session.Meter().Idle());
  EXPECT_GT(session.Meter().Level(), 0.1);
  session.PaintAll();
  EXPECT_GT(PixelAt(session.Editor(), 80, 464).r, 150) << "the bar is back";

  // The dither lamp in the editor switches it off just the same.
  const std::array<ui::IPointerEvent, 1> click { ui::IPointerEvent { 197.0f, 460.0f, 0, 0,
                                                                     ui::IPointerMods { true } } };
  session.Editor().OnPointerDown(click);
  session.Editor().OnPointerUp(click);
  EXPECT_EQ(session.Plugin().GetParam(kParamDither)->Value(), 0.0);
  EXPECT_EQ(session.Meter().Level(), 0.0);
  session.Play(0.5, loud);
  EXPECT_EQ(session.Meter().Level(), 0.0);
}

TEST(AnalysisDisplay, AnEditorOpenedWithDitherOffShowsNoAdjustment)
{
  PlayingEditor::Settings settings;
  settings.dither = false;
  PlayingEditor session(settings);
  ASSERT_TRUE(session.Ready());
  EXPECT_TRUE(session.Meter().Idle());
  session.Play(0.5, session.Sine(440.0, 0.5));
  EXPECT_EQ(session.Meter().Level(), 0.0);
}

// Two tones (1 kHz at −20 dBFS, 5 kHz at −26 dBFS) over a little noise, the same to the bit on
// every call: the noise comes from the frame's number.
double TwoTones(std::int64_t frame, int channel, double rate)
{
  const double t = double(frame) / rate;
  auto hash = std::uint64_t(frame) * 2 + std::uint64_t(channel);
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdULL;
  hash ^= hash >> 33;
  const double noise = double(hash >> 11) / double(std::uint64_t(1) << 53) - 0.5;
  return 0.1 * std::sin(2.0 * std::numbers::pi * 1000.0 * t) + 0.05 * std::sin(2.0 * std::numbers::pi * 5000.0 * t) +
         1e-4 * noise;
}

TEST(AnalysisDisplay, SnapshotsShowTonesAtTheirMarksShapedNoiseInItsBandAndAnEmptyMeterWithDitherOff)
{
  struct Scene
  {
    double bits;
    double rate;
    float zoom;
    bool dither;
  };
  const Scene scenes[] = {
    { 16.0, 44100.0, 1.0f, true }, { 24.0, 44100.0, 3.0f, true },  { 16.0, 96000.0, 3.0f, true },
    { 24.0, 96000.0, 1.0f, true }, { 16.0, 44100.0, 1.0f, false }, { 24.0, 96000.0, 3.0f, false },
  };
  for (const Scene& scene : scenes)
  {
    const std::string name = "snapshot-" + Name(scene.bits) + "bits-" + Name(scene.rate) + "Hz-x" + Name(scene.zoom) +
                             (scene.dither ? "-dither-on" : "-dither-off") + ".png";
    SCOPED_TRACE(name);
    PlayingEditor::Settings settings;
    settings.rate = scene.rate;
    settings.bits = scene.bits;
    settings.zoom = scene.zoom;
    settings.dither = scene.dither;
    settings.power = 9.0;
    PlayingEditor session(settings);
    ASSERT_TRUE(session.Ready());
    session.Play(3.0, [rate = scene.rate](std::int64_t frame, int channel) { return TwoTones(frame, channel, rate); });
    session.PaintAll();
    ASSERT_TRUE(session.Editor().WritePng(ui::test::ArtifactPath(name)));

    // Each tone's column is the tallest near its mark, the louder one the tallest of all.
    const std::span<const float> columns = session.Graph(ui::kSignalGraphTag).Columns();
    const auto tallestNear = [&](float x)
    {
      const auto from = std::size_t(std::max(0.0f, x - kScreenLeft - 6.0f));
      const auto to = std::min(columns.size(), std::size_t(x - kScreenLeft + 7.0f));
      const auto at = std::max_element(columns.begin() + std::ptrdiff_t(from), columns.begin() + std::ptrdiff_t(to));
      return std::pair { kScreenLeft + float(at - columns.begin()), *at };
    };
    const auto [oneK, oneKValue] = tallestNear(MarkOf(session, "1k"));
    const auto [fiveK, fiveKValue] = tallestNear(MarkOf(session, "5k"));
    EXPECT_NEAR(oneK * scene.zoom, MarkOf(session, "1k") * scene.zoom, 2.0f);
    EXPECT_NEAR(fiveK * scene.zoom, MarkOf(session, "5k") * scene.zoom, 2.0f);
    EXPECT_EQ(oneKValue, *std::max_element(columns.begin(), columns.end()));
    EXPECT_GT(fiveKValue, 10.0f * columns[columns.size() / 2]) << "the 5 kHz tone stands out";

    // The noise: shaped at power 9, its median within the band flat dither marks out (a pixel
    // either way at zoom 1, as the gain follows the level period by period).
    const float noise = NoiseHeight(session, scene.zoom);
    if (scene.dither)
    {
      EXPECT_GT(noise, 0.11f);
      EXPECT_LT(noise, 0.40f);
    }
    // The meter: the adjustment with dither on, nothing with it off.
    const int meterRow = int(464.0f * scene.zoom);
    int lit = 0;
    for (int x = int(62.0f * scene.zoom); x < int(138.0f * scene.zoom); ++x)
      lit += PixelAt(session.Editor(), x, meterRow).r > 150 ? 1 : 0;
    if (scene.dither)
    {
      EXPECT_GT(session.Meter().Level(), 0.03);
      EXPECT_GE(lit, int(2.0f * scene.zoom)) << "the bar reaches past its dot";
    }
    else
    {
      EXPECT_EQ(session.Meter().Level(), 0.0);
      EXPECT_EQ(lit, 0) << "empty";
    }
  }
}

TEST(AnalysisDisplay, APicturePaintedOnlyAtTheEndIsThePicturePaintedEveryTick)
{
  // A snapshot paints one frame at the end; the full pass paints every tick. The graphs smooth,
  // settle in the pause and start again, the meter follows: the last frame is the same.
  for (const float zoom : { 1.0f, 2.0f })
  {
    SCOPED_TRACE("zoom " + Name(zoom));
    PlayingEditor::Settings settings;
    settings.zoom = zoom;
    settings.seed = 9;
    PlayingEditor everyTick(settings);
    PlayingEditor lastOnly(settings);
    ASSERT_TRUE(everyTick.Ready());
    ASSERT_TRUE(lastOnly.Ready());
    const double rate = settings.rate;
    const PlayingEditor::Programme tones = [rate](std::int64_t frame, int channel)
    { return TwoTones(frame, channel, rate); };
    const PlayingEditor::Programme silence = [](std::int64_t, int) { return 0.0; };
    for (const bool painting : { true, false })
    {
      PlayingEditor& session = painting ? everyTick : lastOnly;
      session.Play(2.8, tones, painting);
      session.Play(1.5, silence, painting);
      session.Play(0.7, tones, painting);
    }
    (void)everyTick.Editor().Tick();
    lastOnly.PaintAll();
    const std::span<const std::uint8_t> a = everyTick.Editor().FrameBufferBytes();
    const std::span<const std::uint8_t> b = lastOnly.Editor().FrameBufferBytes();
    ASSERT_EQ(a.size(), b.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] == b[i] ? 0u : 1u;
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(lastOnly.Meter().Level(), 0.0) << "the meter took part";
  }
}

} // namespace
} // namespace kit::test
