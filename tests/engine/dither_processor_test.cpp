#include "engine/dither_processor.h"
#include "engine_fixture.h"
#include "framework/flush_denormals.h"
#include "reference_dither.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace kit::test
{
namespace
{

bool SameBits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(DitherProcessor, DitherOffPowerOffRoundsHalfUp)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const int bits : { 6, 16, 32 })
  {
    const double scale = std::ldexp(1.0, bits - 1);
    const double boundary = 7.5 / scale; // exactly halfway between two steps
    const double inputs[] = { 0.3,       -0.3,
                              0.0,       -0.0,
                              1.0,       -1.0,
                              1.5,       -7.0,
                              nan,       -nan,
                              inf,       -inf,
                              boundary,  std::nextafter(boundary, 0.0),
                              -boundary, std::nextafter(-boundary, 0.0),
                              0.999999,  1e-300 };
    Engine engine;
    engine.SetParam(kParamPsychoacousticPower, 0);
    engine.SetParam(kParamTargetBits, bits);
    ASSERT_EQ(engine.dither->QuantScale(), scale);
    std::vector<std::vector<double>> in { std::vector<double>(std::begin(inputs), std::end(inputs)) };
    std::vector<std::vector<double>> out;
    engine.Render(in, out, int(in[0].size()));
    for (std::size_t s = 0; s < in[0].size(); ++s)
    {
      const double x = in[0][s];
      const double clipped = std::isnan(x) ? 0.0 : std::clamp(x, -1.0, 1.0);
      const double expected = std::floor(scale * clipped + 0.5) / scale;
      EXPECT_TRUE(SameBits(out[0][s], expected)) << bits << " bits, input " << x << ": " << out[0][s];
    }
  }
}

TEST(DitherProcessor, WorkedQuantiserValues)
{
  Engine engine;
  engine.SetParam(kParamPsychoacousticPower, 0);
  std::vector<std::vector<double>> in { { 0.3, 1.0, 2.0, -1.0, -3.0 } };
  std::vector<std::vector<double>> out;
  engine.Render(in, out, 5);
  EXPECT_EQ(out[0][0], 9830.0 / 32768.0);
  EXPECT_EQ(out[0][1], 1.0);
  EXPECT_EQ(out[0][2], 1.0);
  EXPECT_EQ(out[0][3], -1.0);
  EXPECT_EQ(out[0][4], -1.0);
}

TEST(DitherProcessor, QuantScaleFollowsTargetBits)
{
  Engine engine;
  EXPECT_EQ(engine.dither->QuantScale(), 32768.0);
  const std::pair<int, double> cases[] = {
    { 6, 32.0 }, { 24, 8388608.0 }, { 32, 2147483648.0 }, { 40, 2147483648.0 }, { 1, 32.0 }
  };
  for (const auto& [bits, scale] : cases)
  {
    engine.SetParam(kParamTargetBits, bits);
    EXPECT_EQ(engine.dither->QuantScale(), scale) << bits;
  }
}

// Runs the engine and the plain reference side by side over a list of blocks.
struct ReferenceCase
{
  const char* what;
  int power;
  int bits;
  bool ditherOn;
  int channels;
  double rate;
  std::vector<int> blocks;
  int connected = -1;
  ShapingCurve curve = ShapingCurve::kClassic;
  // Input beyond full scale, clipped before the loop: a sine of this peak and, with it,
  // full-scale steps every 37 frames.
  double overdrive = 0.0;
};

// The plain recursion over a whole programme, one period after another, each with the
// settings periodSettings gives it: coefficients, grid scale, dither and auto blank.
struct PeriodSettings
{
  std::vector<double> coefficients;
  double scale = 32768.0;
  bool ditherOn = false;
  bool autoBlank = false;
};

template <class SettingsOfPeriod>
std::vector<std::vector<double>> ReferenceProgramme(ReferenceDither& reference,
                                                    const std::vector<std::vector<double>>& in,
                                                    const SettingsOfPeriod& periodSettings,
                                                    std::vector<double>* meters = nullptr)
{
  const std::size_t frames = in.empty() ? 0 : in[0].size();
  const std::size_t period = std::size_t(ReferenceDither::kPeriodFrames);
  std::vector<std::vector<double>> out(in.size());
  for (std::size_t start = 0; start < frames; start += period)
  {
    const std::size_t end = std::min(frames, start + period);
    std::vector<std::vector<double>> periodIn;
    for (const std::vector<double>& channel : in)
      periodIn.emplace_back(channel.begin() + std::ptrdiff_t(start), channel.begin() + std::ptrdiff_t(end));
    std::vector<std::vector<double>> periodOut(in.size());
    const PeriodSettings settings = periodSettings(int(start / period));
    const double meter = reference.RenderPeriod(periodIn, periodOut, settings.coefficients, settings.scale,
                                                settings.ditherOn, settings.autoBlank);
    if (meters && end - start == period && settings.ditherOn) meters->push_back(meter);
    for (std::size_t c = 0; c < in.size(); ++c)
      out[c].insert(out[c].end(), periodOut[c].begin(), periodOut[c].end());
  }
  return out;
}

