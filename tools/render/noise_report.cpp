#include "tools/render/noise_report.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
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

using Pair = double __attribute__((vector_size(16)));
using PairMask = std::int64_t __attribute__((vector_size(16)));

Pair Load(const double* at)
{
  Pair pair;
  std::memcpy(&pair, at, sizeof pair);
  return pair;
}

void Store(double* at, Pair pair)
{
  std::memcpy(at, &pair, sizeof pair);
}

// In-place radix-2 transform of re + i·im; size is a power of two, at least 4. The twiddles
// are laid out stage by stage: the stage that joins halves of h entries finds e^(-πik/h),
// k < h, from entry h - 1 on. Plain arithmetic: std::complex's product checks for infinities.
// From the second stage on, two butterflies go side by side, each rounded as alone.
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
  for (std::size_t a = 0; a < n; a += 2)
  {
    // e^0 = 1 + 0i, multiplied out as the other stages do.
    const double br = re[a + 1] * twiddleRe[0] - im[a + 1] * twiddleIm[0];
    const double bi = re[a + 1] * twiddleIm[0] + im[a + 1] * twiddleRe[0];
    re[a + 1] = re[a] - br;
    im[a + 1] = im[a] - bi;
    re[a] += br;
    im[a] += bi;
  }
  for (std::size_t half = 2; half < n; half <<= 1)
  {
    const double* stageRe = twiddleRe.data() + half - 1;
    const double* stageIm = twiddleIm.data() + half - 1;
    for (std::size_t start = 0; start < n; start += 2 * half)
      for (std::size_t k = 0; k < half; k += 2)
      {
        const Pair wr = Load(stageRe + k);
        const Pair wi = Load(stageIm + k);
        double* const reA = re.data() + start + k;
        double* const imA = im.data() + start + k;
        const Pair reB = Load(reA + half);
        const Pair imB = Load(imA + half);
        const Pair br = reB * wr - imB * wi;
        const Pair bi = reB * wi + imB * wr;
        const Pair ar = Load(reA);
        const Pair ai = Load(imA);
        Store(reA + half, ar - br);
        Store(imA + half, ai - bi);
        Store(reA, ar + br);
        Store(imA, ai + bi);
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
    , twiddleRe(kFftSize - 1)
    , twiddleIm(kFftSize - 1)
    , re(kFftSize)
    , im(kFftSize)
    , power(kFftSize / 2 + 1, 0.0)
{
  for (std::size_t i = 0; i < kFftSize; ++i)
    window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(kFftSize));
  // Each stage's twiddles are every (size / 2h)-th of the whole transform's.
  for (std::size_t k = 0; k < kFftSize / 2; ++k)
  {
    const double angle = -2.0 * std::numbers::pi * double(k) / double(kFftSize);
    const double wr = std::cos(angle);
    const double wi = std::sin(angle);
    for (std::size_t half = kFftSize / 2, stride = 1; half >= 1 && k % stride == 0; half >>= 1, stride <<= 1)
    {
      twiddleRe[half - 1 + k / stride] = wr;
      twiddleIm[half - 1 + k / stride] = wi;
    }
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

// The sums of one channel's squared differences, kept apart in several pairs so that no
// addition waits for the one before it, and its count of finite inputs.
struct DifferenceSums
{
  static constexpr int kPairs = 4;
  Pair squares[kPairs] = {};
  PairMask finite = {};

  // What the plug-in added to frames [begin, end) of one channel: the output against the
  // input it could represent. A NaN or infinite input has no such value and adds nothing. With
  // history, each difference is also kept there.
  template <bool Keep>
  void Add(const double* in, const double* out, double* history, std::int64_t begin, std::int64_t end)
  {
    std::int64_t i = begin;
    for (; i + 2 * kPairs <= end; i += 2 * kPairs)
      for (int k = 0; k < kPairs; ++k) squares[k] += Square<Keep>(in, out, history, i + 2 * k);
    // An odd frame last: the pair's second lane repeats it and is dropped.
    for (; i < end; i += 2)
    {
      const Pair squared = Square<Keep>(in, out, history, i, end - i == 1);
      squares[0] += squared;
    }
  }

  [[nodiscard]] double Sum() const
  {
    const Pair pairs = (squares[0] + squares[1]) + (squares[2] + squares[3]);
    return pairs[0] + pairs[1];
  }
  [[nodiscard]] std::int64_t Finite() const { return -(finite[0] + finite[1]); }

private:
  template <bool Keep>
  Pair Square(const double* in, const double* out, double* history, std::int64_t i, bool single = false)
  {
    const Pair sample = single ? Pair { in[i], in[i] } : Load(in + i);
    // x - x is 0 for every finite x, NaN for infinities and NaN.
    PairMask isFinite = (sample - sample) == 0.0;
    if (single) isFinite[1] = 0;
    finite += isFinite; // a true comparison is -1
    const Pair low = sample > -1.0 ? sample : -1.0;
    const Pair clamped = low < 1.0 ? low : 1.0;
    const Pair output = single ? Pair { out[i], out[i] } : Load(out + i);
    const Pair difference = isFinite ? output - clamped : 0.0;
    if constexpr (Keep)
    {
      history[i] = difference[0];
      if (!single) history[i + 1] = difference[1];
    }
    return difference * difference;
  }
};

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
    for (int c = 0; c < channels; ++c)
    {
      const double* in = input[c] + done;
      const double* out = output[c] + done;
      double* history = recent[std::size_t(c)].data() + slot;
      DifferenceSums sums;
      sums.Add<false>(in, out, history, 0, keepFrom);
      sums.Add<true>(in, out, history, keepFrom, run);
      sumSquares += sums.Sum();
      nonFiniteInputs += run - sums.Finite();
      // Checked only while every sample so far was a code: most inputs fail at the first.
      for (std::int64_t i = 0; i < run && inputOnGrid; ++i)
      {
        const double code = in[i] * scale;
        inputOnGrid = std::isfinite(code) && std::floor(code) == code;
      }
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
