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

// 2^(bits - 1) grid steps per unit for a "Target Bits" value.
double GridScale(double targetBits) noexcept
{
  return std::ldexp(1.0, TruncatedInRange(targetBits, 6, 32) - 1);
}

} // namespace

DitherProcessor::DitherProcessor(const IParam& power, const IParam& targetBits)
    : DitherProcessor(power, targetBits, std::random_device {}())
{
}

DitherProcessor::DitherProcessor(const IParam& power, const IParam& targetBits, uint32_t seed)
    : powerParam(power)
    , targetBitsParam(targetBits)
    , randomEngine(seed)
    , hardwareRounding(HasHardwareRounding())
{
  peakSender.SetSampleRate(48000.0);
}

void DitherProcessor::Activate(double sampleRate, int maxBlockSize)
{
  const std::size_t frames = std::size_t(std::max(maxBlockSize, 0));
  channelStates.resize(kMaxChannels);
  for (ChannelDitherState& state : channelStates) state.errorHistory.resize(kMaxShapingTaps);
  signalSum.resize(frames);
  noiseSum.resize(frames);
  ditherCapacity = std::max(maxBlockSize, 1);
  ditherValues.resize(std::size_t(ditherCapacity) * kMaxChannels);
  randomWords.resize(std::size_t(ditherCapacity) * 4);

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
  return GridScale(targetBitsParam.Value());
}

const ShapingFilter& DitherProcessor::ActiveShapingFilter() const noexcept
{
  return shapingDesigns.ForPower(TruncatedInRange(powerParam.Value(), 0, kMaxShapingTaps));
}

void DitherProcessor::DrawDither(int channel, int begin, int end, bool shaped, double* dither) noexcept
{
  // The switch is read afresh for every frame, in the order the frames are dithered; the
  // engine words for the dithered frames are then drawn in one run, in that same order.
  const int frames = end - begin;
  std::size_t dithered = 0;
  for (int i = 0; i < frames; ++i)
  {
    const bool on = ditherOn.load(std::memory_order_relaxed);
    dither[i] = on ? 1.0 : 0.0;
    dithered += on ? 1 : 0;
  }
  if (dithered == 0) return;

  const std::size_t wordsPerFrame = shaped ? 2 : 4;
  randomEngine.Generate(randomWords.data(), dithered * wordsPerFrame);
  const uint32_t* words = randomWords.data();
  ChannelDitherState& state = channelStates[std::size_t(channel)];
  const double gain = state.ditherGain;
  double previous = state.previousUniform;
  for (int i = 0; i < frames; ++i)
  {
    if (dither[i] == 0.0) continue;
    double d;
    if (shaped)
    {
      // First difference of uniforms: triangular dither with a high-pass spectrum.
      const double u = NextUniform(words);
      d = previous - u;
      previous = u;
    }
    else
    {
      const double u1 = NextUniform(words);
      const double u2 = NextUniform(words);
      d = u1 + u2 - 1.0;
    }
    dither[i] = d * gain;
  }
  state.previousUniform = previous;
}

void DitherProcessor::RenderBlock(double** inputs, double** outputs, int frames, int connectedInputs) noexcept
{
  ScopedFlushDenormals flushDenormals;

  const int channelCount = std::min({ connectedInputs, kMaxChannels, int(channelStates.size()) });
  // The power and depth this block's events left, read once for the whole block.
  const ShapingFilter& filter = ActiveShapingFilter();
  const int taps = filter.tapCount;
  const bool shaped = taps > 0;
  const double scale = QuantScale();

  // Only the first frames entries are ever read back or sent, so only they are cleared.
  const std::size_t sumFrames = std::min(signalSum.size(), std::size_t(std::max(frames, 0)));
  std::fill_n(signalSum.begin(), sumFrames, 0.0);
  std::fill_n(noiseSum.begin(), sumFrames, 0.0);
  double maxLevel = 0.0;

  // A lower tap count than the last block's keeps the ring but not a position beyond it.
  if (shaped)
    for (int c = 0; c < channelCount; ++c) channelStates[std::size_t(c)].historyPos %= taps;

  const auto block = [&](int firstFrame, int lastFrame)
  {
    return KernelBlock { lastFrame - firstFrame,
                         filter.coefficients.data(),
                         taps,
                         scale,
                         signalSum.data(),
                         noiseSum.data(),
                         int(sumFrames),
                         firstFrame };
  };
  const auto lane = [&](int channel, int firstFrame, const double* dither)
  {
    return KernelLane { inputs[channel] + firstFrame, outputs[channel] + firstFrame, dither,
                        &channelStates[std::size_t(channel)], 0.0 };
  };

  double sumSquares[kMaxChannels] = { 0.0, 0.0 };
  bool ditheredAtEnd[kMaxChannels] = { false, false };
  double* ditherOf[kMaxChannels] = { ditherValues.data(), ditherValues.data() + ditherCapacity };

  if (channelCount == kMaxChannels && frames <= ditherCapacity)
  {
    // Random numbers are drawn channel after channel, as a channel-by-channel loop would
    // draw them; the two recursions then run side by side.
    for (int c = 0; c < channelCount; ++c)
    {
      DrawDither(c, 0, frames, shaped, ditherOf[c]);
      ditheredAtEnd[c] = ditherOn.load(std::memory_order_relaxed);
    }
    KernelLane lanes[2] = { lane(0, 0, ditherOf[0]), lane(1, 0, ditherOf[1]) };
    RunRequantiseKernel(lanes, block(0, frames), hardwareRounding);
    sumSquares[0] = lanes[0].sumSquares;
    sumSquares[1] = lanes[1].sumSquares;
  }
  else
  {
    // One channel, or a block longer than the buffers: channel after channel, in runs.
    for (int c = 0; c < channelCount; ++c)
    {
      for (int begin = 0; begin < frames; begin += ditherCapacity)
      {
        const int end = std::min(frames, begin + ditherCapacity);
        DrawDither(c, begin, end, shaped, ditherOf[0]);
        KernelLane lanes[1] = { lane(c, begin, ditherOf[0]) };
        lanes[0].sumSquares = sumSquares[c];
        RunRequantiseKernel(lanes, block(begin, end), hardwareRounding);
        sumSquares[c] = lanes[0].sumSquares;
      }
      ditheredAtEnd[c] = ditherOn.load(std::memory_order_relaxed);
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
    for (std::size_t s = 0; s < sumFrames; ++s)
    {
      signalSum[s] *= meanFactor;
      noiseSum[s] *= meanFactor;
    }
    if (frames <= int(signalSum.size()))
    {
      double* signal[1] = { signalSum.data() };
      double* noise[1] = { noiseSum.data() };
      signalSender.AddBlock(signal, frames, kTagSignalGraph, 1, 0);
      noiseSender.AddBlock(noise, frames, kTagNoiseGraph, 1, 0);
    }
  }

  if (frames > 0 && ditherOn.load(std::memory_order_relaxed) && peakInput[0] != nullptr)
  {
    adjustLevel = maxLevel;
    peakSender.AddBlock(peakInput, 1, kTagMeter, 1, 0);
  }
}

} // namespace kit