void CompareWithReference(const ReferenceCase& c)
{
  SCOPED_TRACE(c.what);
  const int maxBlock = 256;
  Engine engine(c.rate, maxBlock);
  engine.SetParam(kParamPsychoacousticPower, c.power);
  engine.SetParam(kParamTargetBits, c.bits);
  engine.SetParam(kParamDither, c.ditherOn ? 1.0 : 0.0);
  engine.SetCurve(c.curve);
  ReferenceDither reference(kTestSeed);
  PeriodSettings settings;
  settings.coefficients.assign(engine.Coefficients().begin(), engine.Coefficients().end());
  settings.scale = engine.dither->QuantScale();
  settings.ditherOn = c.ditherOn;

  // The engine block by block; the reference over the whole programme, period by period.
  const int processed = std::min(c.connected < 0 ? c.channels : c.connected, 2);
  std::vector<std::vector<double>> programme { std::size_t(processed) };
  std::vector<std::vector<double>> rendered { std::size_t(processed) };
  int offset = 0;
  for (const int frames : c.blocks)
  {
    SCOPED_TRACE(testing::Message() << "block of " << frames << " at frame " << offset);
    std::vector<std::vector<double>> in;
    for (int ch = 0; ch < c.channels; ++ch)
    {
      std::vector<double> samples = Sine(frames, 0.9 - 0.35 * ch, 0.0123 + 0.004 * ch, offset * 0.0123);
      if (c.overdrive > 0.0)
      {
        samples = Sine(frames, c.overdrive, 0.0123 + 0.004 * ch, offset * 0.0123);
        for (int s = 0; s < frames; ++s)
          if ((offset + s) % 37 < 4) samples[std::size_t(s)] = (offset + s) % 74 < 37 ? 1.0 : -1.0;
      }
      if (frames > 3) samples[3] = ch == 0 ? 1.7 : std::numeric_limits<double>::quiet_NaN();
      in.push_back(samples);
    }
    std::vector<std::vector<double>> out;
    engine.Render(in, out, frames, c.connected);
    for (int ch = 0; ch < c.channels; ++ch)
    {
      const std::size_t channel = std::size_t(ch);
      if (ch >= processed)
      {
        for (int s = 0; s < frames; ++s)
          ASSERT_EQ(out[channel][std::size_t(s)], Engine::kUnwritten) << "channel " << ch << " must not be written";
        continue;
      }
      programme[channel].insert(programme[channel].end(), in[channel].begin(), in[channel].end());
      rendered[channel].insert(rendered[channel].end(), out[channel].begin(), out[channel].end());
    }
    offset += frames;
  }

  std::vector<double> meters;
  const std::vector<std::vector<double>> expected =
      ReferenceProgramme(reference, programme, [&](int) { return settings; }, &meters);
  for (int ch = 0; ch < processed; ++ch)
    for (int s = 0; s < offset; ++s)
    {
      const double got = rendered[std::size_t(ch)][std::size_t(s)];
      const double want = expected[std::size_t(ch)][std::size_t(s)];
      ASSERT_TRUE(SameBits(got, want)) << "channel " << ch << " frame " << s << ": " << got << " vs " << want;
    }
  for (int ch = 0; ch < processed; ++ch)
  {
    EXPECT_TRUE(SameBits(engine.dither->ChannelState(ch).ditherGain, reference.channels[std::size_t(ch)].ditherGain));
    EXPECT_EQ(engine.dither->ChannelState(ch).previousUniform, reference.channels[std::size_t(ch)].previousUniform);
  }
  if (!meters.empty())
  {
    EXPECT_TRUE(SameBits(engine.dither->AdjustLevel(), meters.back()));
  }
  // Whatever the input, the error fed back stays within the reach of plain requantisation
  // with triangular dither: half a step of rounding and less than a step of dither.
  EXPECT_LT(reference.largestErrorSteps, 1.5);
}

TEST(DitherProcessor, MatchesThePlainRecursionBitForBit)
{
  const ReferenceCase cases[] = {
    { "stereo, shaped dither, power 9", 9, 16, true, 2, 48000.0, { 256, 256, 100, 1, 256 } },
    { "stereo, shaped dither, power 12", 12, 24, true, 2, 44100.0, { 256, 17, 256 } },
    { "stereo, plain dither, power 0", 0, 16, true, 2, 48000.0, { 256, 256, 3 } },
    { "stereo, no dither, power 0", 0, 8, false, 2, 48000.0, { 256, 200 } },
    { "stereo, shaping without dither", 5, 16, false, 2, 96000.0, { 256, 256 } },
    { "mono, shaped dither, power 1", 1, 16, true, 1, 44100.0, { 256, 31, 256 } },
    { "three inputs: two processed", 9, 16, true, 3, 48000.0, { 256, 64 } },
    { "no inputs connected", 9, 16, true, 2, 48000.0, { 64 }, 0 },
    { "longer than the maximum block", 9, 16, true, 2, 48000.0, { 700, 256, 513 } },
    { "mono longer than the maximum block", 12, 20, true, 1, 48000.0, { 1000 } },
    { "an empty block in between", 9, 16, true, 2, 48000.0, { 128, 0, 128 } },
    { "no shaping above 96 kHz", 9, 16, true, 2, 96001.0, { 256, 256 } },
    { "6 bits", 12, 6, true, 2, 48000.0, { 256 } },
    { "32 bits", 12, 32, true, 2, 48000.0, { 256 } },
  };
  for (const ReferenceCase& c : cases) CompareWithReference(c);
}

// Every tap count, with one channel and two, dither on and off, at the shallowest, common and
// deepest grids: blocks that fit the buffers, a single frame, and one longer than them.
TEST(DitherProcessor, EveryPowerChannelCountAndDepthMatchesThePlainRecursion)
{
  for (int power = 0; power <= 12; ++power)
    for (const int channels : { 1, 2 })
      for (const bool ditherOn : { true, false })
        for (const int bits : { 6, 16, 24, 32 })
        {
          const ReferenceCase c { "", power, bits, ditherOn, channels, 48000.0, { 256, 1, 100, 700, 256 } };
          SCOPED_TRACE(testing::Message() << "power " << power << ", " << channels << " channels, "
                                          << (ditherOn ? "dither" : "no dither") << ", " << bits << " bits");
          CompareWithReference(c);
        }
}

// Classic at every power and depth at the rates it is designed for and above them, where it
// shapes nothing: the recursion as it always was.
TEST(DitherProcessor, ClassicAtEveryPowerDepthAndRateMatchesThePlainRecursion)
{
  for (const double rate : { 44100.0, 88200.0, 96000.0, 192000.0 })
    for (int power = 0; power <= 12; ++power)
      for (const int bits : { 6, 16, 24, 32 })
      {
        const ReferenceCase c { "", power, bits, true, 2, rate, { 256, 1, 700 } };
        SCOPED_TRACE(testing::Message() << "power " << power << ", " << bits << " bits at " << rate << " Hz");
        CompareWithReference(c);
      }
}

