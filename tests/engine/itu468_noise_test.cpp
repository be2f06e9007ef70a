// The ITU-R 468 curve measured through the processing, as a listener's meter would: the noise
// a 1 kHz tone at -50 dBFS gains from being dithered to 16 bits, as a Welch spectrum of
// 8192-point segments without the band 25 Hz either side of the tone, weighted by BS.468-4 cut
// at 20 kHz, against plain TPDF at the same depth. And the loop stays bounded at 8 bits when
// the input clips at full scale.
#include "engine_fixture.h"
#include "reference_noise.h"
#include "welch_spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace kit::test
{
namespace
{

constexpr std::size_t kSegment = 8192;

// The added noise (output less input) of frames of input through the engine at curve and power,
// dither on, 16 bits, in steps of the grid.
std::vector<double> AddedNoise(double rate, const std::vector<double>& input, ShapingCurve curve, int power)
{
  const int frames = int(input.size());
  Engine engine(rate, 4096);
  engine.SetParam(kParamDither, 1.0);
  engine.SetParam(kParamTargetBits, 16);
  engine.SetParam(kParamPsychoacousticPower, power);
  engine.SetCurve(curve);
  std::vector<double> noise;
  noise.reserve(input.size());
  for (int start = 0; start < frames; start += 4096)
  {
    const int length = std::min(4096, frames - start);
    std::vector<std::vector<double>> in { std::vector<double>(input.begin() + start, input.begin() + start + length) };
    std::vector<std::vector<double>> out;
    engine.Render(in, out, length);
    for (int s = 0; s < length; ++s) noise.push_back((out[0][std::size_t(s)] - in[0][std::size_t(s)]) * 32768.0);
  }
  return noise;
}

struct Measured
{
  double weightedDb;
  double totalDb;
  double smoothedPeakDb;
};

// The figures of a shaped spectrum against a plain TPDF one.
Measured Compare(const std::vector<double>& shaped, const std::vector<double>& plain, double rate)
{
  const double binHz = rate / double(kSegment);
  double weighted = 0.0;
  double plainWeighted = 0.0;
  double total = 0.0;
  double plainTotal = 0.0;
  std::vector<double> kept; // the shaped density where it counts, for the peak
  for (std::size_t k = 1; k < shaped.size(); ++k)
  {
    const double hz = double(k) * binHz;
    const bool nearTone = std::fabs(hz - 1000.0) <= 25.0;
    kept.push_back(nearTone ? 0.0 : shaped[k]);
    if (nearTone) continue;
    const double weight = hz <= 20000.0 ? std::pow(10.0, ReferenceItu468Db(hz) / 10.0) : 0.0;
    weighted += weight * shaped[k];
    plainWeighted += weight * plain[k];
    total += shaped[k];
    plainTotal += plain[k];
  }
  double peak = 0.0;
  for (std::size_t k = 4; k + 4 < kept.size(); ++k)
  {
    double sum = 0.0;
    for (std::size_t i = k - 4; i <= k + 4; ++i) sum += kept[i];
    peak = std::max(peak, sum / 9.0);
  }
  const double plainMean = plainTotal / double(kept.size());
  return { 10.0 * std::log10(weighted / plainWeighted), 10.0 * std::log10(total / plainTotal),
           10.0 * std::log10(peak / plainMean) };
}

TEST(Itu468Noise, PowerTwelveReachesItsWeightedFiguresWithinItsCeilings)
{
  struct Case
  {
    double rate;
    double atMostDb;
  };
  const Case cases[] = { { 44100.0, -8.5 },  { 48000.0, -9.9 },   { 88200.0, -21.0 },
                         { 96000.0, -23.0 }, { 176400.0, -38.0 }, { 192000.0, -40.0 } };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.rate);
    const std::vector<double> tone = Sine(1 << 20, std::pow(10.0, -50.0 / 20.0), 1000.0 / c.rate);
    const std::vector<double> plain = PowerSpectrum(AddedNoise(c.rate, tone, ShapingCurve::kItu468, 0), kSegment);
    const std::vector<double> shaped = PowerSpectrum(AddedNoise(c.rate, tone, ShapingCurve::kItu468, 12), kSegment);
    const Measured m = Compare(shaped, plain, c.rate);
    RecordProperty("rate" + std::to_string(int(c.rate)), testing::PrintToString(m.weightedDb) + " dB weighted, " +
                                                             testing::PrintToString(m.totalDb) + " dB total, " +
                                                             testing::PrintToString(m.smoothedPeakDb) + " dB peak");
    EXPECT_LE(m.weightedDb, c.atMostDb);
    EXPECT_LE(m.totalDb, 10.0);
    EXPECT_LE(m.smoothedPeakDb, 15.0);
  }
}

