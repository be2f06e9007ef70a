#include "engine/dither_processor.h"

#include "framework/flush_denormals.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace kit
{

namespace
{

// Parameter value truncated to an integer inside [lo, hi]; NaN reads as lo.
int TruncatedInRange(double value, int lo, int hi) noexcept
{
  if (!(value >= lo)) return lo;
  if (value >= hi) return hi;
  return static_cast<int>(value);
}

// The quantisation scale, 2^(bits - 1) grid steps per unit, for a "Target Bits" value.
double QuantScaleFor(double targetBits) noexcept
{
  return std::ldexp(1.0, TruncatedInRange(targetBits, 6, 32) - 1);
}

} // namespace

static_assert(kItu468Taps <= kMaxFeedbackTaps && kMaxShapingTaps <= kMaxFeedbackTaps);

DitherProcessor::DitherProcessor(const IParam& power, const IParam& targetBits, const IParam& curve)
    : DitherProcessor(power, targetBits, curve, std::random_device {}())
{
}

DitherProcessor::DitherProcessor(const IParam& power, const IParam& targetBits, const IParam& curve, uint32_t seed)
    : powerParam(power)
    , targetBitsParam(targetBits)
    , curveParam(curve)
    , randomEngine(seed)
    , hardwareRounding(HasHardwareRounding())
{
  peakSender.SetSampleRate(48000.0);
}

void DitherProcessor::Activate(double sampleRate, int maxBlockSize)
{
  const std::size_t frames = std::size_t(std::max(maxBlockSize, 0));
  channelStates.resize(kMaxChannels);
  for (ChannelDitherState& state : channelStates) state.errorHistory.resize(kMaxFeedbackTaps);
  signalSum.resize(frames);
  noiseSum.resize(frames);
  ditherDraw.Resize(maxBlockSize);

  peakInput[0] = &adjustLevel;
  peakSender.SetSampleRate(sampleRate);

  shapingDesigns.Design(sampleRate);
  ResetProcessing();
}

void DitherProcessor::ResetProcessing() noexcept
{
  for (ChannelDitherState& state : channelStates)
  {
    state.historyPos = 0;
    state.previousUniform = 0.0;
    state.ditherGain = 1.0;
    std::fill(state.errorHistory.begin(), state.errorHistory.end(), 0.0);
  }
}

double DitherProcessor::QuantScale() const noexcept
{
  return QuantScaleFor(targetBitsParam.Value());
}

const ShapingFilter& DitherProcessor::ActiveShapingFilter() const noexcept
{
  return shapingDesigns.For(CurveOfValue(curveParam.Value()), TruncatedInRange(powerParam.Value(), 0, kMaxPower));
}

int DitherProcessor::ReadDitherSwitch(uint8_t* reads, int frames) noexcept
{
  // The switch is read afresh for every frame, in the order the frames are dithered.
  int on = 0;
  for (int i = 0; i < frames; ++i)
  {
    const uint8_t read = ditherOn.load(std::memory_order_relaxed);
    reads[i] = read;
    on += read;
  }
  return on;
}

void DitherProcessor::RenderBlock(double** inputs, double** outputs, int frames, int connectedInputs) noexcept
{
  ScopedFlushDenormals flushDenormals;

  const int channelCount = std::min({ connectedInputs, kMaxChannels, int(channelStates.size()) });
  // The curve, power and depth this block's events left, read once for the whole block.
  const ShapingFilter& filter = ActiveShapingFilter();
  const int taps = filter.tapCount;
  const bool shaped = taps > 0;
  const double scale = QuantScale();

  // A block that fits the buffers runs its channels side by side in one run, which writes the
  // graph sums as means; a longer one adds run after run to sums that start at zero. Only the
  // first frames entries are ever read back or sent.
  const int capacity = ditherDraw.Capacity();
  const bool oneRun = channelCount > 0 && frames <= capacity;
  const bool analysed = analysisWanted.load(std::memory_order_relaxed);
  const std::size_t sumFrames = analysed ? std::min(signalSum.size(), std::size_t(std::max(frames, 0))) : 0;
  if (!oneRun)
  {
    std::fill_n(signalSum.begin(), sumFrames, 0.0);
    std::fill_n(noiseSum.begin(), sumFrames, 0.0);
  }
  double maxLevel = 0.0;

  // A lower tap count than the last block's keeps the ring but not a position beyond it.
  if (shaped)
    for (int c = 0; c < channelCount; ++c) channelStates[std::size_t(c)].historyPos %= taps;

  const auto block = [&](int firstFrame, int lastFrame, DitherSource source)
  {
    return KernelBlock { lastFrame - firstFrame,
                         filter.coefficients.data(),
                         taps,
                         scale,
                         signalSum.data(),
                         noiseSum.data(),
                         int(sumFrames),
                         firstFrame,
                         oneRun,
                         source };
  };
  const auto lane = [&](int channel, int firstFrame)
  {
    return KernelLane { inputs[channel] + firstFrame,
                        outputs[channel] + firstFrame,
                        nullptr,
                        nullptr,
                        &channelStates[std::size_t(channel)],
                        0.0 };
  };

  double sumSquares[kMaxChannels] = { 0.0, 0.0 };
  bool ditheredAtEnd[kMaxChannels] = { false, false };
  int dithered[kMaxChannels] = { 0, 0 };

  if (oneRun)
  {
    // The switch is read and random numbers are drawn channel after channel, as a
    // channel-by-channel loop would; the two recursions then run side by side.
    KernelLane lanes[kMaxChannels];
    for (int c = 0; c < channelCount; ++c)
    {
      dithered[c] = ReadDitherSwitch(ditherDraw.Reads(c), frames);
      ditheredAtEnd[c] = ditherOn.load(std::memory_order_relaxed) != 0;
      lanes[c] = lane(c, 0);
    }
    const std::span<KernelLane> run(lanes, std::size_t(channelCount));
    const DitherSource source = ditherDraw.Draw(randomEngine, run, dithered, frames, shaped);
    RunRequantiseKernel(run, block(0, frames, source), hardwareRounding);
    for (int c = 0; c < channelCount; ++c) sumSquares[c] = lanes[c].sumSquares;
  }
  else
  {
    // A block longer than the buffers: channel after channel, in runs.
    for (int c = 0; c < channelCount; ++c)
    {
      for (int begin = 0; begin < frames; begin += capacity)
      {
        const int end = std::min(frames, begin + capacity);
        dithered[0] = ReadDitherSwitch(ditherDraw.Reads(0), end - begin);
        KernelLane lanes[1] = { lane(c, begin) };
        lanes[0].sumSquares = sumSquares[c];
        const DitherSource source = ditherDraw.Draw(randomEngine, lanes, dithered, end - begin, shaped);
        RunRequantiseKernel(lanes, block(begin, end, source), hardwareRounding);
        sumSquares[c] = lanes[0].sumSquares;
      }
      ditheredAtEnd[c] = ditherOn.load(std::memory_order_relaxed) != 0;
    }
  }

  // A block without frames has no level: gains and meter keep their values.
  if (frames > 0)
  {
    for (int c = 0; c < channelCount; ++c)
    {
      if (!ditheredAtEnd[c]) continue;
      ChannelDitherState& state = channelStates[std::size_t(c)];
      const double level = std::sqrt(sumSquares[c] / frames);
      state.ditherGain = 1.0 - 0.6 * level;
      if (level > maxLevel) maxLevel = level;
    }
  }

  if (channelCount > 0)
  {
    const double meanFactor = 1.0 / channelCount;
    for (std::size_t s = 0; s < sumFrames && !oneRun; ++s)
    {
      signalSum[s] *= meanFactor;
      noiseSum[s] *= meanFactor;
    }
    if (analysed && frames <= int(signalSum.size()))
    {
      double* signal[1] = { signalSum.data() };
      double* noise[1] = { noiseSum.data() };
      signalSender.AddBlock(signal, frames, kTagSignalGraph, 1, 0);
      noiseSender.AddBlock(noise, frames, kTagNoiseGraph, 1, 0);
    }
  }

  if (frames > 0 && ditherOn.load(std::memory_order_relaxed) != 0 && peakInput[0] != nullptr)
  {
    adjustLevel = maxLevel;
    if (analysed) peakSender.AddBlock(peakInput, 1, kTagMeter, 1, 0);
  }
}

} // namespace kit