// The ITU-R 468 designs' 16 taps in the same recursion, at every rate from 8 kHz to 768 kHz,
// with input that clips at full scale and steps between the rails.
TEST(DitherProcessor, Itu468AtEveryPowerDepthAndRateMatchesThePlainRecursion)
{
  for (const double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 768000.0 })
    for (const int power : { 0, 1, 6, 12 })
      for (const int channels : { 1, 2 })
        for (const bool ditherOn : { true, false })
          for (const int bits : { 6, 8, 16, 24, 32 })
          {
            const ReferenceCase c { "", power, bits, ditherOn, channels, rate, { 256, 1, 100, 700, 256 }, -1,
                                    ShapingCurve::kItu468, 1.4 };
            SCOPED_TRACE(testing::Message() << "power " << power << ", " << channels << " channels, "
                                            << (ditherOn ? "dither" : "no dither") << ", " << bits << " bits at "
                                            << rate << " Hz");
            CompareWithReference(c);
          }
}

// Errors that decay below the smallest normal double, from inputs far below any grid and
// digital silence after them, give the output of the recursion in units with denormals
// flushed, whichever grid the recursion runs in.
TEST(DitherProcessor, VanishingErrorsGiveTheRecursionsOutput)
{
  for (const int power : { 1, 5, 9, 12 })
    for (const bool ditherOn : { false, true })
      for (const int bits : { 6, 32 })
      {
        SCOPED_TRACE(testing::Message() << "power " << power << (ditherOn ? ", dither, " : ", no dither, ") << bits
                                        << " bits");
        Engine engine(48000.0, 512);
        engine.SetParam(kParamPsychoacousticPower, power);
        engine.SetParam(kParamTargetBits, bits);
        engine.SetParam(kParamDither, ditherOn ? 1.0 : 0.0);
        ReferenceDither reference(kTestSeed);
        const std::vector<double> coefficients(engine.Coefficients().begin(), engine.Coefficients().end());
        const double scale = engine.dither->QuantScale();
        // Tiny signals, silence for the errors to decay through 2^-1022, a denormal signal that
        // counts as silence, then an ordinary one that meets what is left of the errors.
        const double amplitudes[] = { 1e-300, 0.0, 0.0, 0.0, 1e-306, 0.0, 0.0, 3e-310, 0.0, 0.25 };
        for (const double amplitude : amplitudes)
        {
          SCOPED_TRACE(amplitude);
          std::vector<std::vector<double>> in { Sine(512, amplitude, 0.011), Sine(512, -amplitude, 0.007) };
          std::vector<std::vector<double>> out;
          std::vector<std::vector<double>> expected(2);
          engine.Render(in, out, 512);
          {
            ScopedFlushDenormals flush;
            (void)reference.Render(in, expected, coefficients, scale, ditherOn);
          }
          for (std::size_t ch = 0; ch < 2; ++ch)
            for (std::size_t s = 0; s < 512; ++s)
              ASSERT_TRUE(SameBits(out[ch][s], expected[ch][s]))
                  << "channel " << ch << " frame " << s << ": " << out[ch][s] << " vs " << expected[ch][s];
        }
      }
}

// Each period takes the curve and power the parameters hold when it starts, however the host
// cuts its blocks, and a change of curve keeps the error ring: Classic's 12 taps and ITU-R
// 468's 16 follow each other in the same recursion, period by period, with the position
// wrapped to the new tap count.
TEST(DitherProcessor, EachPeriodTakesTheCurveItStartsWith)
{
  struct Step
  {
    ShapingCurve curve;
    int power;
    int periods;
  };
  const Step steps[] = { { ShapingCurve::kClassic, 12, 1 }, { ShapingCurve::kItu468, 12, 2 },
                         { ShapingCurve::kClassic, 12, 1 }, { ShapingCurve::kItu468, 3, 1 },
                         { ShapingCurve::kItu468, 0, 1 },   { ShapingCurve::kClassic, 9, 3 },
                         { ShapingCurve::kItu468, 12, 1 },  { ShapingCurve::kClassic, 5, 1 } };
  const int blocks[] = { 37, 1, 512, 200, 5 }; // the host's blocks, round and round
  for (const double rate : { 48000.0, 192000.0 })
  {
    SCOPED_TRACE(rate);
    Engine engine(rate, 512);
    engine.SetParam(kParamDither, 1.0);
    ReferenceDither reference(kTestSeed);
    const double scale = engine.dither->QuantScale();
    std::size_t block = 0;
    int offset = 0;
    for (const Step& step : steps)
    {
      SCOPED_TRACE(testing::Message() << (step.curve == ShapingCurve::kItu468 ? "ITU-R 468" : "Classic") << " power "
                                      << step.power << " at frame " << offset);
      engine.SetCurve(step.curve);
      engine.SetParam(kParamPsychoacousticPower, step.power);
      const std::vector<double> coefficients(engine.Coefficients().begin(), engine.Coefficients().end());
      EXPECT_EQ(coefficients.size(), std::size_t(step.power == 0                            ? 0
                                                 : step.curve == ShapingCurve::kItu468 ? kItu468Taps
                                                 : rate > 96000.0                        ? 0
                                                                                         : step.power));
      const int frames = step.periods * 512;
      std::vector<std::vector<double>> in { Sine(frames, 0.6, 0.0101, offset * 0.0101),
                                            Sine(frames, -0.3, 0.0203, offset * 0.0203) };
      std::vector<std::vector<double>> out(2);
      for (int done = 0; done < frames; ++block)
      {
        const int length = std::min(blocks[block % std::size(blocks)], frames - done);
        std::vector<std::vector<double>> blockIn;
        std::vector<std::vector<double>> blockOut;
        for (const std::vector<double>& channel : in)
          blockIn.emplace_back(channel.begin() + done, channel.begin() + done + length);
        engine.Render(blockIn, blockOut, length);
        for (std::size_t ch = 0; ch < 2; ++ch) out[ch].insert(out[ch].end(), blockOut[ch].begin(), blockOut[ch].end());
        done += length;
      }
      PeriodSettings settings { coefficients, scale, true, false };
      const std::vector<std::vector<double>> expected =
          ReferenceProgramme(reference, in, [&](int) { return settings; });
      for (std::size_t ch = 0; ch < 2; ++ch)
        for (std::size_t s = 0; s < std::size_t(frames); ++s)
          ASSERT_TRUE(SameBits(out[ch][s], expected[ch][s])) << "channel " << ch << " frame " << s;
      offset += frames;
    }
  }
}

