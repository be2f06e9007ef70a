#include "tools/render/noise_report.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace kit::render
{

namespace
{

constexpr std::size_t kFftSize = 8192;
// Enough frames for band levels steady to a fraction of a decibel, however long the run.
constexpr std::int64_t kMaxSegmentsPerChannel = 32;
// A full-scale sine has a mean square of 1/2: AES17 levels add 3.01 dB to RMS re 1.0.
constexpr double kSineMeanSquare = 0.5;

double Dbfs(double meanSquare)
{
  return meanSquare > 0.0 ? 10.0 * std::log10(meanSquare / kSineMeanSquare) : -300.0;
}

// In-place radix-2 transform of re + i·im; size is a power of two and the twiddles hold
// e^(-2πik/size) for k < size/2. Plain arithmetic: std::complex's product checks for infinities.
void Fft(std::vector<double>& re, std::vector<double>& im, const std::vector<double>& twiddleRe,
         const std::vector<double>& twiddleIm)
{
  const std::size_t n = re.size();
  for (std::size_t i = 1, j = 0; i < n; ++i)
  {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j)
    {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  for (std::size_t length = 2; length <= n; length <<= 1)
  {
    const std::size_t half = length / 2;
    const std::size_t stride = n / length;
    for (std::size_t start = 0; start < n; start += length)
      for (std::size_t k = 0; k < half; ++k)
      {
        const double wr = twiddleRe[k * stride];
        const double wi = twiddleIm[k * stride];
        const std::size_t a = start + k;
        const std::size_t b = a + half;
        const double br = re[b] * wr - im[b] * wi;
        const double bi = re[b] * wi + im[b] * wr;
        re[b] = re[a] - br;
        im[b] = im[a] - bi;
        re[a] += br;
        im[a] += bi;
      }
  }
}

} // namespace

NoiseMeter::NoiseMeter(int channelCount, double rate, int depth, std::int64_t totalFrames)
    : channels(std::max(channelCount, 1))
    , sampleRate(rate)
    , bits(depth)
    , recent(std::size_t(channels), std::vector<double>(kFftSize, 0.0))
    , window(kFftSize)
    , twiddleRe(kFftSize / 2)
    , twiddleIm(kFftSize / 2)
    , re(kFftSize)
    , im(kFftSize)
    , power(kFftSize / 2 + 1, 0.0)
{
  for (std::size_t i = 0; i < kFftSize; ++i)
    window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(kFftSize));
  for (std::size_t k = 0; k < kFftSize / 2; ++k)
  {
    const double angle = -2.0 * std::numbers::pi * double(k) / double(kFftSize);
    twiddleRe[k] = std::cos(angle);
    twiddleIm[k] = std::sin(angle);
  }
  const auto size = std::int64_t(kFftSize);
  if (totalFrames < size) return;
  const std::int64_t available = (totalFrames - size) / (size / 2) + 1;
  const std::int64_t used = std::min(available, kMaxSegmentsPerChannel);
  for (std::int64_t s = 0; s < used; ++s)
  {
    const std::int64_t index = used == 1 ? 0 : s * (available - 1) / (used - 1);
    segmentEnds.push_back(index * (size / 2) + size);
  }
}

namespace
{

// What the plug-in added to one channel, or to two side by side: the output against the input
// it could represent. A NaN or infinite input has no such value; it is counted instead of
// poisoning the sums. Each channel's squares are summed in frame order, in a chain of its own
// that runs beside the other's. Frames from keepFrom on are kept in history.
void AddDifferences(const double* in, const double* out, double* history, std::int64_t frames, std::int64_t keepFrom,
                    double& sum, std::int64_t& nonFinite)
{
  for (std::int64_t i = 0; i < frames; ++i)
  {
    const double sample = in[i];
    const bool finite = std::isfinite(sample);
    nonFinite += finite ? 0 : 1;
    const double difference = finite ? out[i] - std::clamp(sample, -1.0, 1.0) : 0.0;
    sum += difference * difference;
    if (i >= keepFrom) history[i] = difference;
  }
}

using Pair = double __attribute__((vector_size(16)));
using PairMask = std::int64_t __attribute__((vector_size(16)));

void AddDifferences(const double* const* in, const double* const* out, double* const* history, std::int64_t frames,
                    std::int64_t keepFrom, double* sums, std::int64_t* nonFinite)
{
  Pair sum = { sums[0], sums[1] };
  PairMask infinite = { 0, 0 };
  const auto differences = [&](std::int64_t i)
  {
    const Pair sample = { in[0][i], in[1][i] };
    // x - x is 0 for every finite x, NaN for infinities and NaN.
    const PairMask finite = (sample - sample) == 0.0;
    infinite += finite + 1; // a true comparison is -1
    const Pair low = sample < -1.0 ? -1.0 : sample;
    const Pair clamped = 1.0 < low ? 1.0 : low;
    const Pair output = { out[0][i], out[1][i] };
    const Pair difference = finite ? output - clamped : 0.0;
    sum += difference * difference;
    return difference;
  };
  for (std::int64_t i = 0; i < keepFrom; ++i) (void)differences(i);
  for (std::int64_t i = keepFrom; i < frames; ++i)
  {
    const Pair difference = differences(i);
    history[0][i] = difference[0];
    history[1][i] = difference[1];
  }
  for (int lane = 0; lane < 2; ++lane)
  {
    sums[lane] = sum[lane];
    nonFinite[lane] = infinite[lane];
  }
}

} // namespace

void NoiseMeter::Add(const double* const* input, const double* const* output, std::int64_t frames)
{
  const auto size = std::int64_t(kFftSize);
  const double scale = std::ldexp(1.0, bits - 1);
  for (std::int64_t done = 0; done < frames;)
  {
    // A run that neither wraps the ring nor passes the end of the next segment.
    const std::int64_t slot = framesSeen % size;
    std::int64_t run = std::min(frames - done, size - slot);
    const bool segmentPending = nextSegment < segmentEnds.size();
    if (segmentPending) run = std::min(run, segmentEnds[nextSegment] - framesSeen);
    // Only the frames of the next segment are analysed; the ring keeps nothing older.
    const std::int64_t keepFrom =
        segmentPending ? std::clamp(segmentEnds[nextSegment] - size - framesSeen, std::int64_t(0), run) : run;
    for (int c = 0; c < channels;)
    {
      const int lanes = c + 1 < channels ? 2 : 1;
      const double* in[2] = { input[c] + done, input[c + lanes - 1] + done };
      const double* out[2] = { output[c] + done, output[c + lanes - 1] + done };
      double* history[2] = { recent[std::size_t(c)].data() + slot, recent[std::size_t(c + lanes - 1)].data() + slot };
      double sums[2] = { 0.0, 0.0 };
      std::int64_t nonFinite[2] = { 0, 0 };
      if (lanes == 2)
        AddDifferences(in, out, history, run, keepFrom, sums, nonFinite);
      else
        AddDifferences(in[0], out[0], history[0], run, keepFrom, sums[0], nonFinite[0]);
      for (int lane = 0; lane < lanes; ++lane)
      {
        sumSquares += sums[lane];
        nonFiniteInputs += nonFinite[lane];
        // Checked only while every sample so far was a code: most inputs fail at the first.
        for (std::int64_t i = 0; i < run && inputOnGrid; ++i)
        {
          const double code = in[lane][i] * scale;
          inputOnGrid = std::isfinite(code) && std::floor(code) == code;
        }
      }
      c += lanes;
    }
    framesSeen += run;
    done += run;
    if (segmentPending && framesSeen == segmentEnds[nextSegment])
    {
      AnalyseSegment();
      ++nextSegment;
    }
  }
}

void NoiseMeter::AnalyseSegment()
{
  // The ring's oldest frame sits where the next one will go.
  const auto oldest = std::size_t(framesSeen % std::int64_t(kFftSize));
  const auto windowed = [&](const std::vector<double>& history, std::vector<double>& into)
  {
    const std::size_t tail = kFftSize - oldest;
    for (std::size_t i = 0; i < tail; ++i) into[i] = history[oldest + i] * window[i];
    for (std::size_t i = tail; i < kFftSize; ++i) into[i] = history[i - tail] * window[i];
  };
  // Two channels share one transform as its real and imaginary parts: with Z = X + iY for real
  // X and Y, |X[k]|² + |Y[k]|² = (|Z[k]|² + |Z[n-k]|²) / 2.
  for (std::size_t c = 0; c < recent.size(); c += 2)
  {
    windowed(recent[c], re);
    if (c + 1 < recent.size())
      windowed(recent[c + 1], im);
    else
      std::fill(im.begin(), im.end(), 0.0);
    Fft(re, im, twiddleRe, twiddleIm);
    const bool paired = c + 1 < recent.size();
    for (std::size_t k = 0; k < power.size(); ++k)
    {
      const double here = re[k] * re[k] + im[k] * im[k];
      if (!paired)
      {
        power[k] += here;
        continue;
      }
      const std::size_t mirror = (kFftSize - k) % kFftSize;
      power[k] += 0.5 * (here + re[mirror] * re[mirror] + im[mirror] * im[mirror]);
    }
    segments += paired ? 2 : 1;
  }
}

NoiseReport NoiseMeter::Report() const
{
  NoiseReport report;
  const double count = double(framesSeen) * channels - double(nonFiniteInputs);
  const double meanSquare = count > 0 ? sumSquares / count : 0.0;
  report.rms = std::sqrt(meanSquare);
  report.rmsDbfs = Dbfs(meanSquare);
  report.rmsLsb = report.rms * std::ldexp(1.0, bits - 1);
  report.nonFiniteInputs = nonFiniteInputs;
  report.inputOnGrid = inputOnGrid && framesSeen > 0;

  report.bandsMeasured = segments > 0;
  // Welch: each band's share of the mean square is its bins' share of the averaged spectrum,
  // corrected for the window's own power (Parseval).
  double windowPower = 0.0;
  for (const double w : window) windowPower += w * w;
  const double binHz = sampleRate / double(kFftSize);
  for (std::size_t b = 0; b < kOctaveCentresHz.size(); ++b)
  {
    const double low = kOctaveCentresHz[b] / std::numbers::sqrt2;
    const double high = kOctaveCentresHz[b] * std::numbers::sqrt2;
    double bandPower = 0.0;
    for (std::size_t k = 1; k < power.size(); ++k)
    {
      const double hz = double(k) * binHz;
      // One-sided: every bin but Nyquist stands for its negative twin too.
      if (hz >= low && hz < high) bandPower += (k == kFftSize / 2 ? 1.0 : 2.0) * power[k];
    }
    const double bandMeanSquare = segments > 0 ? bandPower / (double(segments) * double(kFftSize) * windowPower) : 0.0;
    report.bandDbfs[b] = Dbfs(bandMeanSquare);
  }
  return report;
}

} // namespace kit::render
