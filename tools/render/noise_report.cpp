#include "tools/render/noise_report.h"

#include "tools/render/itu468_weighting.h"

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
using Quad = double __attribute__((vector_size(32)));
using QuadMask = std::int64_t __attribute__((vector_size(32)));

// The helpers below are always inlined into their callers, so a four-wide vector never crosses
// a call between code built for AVX2 and code built without it; the compiler's note on that
// call convention, given at the end of the file, does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

template <class Vector>
[[gnu::always_inline]] inline Vector Load(const double* at)
{
  Vector vector;
  std::memcpy(&vector, at, sizeof vector);
  return vector;
}

template <class Vector>
[[gnu::always_inline]] inline void Store(double* at, Vector vector)
{
  std::memcpy(at, &vector, sizeof vector);
}

// True when the processor has AVX2, whose four-wide vectors the measure's loops also use;
// every transform comes out the same either way, the sums to the last bits.
bool HasWideVectors()
{
#if defined(__x86_64__)
  static const bool wide = []
  {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return wide;
#else
  return false;
#endif
}

// One stage's butterflies, as many side by side as a Vector holds (half is a multiple of that),
// each rounded as alone.
template <class Vector>
[[gnu::always_inline]] inline void Butterflies(double* re, double* im, const double* stageRe, const double* stageIm,
                                               std::size_t n, std::size_t half)
{
  constexpr std::size_t kWidth = sizeof(Vector) / sizeof(double);
  for (std::size_t start = 0; start < n; start += 2 * half)
    for (std::size_t k = 0; k < half; k += kWidth)
    {
      const Vector wr = Load<Vector>(stageRe + k);
      const Vector wi = Load<Vector>(stageIm + k);
      double* const reA = re + start + k;
      double* const imA = im + start + k;
      const Vector reB = Load<Vector>(reA + half);
      const Vector imB = Load<Vector>(imA + half);
      const Vector br = reB * wr - imB * wi;
      const Vector bi = reB * wi + imB * wr;
      const Vector ar = Load<Vector>(reA);
      const Vector ai = Load<Vector>(imA);
      Store(reA + half, ar - br);
      Store(imA + half, ai - bi);
      Store(reA, ar + br);
      Store(imA, ai + bi);
    }
}

// The stages from the one that joins halves of four entries on, four butterflies side by side.
#if defined(__x86_64__)
[[gnu::target("avx2")]]
#endif
void WideStages(double* re, double* im, const double* twiddleRe, const double* twiddleIm, std::size_t n)
{
  for (std::size_t half = 4; half < n; half <<= 1)
    Butterflies<Quad>(re, im, twiddleRe + half - 1, twiddleIm + half - 1, n, half);
}

// In-place radix-2 transform of re + i·im; size is a power of two, at least 4. The twiddles
// are laid out stage by stage: the stage that joins halves of h entries finds e^(-πik/h),
// k < h, from entry h - 1 on. Plain arithmetic: std::complex's product checks for infinities.
// From the second stage on, two or four butterflies go side by side, each rounded as alone.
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
  const bool wide = HasWideVectors();
  for (std::size_t half = 2; half < n && (half < 4 || !wide); half <<= 1)
    Butterflies<Pair>(re.data(), im.data(), twiddleRe.data() + half - 1, twiddleIm.data() + half - 1, n, half);
  if (wide) WideStages(re.data(), im.data(), twiddleRe.data(), twiddleIm.data(), n);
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
  openEnded = totalFrames < 0;
  // Room for the segments of any open-ended run, so that Add never allocates: each group of
  // kMaxSegmentsPerChannel doubles the stretch they cover, and 48 groups pass 2^63 frames.
  if (openEnded) segmentEnds.reserve(std::size_t(kMaxSegmentsPerChannel) * 48);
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

// What the plug-in added to frame i of one channel and the frames beside it, as many as a
// Vector holds: the output against the input as the plug-in reads it, a NaN as silence and
// anything beyond full scale, infinities too, clipped to it. finite counts the finite inputs and
// clipped those the clip changed (a true comparison is -1). With history, each difference is
// also kept there.
template <class Vector, class Mask, bool Keep>
[[gnu::always_inline]] inline Vector Square(const double* in, const double* out, double* history, std::int64_t i,
                                            Mask& finite, Mask& clipped)
{
  const Vector sample = Load<Vector>(in + i);
  // x - x is 0 for every finite x, NaN for infinities and NaN.
  const Mask isFinite = (sample - sample) == 0.0;
  finite += isFinite;
  clipped += isFinite & ((sample > 1.0) | (sample < -1.0));
  const Vector read = sample == sample ? sample : 0.0;
  const Vector low = read > -1.0 ? read : -1.0;
  const Vector clamped = low < 1.0 ? low : 1.0;
  const Vector difference = Load<Vector>(out + i) - clamped;
  if constexpr (Keep) Store(history + i, difference);
  return difference * difference;
}

// Frames [begin, end) in whole steps of four vectors, each adding to a sum of its own so that
// no addition waits for the one before it; returns the frame where it stopped.
template <class Vector, class Mask, bool Keep>
[[gnu::always_inline]] inline std::int64_t AddSquares(const double* in, const double* out, double* history,
                                                      std::int64_t begin, std::int64_t end, Vector (&squares)[4],
                                                      Mask& finite, Mask& clipped)
{
  constexpr std::int64_t kWidth = sizeof(Vector) / sizeof(double);
  std::int64_t i = begin;
  for (; i + 4 * kWidth <= end; i += 4 * kWidth)
    for (int k = 0; k < 4; ++k)
      squares[k] += Square<Vector, Mask, Keep>(in, out, history, i + k * kWidth, finite, clipped);
  return i;
}

template <bool Keep>
#if defined(__x86_64__)
[[gnu::target("avx2")]]
#endif
std::int64_t
AddQuads(const double* in, const double* out, double* history, std::int64_t begin, std::int64_t end, Quad (&squares)[4],
         QuadMask& finite, QuadMask& clipped)
{
  return AddSquares<Quad, QuadMask, Keep>(in, out, history, begin, end, squares, finite, clipped);
}

// The sums of one channel's squared differences and its counts of finite and clipped inputs.
struct DifferenceSums
{
  Quad quads[4] = {};
  QuadMask quadFinite = {};
  QuadMask quadClipped = {};
  Pair pairs[4] = {};
  PairMask pairFinite = {};
  PairMask pairClipped = {};
  double single = 0.0;
  std::int64_t singleFinite = 0;
  std::int64_t singleClipped = 0;

  template <bool Keep>
  void Add(const double* in, const double* out, double* history, std::int64_t begin, std::int64_t end)
  {
    std::int64_t i =
        HasWideVectors() ? AddQuads<Keep>(in, out, history, begin, end, quads, quadFinite, quadClipped) : begin;
    i = AddSquares<Pair, PairMask, Keep>(in, out, history, i, end, pairs, pairFinite, pairClipped);
    for (; i < end; ++i)
    {
      const double sample = in[i];
      const bool finite = std::isfinite(sample);
      const double difference = out[i] - std::clamp(sample == sample ? sample : 0.0, -1.0, 1.0);
      if constexpr (Keep) history[i] = difference;
      single += difference * difference;
      singleFinite += finite ? 1 : 0;
      singleClipped += finite && (sample > 1.0 || sample < -1.0) ? 1 : 0;
    }
  }

  [[nodiscard]] double Sum() const
  {
    const Quad quad = (quads[0] + quads[1]) + (quads[2] + quads[3]);
    const Pair pair = (pairs[0] + pairs[1]) + (pairs[2] + pairs[3]);
    return ((quad[0] + quad[1]) + (quad[2] + quad[3])) + (pair[0] + pair[1]) + single;
  }
  [[nodiscard]] std::int64_t Finite() const
  {
    return -(quadFinite[0] + quadFinite[1] + quadFinite[2] + quadFinite[3]) - (pairFinite[0] + pairFinite[1]) +
           singleFinite;
  }
  [[nodiscard]] std::int64_t Clipped() const
  {
    return -(quadClipped[0] + quadClipped[1] + quadClipped[2] + quadClipped[3]) - (pairClipped[0] + pairClipped[1]) +
           singleClipped;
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
    // Of a run of unknown length, the frames are spread ever more thinly: each group of as many
    // frames as a known length takes lies twice as far apart as the group before.
    if (openEnded && nextSegment == segmentEnds.size())
    {
      const auto group = std::int64_t(nextSegment) / kMaxSegmentsPerChannel;
      const std::int64_t last = segmentEnds.empty() ? size - (size / 2) : segmentEnds.back();
      segmentEnds.push_back(last + (std::int64_t(1) << std::min<std::int64_t>(group, 46)) * (size / 2));
    }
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
      clippedInputs += sums.Clipped();
      // Checked only while every sample so far was a code: most inputs fail at the first. A
      // whole number beyond the grid's ends is none of its codes.
      for (std::int64_t i = 0; i < run && inputOnGrid; ++i)
      {
        const double code = in[i] * scale;
        inputOnGrid = code >= -scale && code <= scale - 1.0 && std::floor(code) == code;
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
  const double count = double(framesSeen) * channels;
  const double meanSquare = count > 0 ? sumSquares / count : 0.0;
  report.rms = std::sqrt(meanSquare);
  report.rmsDbfs = Dbfs(meanSquare);
  report.rmsLsb = report.rms * std::ldexp(1.0, bits - 1);
  report.nonFiniteInputs = nonFiniteInputs;
  report.clippedInputs = clippedInputs;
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

  // Plain TPDF requantisation adds white noise of a quarter of a step squared (the ±1 step
  // triangular dither's sixth and the rounding's twelfth): each bin of the averaged spectrum
  // would hold 2 / size of it. Both are weighted on the same bins, so the ratio is exact for
  // white noise.
  const double step = std::ldexp(1.0, 1 - bits);
  const double plainPerBin = 2.0 * 0.25 * step * step / double(kFftSize);
  double weighted = 0.0;
  double plainWeighted = 0.0;
  for (std::size_t k = 1; k < power.size(); ++k)
  {
    const double gain = Itu468PowerGain(double(k) * binHz);
    if (gain == 0.0) continue;
    weighted += (k == kFftSize / 2 ? 1.0 : 2.0) * power[k] * gain;
    plainWeighted += (k == kFftSize / 2 ? 0.5 : 1.0) * plainPerBin * gain;
  }
  if (segments > 0 && weighted > 0.0 && plainWeighted > 0.0)
    report.itu468Db = 10.0 * std::log10(weighted / (double(segments) * double(kFftSize) * windowPower) / plainWeighted);
  return report;
}

} // namespace kit::render