// A change of power between blocks lands on the next period; a lower tap count there keeps
// the ring but wraps the position.
TEST(DitherProcessor, LowerTapCountKeepsTheRingButWrapsThePosition)
{
  struct Case
  {
    int frames;
    int oldPower;
    int newPower;
  };
  const Case cases[] = { { 512, 12, 9 }, { 7, 12, 1 },   { 1, 3, 2 }, { 511, 12, 5 },
                         { 100, 9, 12 }, { 13, 12, 12 }, { 5, 12, 0 }, { 1024, 12, 7 } };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, power " << c.oldPower << " -> " << c.newPower);
    Engine engine(48000.0, 512);
    engine.SetParam(kParamPsychoacousticPower, c.oldPower);
    ReferenceDither reference(kTestSeed);
    const double scale = engine.dither->QuantScale();

    std::vector<std::vector<double>> in { Sine(c.frames, 0.5, 0.01), Sine(c.frames, 0.25, 0.02) };
    std::vector<std::vector<double>> out;
    engine.Render(in, out, c.frames);
    const PeriodSettings before { { engine.Coefficients().begin(), engine.Coefficients().end() }, scale, false, false };

    engine.SetParam(kParamPsychoacousticPower, c.newPower);
    const PeriodSettings after { { engine.Coefficients().begin(), engine.Coefficients().end() }, scale, false, false };
    const int frames = 1100;
    std::vector<std::vector<double>> next { Sine(frames, 0.5, 0.013), Sine(frames, -0.25, 0.021) };
    std::vector<std::vector<double>> nextOut;
    engine.Render(next, nextOut, frames);

    std::vector<std::vector<double>> programme = in;
    for (std::size_t ch = 0; ch < 2; ++ch) programme[ch].insert(programme[ch].end(), next[ch].begin(), next[ch].end());
    const int changed = (c.frames + 511) / 512; // the first period to start after the change
    const std::vector<std::vector<double>> expected =
        ReferenceProgramme(reference, programme, [&](int period) { return period < changed ? before : after; });
    for (std::size_t ch = 0; ch < 2; ++ch)
      for (int s = 0; s < frames; ++s)
      {
        const double got = nextOut[ch][std::size_t(s)];
        ASSERT_TRUE(std::isfinite(got));
        ASSERT_TRUE(SameBits(got, expected[ch][std::size_t(c.frames + s)])) << "channel " << ch << " frame " << s;
      }
  }
}

TEST(DitherProcessor, TotalErrorIsTheQuantisationErrorThroughOneMinusC)
{
  Engine engine(44100.0, 4096);
  engine.SetParam(kParamPsychoacousticPower, 9);
  const std::span<const double> c = engine.Coefficients();
  ASSERT_EQ(c.size(), 9u);
  const double scale = engine.dither->QuantScale();
  std::vector<std::vector<double>> in { Sine(4096, 0.7, 997.0 / 44100.0) };
  std::vector<std::vector<double>> out;
  engine.Render(in, out, 4096);

  std::vector<double> e; // e[n] = y[n] - v[n], newest last
  for (int n = 0; n < 4096; ++n)
  {
    const double w = in[0][std::size_t(n)];
    double feedback = 0.0;
    double v = w;
    for (std::size_t i = 0; i < c.size() && i < e.size(); ++i)
    {
      feedback += c[i] * e[e.size() - 1 - i];
      v = v - e[e.size() - 1 - i] * c[i];
    }
    const double y = out[0][std::size_t(n)];
    ASSERT_EQ(y, std::floor(scale * v + 0.5) / scale) << "frame " << n;
    e.push_back(y - v);
    // y - w = e[n] - sum c[i] e[n-1-i]
    ASSERT_NEAR(y - w, e.back() - feedback, 1e-15) << "frame " << n;
    ASSERT_LE(std::fabs(e.back()) * scale, 0.5) << "frame " << n;
  }
}

TEST(DitherProcessor, TriangularDitherAddsOneSixthStepSquared)
{
  // With TPDF dither the total error has mean 0 and variance 1/12 + 1/6 step^2, wherever
  // the input lies between two steps. The gain is 1.0 in the first period after a reset and
  // 1 - 0.6 x the level after it: inputs within a step of zero keep it at 1.0 to 1e-4.
  const int frames = 1 << 17;
  Engine engine(48000.0, frames);
  engine.SetParam(kParamPsychoacousticPower, 0);
  engine.SetParam(kParamDither, 1.0);
  const double scale = engine.dither->QuantScale();
  std::vector<std::vector<double>> in { std::vector<double>(std::size_t(frames), 3.37 / scale),
                                        std::vector<double>(std::size_t(frames), -0.61 / scale) };
  std::vector<std::vector<double>> out;
  engine.Render(in, out, frames);
  for (int ch = 0; ch < 2; ++ch)
  {
    double sum = 0.0;
    double sumSquares = 0.0;
    for (int s = 0; s < frames; ++s)
    {
      const double error = (out[std::size_t(ch)][std::size_t(s)] - in[std::size_t(ch)][std::size_t(s)]) * scale;
      ASSERT_LT(std::fabs(error), 1.5);
      sum += error;
      sumSquares += error * error;
    }
    const double mean = sum / frames;
    EXPECT_NEAR(mean, 0.0, 0.01) << "channel " << ch;
    EXPECT_NEAR(sumSquares / frames - mean * mean, 1.0 / 12.0 + 1.0 / 6.0, 0.005) << "channel " << ch;
  }
}