// Voss-McCartney pink noise: the sum of sixteen held random values, the k-th renewed every
// 2^k frames, scaled so that its largest magnitude is peak.
std::vector<double> PinkNoise(int frames, double peak, std::uint32_t seed)
{
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::array<double, 16> rows {};
  for (double& row : rows) row = uniform(random);
  std::vector<double> samples(static_cast<std::size_t>(frames));
  double largest = 0.0;
  for (int s = 0; s < frames; ++s)
  {
    for (std::size_t k = 0; k < rows.size(); ++k)
      if (s % (1 << k) == 0) rows[k] = uniform(random);
    double sum = uniform(random);
    for (const double row : rows) sum += row;
    samples[std::size_t(s)] = sum;
    largest = std::max(largest, std::fabs(sum));
  }
  for (double& sample : samples) sample *= peak / largest;
  return samples;
}

// At 8 bits the shaped noise is a few steps: a loop that ran away would leave far more. The
// error is the output less the input as clipped to full scale, in steps, where the input lies
// away from full scale (the output is not clipped: it may reach a few steps beyond it).
TEST(Itu468Noise, AtEightBitsClippingInputLeavesAFewStepsOfNoise)
{
  const int frames = 1 << 17;
  for (const double rate : { 96000.0, 192000.0 })
  {
    struct Signal
    {
      const char* what;
      std::vector<double> samples;
    };
    const Signal signals[] = {
      { "-0.1 dBFS sine", Sine(frames, std::pow(10.0, -0.1 / 20.0), 997.0 / rate) },
      { "full-scale pink noise", PinkNoise(frames, 1.0, 7) },
      { "pink noise clipping at full scale", PinkNoise(frames, 2.0, 8) },
    };
    for (const Signal& signal : signals)
    {
      SCOPED_TRACE(testing::Message() << signal.what << " at " << rate << " Hz");
      Engine engine(rate, 4096);
      engine.SetParam(kParamDither, 1.0);
      engine.SetParam(kParamTargetBits, 8);
      engine.SetParam(kParamPsychoacousticPower, 12);
      engine.SetCurve(ShapingCurve::kItu468);
      double squares = 0.0;
      int counted = 0;
      for (int start = 0; start < frames; start += 4096)
      {
        std::vector<std::vector<double>> in {
          std::vector<double>(signal.samples.begin() + start, signal.samples.begin() + start + 4096)
        };
        std::vector<std::vector<double>> out;
        engine.Render(in, out, 4096);
        for (std::size_t s = 0; s < 4096; ++s)
        {
          const double clipped = std::clamp(in[0][s], -1.0, 1.0);
          if (std::fabs(clipped) > 1.0 - 16.0 / 128.0) continue;
          const double error = (out[0][s] - clipped) * 128.0;
          squares += error * error;
          ++counted;
        }
      }
      ASSERT_GT(counted, frames / 4);
      const double rmsSteps = std::sqrt(squares / counted);
      RecordProperty(std::string(signal.what) + " at " + std::to_string(int(rate)), testing::PrintToString(rmsSteps));
      EXPECT_LE(rmsSteps, 3.0);
    }
  }
}

} // namespace
} // namespace kit::test