TEST(DitherProcessor, DitherGainAndMeterFollowTheLevel)
{
  Engine engine(48000.0, 512);
  engine.SetParam(kParamDither, 1.0);
  std::vector<std::vector<double>> out;

  std::vector<std::vector<double>> fullAndHalf { std::vector<double>(512, 1.0), std::vector<double>(512, -0.5) };
  engine.Render(fullAndHalf, out, 512);
  EXPECT_DOUBLE_EQ(engine.dither->ChannelState(0).ditherGain, 0.4);
  EXPECT_DOUBLE_EQ(engine.dither->ChannelState(1).ditherGain, 0.7);
  EXPECT_DOUBLE_EQ(engine.dither->AdjustLevel(), 1.0); // the largest channel, not the mean

  std::vector<std::vector<double>> silence { std::vector<double>(512, 0.0), std::vector<double>(512, 0.0) };
  engine.Render(silence, out, 512);
  EXPECT_EQ(engine.dither->ChannelState(0).ditherGain, 1.0);
  EXPECT_EQ(engine.dither->ChannelState(1).ditherGain, 1.0);
  EXPECT_EQ(engine.dither->AdjustLevel(), 0.0);

  // With dither off the gains and the meter keep their last values.
  engine.Render(fullAndHalf, out, 512);
  engine.SetParam(kParamDither, 0.0);
  engine.Render(silence, out, 512);
  EXPECT_DOUBLE_EQ(engine.dither->ChannelState(0).ditherGain, 0.4);
  EXPECT_DOUBLE_EQ(engine.dither->AdjustLevel(), 1.0);
}

TEST(DitherProcessor, EmptyBlockLeavesGainsAndMeterUnchanged)
{
  Engine engine(48000.0, 512);
  engine.SetParam(kParamDither, 1.0);
  std::vector<std::vector<double>> in { std::vector<double>(512, 0.5), std::vector<double>(512, 0.25) };
  std::vector<std::vector<double>> out;
  engine.Render(in, out, 512);
  const double gain0 = engine.dither->ChannelState(0).ditherGain;
  const double meter = engine.dither->AdjustLevel();
  engine.Render(in, out, 0);
  EXPECT_EQ(engine.dither->ChannelState(0).ditherGain, gain0);
  EXPECT_TRUE(std::isfinite(engine.dither->ChannelState(1).ditherGain));
  EXPECT_EQ(engine.dither->AdjustLevel(), meter);
}

TEST(DitherProcessor, ActivationClearsStateAndDesignsForTheNewRate)
{
  Engine engine(48000.0, 256);
  engine.SetParam(kParamDither, 1.0);
  // A whole period, which sets the gains.
  std::vector<std::vector<double>> in { Sine(512, 0.8, 0.01), Sine(512, 0.8, 0.02) };
  std::vector<std::vector<double>> out;
  engine.Render(in, out, 512);
  ASSERT_NE(engine.dither->ChannelState(0).ditherGain, 1.0);

  struct Case
  {
    double rate;
    int taps;
  };
  for (const Case& c : { Case { 44100.0, 9 }, Case { 96000.0, 9 }, Case { 96001.0, 0 }, Case { 192000.0, 0 } })
  {
    SCOPED_TRACE(c.rate);
    engine.dither->Activate(c.rate, 256);
    const ShapingFilter& filter = engine.dither->ActiveShapingFilter();
    EXPECT_EQ(filter.tapCount, c.taps);
    EXPECT_EQ(filter.coefficients.size(), c.taps > 0 ? std::size_t(c.taps) : 12u);
    if (c.taps == 0)
    {
      EXPECT_EQ(filter.coefficients, std::vector<double>(12, 0.0));
    }
    for (int ch = 0; ch < 2; ++ch)
    {
      const ChannelDitherState& state = engine.dither->ChannelState(ch);
      EXPECT_EQ(state.historyPos, 0);
      EXPECT_EQ(state.previousUniform, 0.0);
      EXPECT_EQ(state.ditherGain, 1.0);
      EXPECT_EQ(state.errorHistory, std::vector<double>(std::size_t(kMaxFeedbackTaps), 0.0));
    }
    EXPECT_EQ(engine.dither->QuantScale(), 32768.0);
  }
}

// A NaN input sample is silence: the output of a programme with NaN samples, a stretch of
// them and whole blocks of them is, bit for bit, the output of the same programme with zeros
// in their places, whatever the dither and shaping. Infinities still clip to full scale.
TEST(DitherProcessor, NaNInputIsSilence)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    const char* what;
    int power;
    bool ditherOn;
  };
  const Case cases[] = {
    { "shaped dither", 9, true },
    { "plain dither", 0, true },
    { "shaping without dither", 12, false },
    { "neither", 0, false },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Engine withNaN;
    Engine withZeros;
    for (Engine* engine : { &withNaN, &withZeros })
    {
      engine->SetParam(kParamPsychoacousticPower, c.power);
      engine->SetParam(kParamDither, c.ditherOn ? 1.0 : 0.0);
    }
    for (int block = 0; block < 6; ++block)
    {
      SCOPED_TRACE(block);
      std::vector<std::vector<double>> in { Sine(256, 0.6, 0.013, block), Sine(256, -0.4, 0.029, block) };
      std::vector<std::vector<double>> zeroed = in;
      for (std::size_t ch = 0; ch < 2; ++ch)
        for (std::size_t s = 0; s < 256; ++s)
        {
          // Single samples, a stretch of 40, and blocks 3 and 4 entirely; the signs of NaN vary.
          const bool isNaN = block == 3 || (block == 4 && ch == 1) || s % 61 == 7 || (s >= 100 && s < 140);
          if (isNaN)
          {
            in[ch][s] = (s + ch) % 2 == 0 ? nan : -nan;
            zeroed[ch][s] = 0.0;
          }
          else if (s % 97 == 50)
            in[ch][s] = zeroed[ch][s] = (s % 2 == 0 ? inf : -inf);
        }
      std::vector<std::vector<double>> out;
      std::vector<std::vector<double>> expected;
      withNaN.Render(in, out, 256);
      withZeros.Render(zeroed, expected, 256);
      for (std::size_t ch = 0; ch < 2; ++ch)
        for (std::size_t s = 0; s < 256; ++s)
          ASSERT_TRUE(SameBits(out[ch][s], expected[ch][s]))
              << "channel " << ch << " frame " << s << ": " << out[ch][s] << " vs " << expected[ch][s];
      EXPECT_TRUE(SameBits(withNaN.dither->AdjustLevel(), withZeros.dither->AdjustLevel()));
      for (int ch = 0; ch < 2; ++ch)
        EXPECT_TRUE(
            SameBits(withNaN.dither->ChannelState(ch).ditherGain, withZeros.dither->ChannelState(ch).ditherGain));
    }
  }
}

// Without dither and shaping an all-NaN block leaves as digital silence, not full-scale DC.
TEST(DitherProcessor, AllNaNBlockWithoutDitherIsDigitalSilence)
{
  Engine engine;
  engine.SetParam(kParamPsychoacousticPower, 0);
  std::vector<std::vector<double>> in(2, std::vector<double>(512, std::numeric_limits<double>::quiet_NaN()));
  std::vector<std::vector<double>> out;
  engine.Render(in, out, 512);
  for (const std::vector<double>& channel : out)
    for (const double y : channel) ASSERT_TRUE(SameBits(y, 0.0)) << y;
}

TEST(DitherProcessor, SameSeedSameOutputOtherSeedOtherDither)
{
  std::vector<std::vector<double>> in { Sine(256, 0.5, 0.01), Sine(256, 0.5, 0.01) };
  std::vector<std::vector<double>> outputs[3];
  const uint32_t seeds[3] = { 1, 1, 2 };
  for (int run = 0; run < 3; ++run)
  {
    Engine engine(48000.0, 256, seeds[run]);
    engine.SetParam(kParamDither, 1.0);
    engine.Render(in, outputs[run], 256);
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_NE(outputs[0], outputs[2]);
}

TEST(DitherProcessor, NonFiniteParameterValuesKeepTheOutputFiniteAndOnTheGrid)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Entry
  {
    double value;
    const char* text;
  };
  const Entry entries[] = { { nan, "nan" },   { -nan, "-nan" },   { inf, "inf" },
                            { -inf, "-inf" }, { 1e308, "1e308" }, { -0.0, "-0.0" } };
  for (int index = 0; index < kOmbrixParamCount; ++index)
    for (const Entry& entry : entries)
      for (const bool parsed : { false, true })
      {
        SCOPED_TRACE(testing::Message() << "parameter " << index << (parsed ? " parsed from " : " set to ")
                                        << entry.text);
        Engine engine(48000.0, 256);
        engine.SetParam(kParamDither, 1.0);
        IParam& param = engine.params[std::size_t(index)];
        param.Set(parsed ? param.ParseText(entry.text) : param.Conform(entry.value));
        engine.React(index);
        ASSERT_TRUE(std::isfinite(param.Value()));
        ASSERT_GE(param.Value(), param.Min());
        ASSERT_LE(param.Value(), param.Max());

        const double scale = engine.dither->QuantScale();
        ASSERT_TRUE(scale >= 32.0 && scale <= 2147483648.0) << scale;
        std::vector<std::vector<double>> in { Sine(256, 0.9, 0.01), Sine(256, -0.9, 0.03) };
        std::vector<std::vector<double>> out;
        engine.Render(in, out, 256);
        for (const std::vector<double>& channel : out)
          for (const double y : channel)
          {
            ASSERT_TRUE(std::isfinite(y));
            ASSERT_EQ(y * scale, std::floor(y * scale)) << y;
            ASSERT_LE(std::fabs(y), 1.0 + 64.0 / scale);
          }
      }
}

// Collects what the senders deliver.
struct PacketLog
{
  struct Packet
  {
    int tag;
    int size;
    std::vector<float> payload;
  };
  void SendPacketToControl(int controlTag, int messageTag, int dataSize, const void* data)
  {
    EXPECT_EQ(messageTag, 0);
    std::vector<float> payload(std::size_t(dataSize - 12) / sizeof(float));
    std::memcpy(payload.data(), static_cast<const char*>(data) + 12, payload.size() * sizeof(float));
    packets.push_back({ controlTag, dataSize, payload });
  }
  std::vector<Packet> packets;
};

TEST(DitherProcessor, GraphDataAreMeansOverTheProcessedChannels)
{
  // At 6 bits 0.3 becomes 10/32 and 0.1 becomes 3/32.
  struct Case
  {
    int channels;
    float signal;
    float noise;
  };
  const Case cases[] = {
    { 2, float((0.3 + 0.1) * 0.5), float(((10.0 / 32.0 - 0.3) + (3.0 / 32.0 - 0.1)) * 0.5) },
    { 1, 0.3f, float(10.0 / 32.0 - 0.3) },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.channels);
    Engine engine(48000.0, 512);
    engine.SetParam(kParamPsychoacousticPower, 0);
    engine.SetParam(kParamTargetBits, 6);
    std::vector<std::vector<double>> in { std::vector<double>(512, 0.3), std::vector<double>(512, 0.1) };
    in.resize(std::size_t(c.channels));
    std::vector<std::vector<double>> out;
    for (int block = 0; block < 9; ++block) engine.Render(in, out, 512); // the 4097th frame sends
    PacketLog log;
    engine.dither->TransmitPackets(log);
    ASSERT_EQ(log.packets.size(), 2u);
    EXPECT_EQ(log.packets[0].tag, DitherProcessor::kTagSignalGraph);
    EXPECT_EQ(log.packets[1].tag, DitherProcessor::kTagNoiseGraph);
    for (const PacketLog::Packet& packet : log.packets)
    {
      EXPECT_EQ(packet.size, 16396);
      ASSERT_EQ(packet.payload.size(), 4096u);
    }
    EXPECT_EQ(log.packets[0].payload[0], c.signal);
    EXPECT_EQ(log.packets[0].payload[4095], c.signal);
    EXPECT_EQ(log.packets[1].payload[17], c.noise);
  }
}

TEST(DitherProcessor, MeterPacketsFlowOnlyWhileDitherIsOn)
{
  Engine engine(48000.0, 64);
  std::vector<std::vector<double>> in { std::vector<double>(64, 0.5), std::vector<double>(64, 0.25) };
  std::vector<std::vector<double>> out;
  for (int block = 0; block < 500; ++block) engine.Render(in, out, 64);
  PacketLog log;
  engine.dither->TransmitPackets(log);
  for (const PacketLog::Packet& packet : log.packets) EXPECT_NE(packet.tag, DitherProcessor::kTagMeter);

  // At 48 kHz the window holds 240 periods and a reading goes out every 9.
  ASSERT_EQ(engine.dither->Meter().WindowPeriods(), 240);
  ASSERT_EQ(engine.dither->Meter().ReportPeriods(), 9);
  engine.SetParam(kParamDither, 1.0);
  // The change lands on the next period; then 240 whole periods with dither.
  for (int block = 0; block < 4 + 240 * 8; ++block) engine.Render(in, out, 64);
  log.packets.clear();
  engine.dither->TransmitPackets(log);
  std::vector<float> meter;
  for (const PacketLog::Packet& packet : log.packets)
    if (packet.tag == DitherProcessor::kTagMeter) meter.push_back(packet.payload.at(0));
  // A reading every 9 periods of the window so far and one when it is full; each is the mean
  // of the per-period largest RMS, here 0.5 every period.
  ASSERT_EQ(meter.size(), 240u / 9u + 1u);
  for (const float reading : meter) EXPECT_FLOAT_EQ(reading, 0.5f);
}

// The meter's readings as the editor gets them: their values and the frame after which each
// went out.
struct MeterReadings
{
  std::vector<float> values;
  std::vector<std::int64_t> frames;
};

MeterReadings ReadMeter(double rate, int blockFrames, std::int64_t totalFrames)
{
  Engine engine(rate, blockFrames);
  engine.SetParam(kParamDither, 1.0);
  MeterReadings readings;
  for (std::int64_t done = 0; done < totalFrames; done += blockFrames)
  {
    std::vector<std::vector<double>> in { Sine(blockFrames, 0.5, 0.01, double(done) * 0.01 * 6.283185307179586),
                                          Sine(blockFrames, 0.2, 0.03, double(done) * 0.03 * 6.283185307179586) };
    std::vector<std::vector<double>> out;
    engine.Render(in, out, blockFrames);
    PacketLog log;
    engine.dither->TransmitPackets(log);
    for (const PacketLog::Packet& packet : log.packets)
      if (packet.tag == DitherProcessor::kTagMeter)
      {
        readings.values.push_back(packet.payload.at(0));
        readings.frames.push_back(done + blockFrames);
      }
  }
  return readings;
}

// The meter answers within 0.3 s of sound at any block size and rate, reads the same values at
// any block size, and settles to the level of the sound.
TEST(DitherProcessor, TheMeterAnswersAtOnceAndReadsTheSameAtAnyBlockSize)
{
  for (const double rate : { 44100.0, 48000.0, 96000.0 })
  {
    SCOPED_TRACE(rate);
    const auto frames = std::int64_t(3.0 * rate);
    const MeterReadings whole = ReadMeter(rate, 512, frames);
    ASSERT_FALSE(whole.values.empty());
    EXPECT_GT(whole.values[0], 0.0f);
    EXPECT_NEAR(whole.values.back(), 0.5 / std::sqrt(2.0), 0.01);
    for (const int block : { 1, 7, 64, 333, 4096 })
    {
      SCOPED_TRACE(block);
      const MeterReadings got = ReadMeter(rate, block, frames);
      ASSERT_FALSE(got.values.empty());
      EXPECT_LE(double(got.frames[0]), 0.3 * rate) << "the first reading came after " << got.frames[0] << " frames";
      // The same readings as far as both ran (the blocks end the runs at other frames).
      const std::size_t common = std::min(got.values.size(), whole.values.size());
      EXPECT_GE(common + 2, whole.values.size());
      EXPECT_EQ(std::vector<float>(got.values.begin(), got.values.begin() + std::ptrdiff_t(common)),
                std::vector<float>(whole.values.begin(), whole.values.begin() + std::ptrdiff_t(common)));
    }
  }
}

// Auto blank against the plain recursion, period by period: a channel's silence of 512 frames
// and more is exact zeros from its 512th frame until the sound returns, with the feedback
// cleared; the sound is dithered as with auto blank off until the first blanked frame.
TEST(DitherProcessor, AutoBlankKeepsLongSilencesSilentAndTheSoundDithered)
{
  struct Case
  {
    const char* what;
    std::function<double(int channel, int frame)> input;
    std::function<bool(int period)> autoBlank;
    std::vector<std::pair<int, int>> zeros; // [first, end) of each stretch of exact zeros in channel
    int channel;
  };
  const auto tone = [](int channel, int frame) { return 0.4 * std::sin(0.021 * frame * (channel + 1)); };
  const auto always = [](int) { return true; };
  const Case cases[] = {
    { "tone, fade to zero and silence",
      [&](int c, int f) { return f < 3000 ? tone(c, f) * (f < 2000 ? 1.0 : (3000 - f) / 1000.0) : 0.0; },
      always, { { 3511, 6000 } }, 0 },
    { "silence at the start", [&](int c, int f) { return f < 2000 ? 0.0 : tone(c, f); }, always, { { 511, 2000 } }, 1 },
    { "a single sample inside silence",
      [&](int c, int f) { return f == 2500 ? 0.25 : f >= 1000 && f < 5000 ? 0.0 : tone(c, f); }, always,
      { { 1511, 2500 }, { 3012, 5000 } }, 0 },
    { "each channel on its own: silent left",
      [&](int c, int f) { return c == 0 && f >= 1000 && f < 4000 ? 0.0 : tone(c, f); }, always, { { 1511, 4000 } }, 0 },
    { "switched off in silence (in force from 2048) and on again (from 3072)",
      [&](int c, int f) { return f >= 1000 && f < 5500 ? 0.0 : tone(c, f); }, [](int p) { return p < 4 || p >= 6; },
      { { 1511, 2048 }, { 3583, 5500 } }, 1 },
  };
  constexpr int kFrames = 6000;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    for (const int power : { 0, 9 })
    {
      SCOPED_TRACE(power);
      Engine engine(48000.0, 512);
      engine.SetParam(kParamDither, 1.0);
      engine.SetParam(kParamPsychoacousticPower, power);
      std::vector<std::vector<double>> in(2, std::vector<double>(kFrames));
      for (int ch = 0; ch < 2; ++ch)
        for (int f = 0; f < kFrames; ++f) in[std::size_t(ch)][std::size_t(f)] = c.input(ch, f);
      // The engine in blocks of 100 frames, auto blank set before the block holding each period's start.
      std::vector<std::vector<double>> out(2);
      for (int start = 0; start < kFrames; start += 100)
      {
        engine.SetParam(kParamAutoBlank, c.autoBlank((start + 511) / 512) ? 1.0 : 0.0);
        std::vector<std::vector<double>> blockIn;
        for (const std::vector<double>& channel : in) blockIn.emplace_back(channel.begin() + start, channel.begin() + start + 100);
        std::vector<std::vector<double>> blockOut;
        engine.Render(blockIn, blockOut, 100);
        for (std::size_t ch = 0; ch < 2; ++ch) out[ch].insert(out[ch].end(), blockOut[ch].begin(), blockOut[ch].end());
      }
      const PeriodSettings on { { engine.Coefficients().begin(), engine.Coefficients().end() }, 32768.0, true, true };
      PeriodSettings off = on;
      off.autoBlank = false;
      ReferenceDither reference(kTestSeed);
      const std::vector<std::vector<double>> expected =
          ReferenceProgramme(reference, in, [&](int period) { return c.autoBlank(period) ? on : off; });
      ReferenceDither plain(kTestSeed);
      const std::vector<std::vector<double>> unblanked = ReferenceProgramme(plain, in, [&](int) { return off; });
      for (std::size_t ch = 0; ch < 2; ++ch)
        for (int f = 0; f < kFrames; ++f)
          ASSERT_TRUE(SameBits(out[ch][std::size_t(f)], expected[ch][std::size_t(f)])) << "channel " << ch << " frame " << f;
      // Exact zeros where promised, and dither in the silence just before them.
      for (const auto& [first, end] : c.zeros)
      {
        for (int f = first; f < end; ++f)
          ASSERT_TRUE(SameBits(out[std::size_t(c.channel)][std::size_t(f)], 0.0)) << "frame " << f;
        const auto before = out[std::size_t(c.channel)].begin() + first;
        EXPECT_NE(std::count(before - 511, before, 0.0), 511) << "dither before frame " << first;
      }
      // Until the first blanked frame the output is that of auto blank off.
      const int firstZero = c.zeros.front().first;
      for (int f = 0; f < firstZero; ++f)
        ASSERT_TRUE(SameBits(out[std::size_t(c.channel)][std::size_t(f)], unblanked[std::size_t(c.channel)][std::size_t(f)]))
            << "frame " << f;
      // The other channel of the one-sided case never blanks.
      if (std::string(c.what).find("silent left") != std::string::npos)
      {
        EXPECT_EQ(out[1], unblanked[1]);
      }
    }
  }
}

// Without anyone to show the analysis the blocks feed no sender; the samples and the level
// that sets the dither's gain are the same either way, in short blocks and in blocks longer
// than the buffers.
TEST(DitherProcessor, AnalysisNobodyWantsSendsNothingAndChangesNoSample)
{
  for (const int frames : { 64, 700 })
  {
    SCOPED_TRACE(frames);
    Engine wanted(48000.0, 512);
    Engine unwanted(48000.0, 512);
    unwanted.dither->SetAnalysisWanted(false);
    std::vector<std::vector<double>> in { Sine(frames, 0.5, 0.013), Sine(frames, 0.25, 0.002) };
    std::vector<std::vector<double>> out;
    std::vector<std::vector<double>> unwantedOut;
    for (Engine* engine : { &wanted, &unwanted }) engine->SetParam(kParamDither, 1.0);
    for (int block = 0; block < 40 * 512 / frames; ++block)
    {
      wanted.Render(in, out, frames);
      unwanted.Render(in, unwantedOut, frames);
      ASSERT_EQ(out, unwantedOut) << "block " << block;
    }
    EXPECT_EQ(wanted.dither->AdjustLevel(), unwanted.dither->AdjustLevel());
    PacketLog sent;
    wanted.dither->TransmitPackets(sent);
    EXPECT_FALSE(sent.packets.empty());
    PacketLog none;
    unwanted.dither->TransmitPackets(none);
    EXPECT_TRUE(none.packets.empty());

    // Wanted again: the next buffers go out.
    unwanted.dither->SetAnalysisWanted(true);
    for (int block = 0; block < 20 * 512 / frames; ++block) unwanted.Render(in, unwantedOut, frames);
    unwanted.dither->TransmitPackets(none);
    EXPECT_FALSE(none.packets.empty());
  }
}

TEST(DitherProcessor, RestoresTheFloatingPointControlWord)
{
#if defined(__x86_64__)
  // The low six bits are sticky exception flags that any arithmetic sets; the rest is control.
  const unsigned kControlBits = ~0x3fu;
  Engine engine;
  const unsigned before = _mm_getcsr() & kControlBits;
  ASSERT_EQ(before & 0x8040u, 0u);
  std::vector<std::vector<double>> in { Sine(64, 1e-310, 0.01) };
  std::vector<std::vector<double>> out;
  engine.Render(in, out, 64);
  EXPECT_EQ(_mm_getcsr() & kControlBits, before);
#else
  GTEST_SKIP() << "x86-64 only";
#endif
}

} // namespace
} // namespace kit::test
