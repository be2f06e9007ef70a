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
  meter.SetSampleRate(48000.0, kPeriodFrames);
}

void DitherProcessor::Activate(double sampleRate, int)
{
  channelStates.resize(kMaxChannels);
  for (ChannelDitherState& state : channelStates) state.errorHistory.resize(kMaxFeedbackTaps);
  signalSum.resize(kPeriodFrames);
  noiseSum.resize(kPeriodFrames);
  ditherDraw.Resize(kPeriodFrames);
  meter.SetSampleRate(sampleRate, kPeriodFrames);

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
  period.position = 0;
  silentFrames.fill(0);
  blanked.fill(false);
  meter.Clear();
  timedCount = 0;
  for (int s = 0; s < kSettingCount; ++s)
    inForce[std::size_t(s)].store(CurrentSetting(Setting(s)), std::memory_order_relaxed);
}

double DitherProcessor::QuantScale() const noexcept
{
  return QuantScaleFor(targetBitsParam.Value());
}

const ShapingFilter& DitherProcessor::ActiveShapingFilter() const noexcept
{
  return shapingDesigns.For(CurveOfValue(curveParam.Value()), TruncatedInRange(powerParam.Value(), 0, kMaxPower));
}

void DitherProcessor::NoteChange(Setting setting, double value, int frame) noexcept
{
  std::atomic<double>& current = inForce[std::size_t(setting)];
  // More changes in one block than the list holds take effect at the next period.
  if (frame > 0 && timedCount < kMaxTimedChanges)
    timedChanges[std::size_t(timedCount++)] = { frame, setting, current.load(std::memory_order_relaxed) };
  current.store(value, std::memory_order_relaxed);
}

double DitherProcessor::CurrentSetting(Setting setting) const noexcept
{
  switch (setting)
  {
  case Setting::kPower:
    return powerParam.Value();
  case Setting::kTargetBits:
    return targetBitsParam.Value();
  case Setting::kCurve:
    return curveParam.Value();
  case Setting::kDither:
    return ditherOn.load(std::memory_order_relaxed) ? 1.0 : 0.0;
  case Setting::kAutoBlank:
    return autoBlankOn.load(std::memory_order_relaxed) ? 1.0 : 0.0;
  }
  return 0.0;
}

double DitherProcessor::SettingAt(Setting setting, int frame) const noexcept
{
  // The first change of the setting after frame still has its value before it to come.
  for (int i = 0; i < timedCount; ++i)
  {
    const TimedChange& change = timedChanges[std::size_t(i)];
    if (change.setting == setting && change.frame > frame) return change.before;
  }
  return CurrentSetting(setting);
}

void DitherProcessor::StartPeriod(int blockFrame, int channelCount) noexcept
{
  const double power = SettingAt(Setting::kPower, blockFrame);
  const double curve = SettingAt(Setting::kCurve, blockFrame);
  period.filter = &shapingDesigns.For(CurveOfValue(curve), TruncatedInRange(power, 0, kMaxPower));
  period.scale = QuantScaleFor(SettingAt(Setting::kTargetBits, blockFrame));
  period.dithered = SettingAt(Setting::kDither, blockFrame) >= 0.5;
  period.autoBlank = SettingAt(Setting::kAutoBlank, blockFrame) >= 0.5;
  period.analysed = analysisWanted.load(std::memory_order_relaxed);
  period.channelCount = channelCount;
  period.sumSquares.fill(0.0);
  period.words.fill(nullptr);

  // A lower tap count than the last period's keeps the ring but not a position beyond it.
  const int taps = period.filter->tapCount;
  if (taps > 0)
    for (ChannelDitherState& state : channelStates) state.historyPos %= taps;
  if (!period.autoBlank)
  {
    silentFrames.fill(0);
    blanked.fill(false);
  }
  // Blanking runs its channels one after the other, adding to sums that start at zero.
  if (period.analysed && period.autoBlank)
  {
    std::fill(signalSum.begin(), signalSum.end(), 0.0);
    std::fill(noiseSum.begin(), noiseSum.end(), 0.0);
  }

  DrawWords(channelCount);
}

void DitherProcessor::DrawWords(int channelCount) noexcept
{
  // Each channel's words for the whole period, channel after channel, as a draw per channel
  // would give them; a channel connected later in the period draws after those before it. A
  // blanked frame leaves its words unused, so the frames after it take the same ones.
  if (!period.dithered) return;
  for (int c = 0; c < channelCount; ++c)
    if (!period.words[std::size_t(c)])
      period.words[std::size_t(c)] = ditherDraw.DrawLane(randomEngine, c, kPeriodFrames, period.filter->tapCount > 0);
}

KernelLane DitherProcessor::PeriodLane(const double* input, double* output, int channel, int position) noexcept
{
  const std::size_t c = std::size_t(channel);
  const uint32_t* words = period.words[c];
  const bool shaped = period.filter->tapCount > 0;
  return KernelLane { input, output,
                      words ? words + std::size_t(position) * std::size_t(WordsPerFrame(shaped)) : nullptr,
                      &channelStates[c], period.sumSquares[c] };
}

KernelBlock DitherProcessor::PeriodBlock(int frames, int position, bool sumsAreMeans) noexcept
{
  const ShapingFilter& filter = *period.filter;
  return KernelBlock { frames,
                       filter.coefficients.data(),
                       filter.tapCount,
                       period.scale,
                       signalSum.data(),
                       noiseSum.data(),
                       period.analysed ? kPeriodFrames : 0,
                       position,
                       sumsAreMeans,
                       period.dithered ? DitherSource::kWords : DitherSource::kNone };
}

void DitherProcessor::RenderRun(double** inputs, double** outputs, int firstFrame, int frames,
                                int channelCount) noexcept
{
  if (channelCount == 0) return;
  if (period.autoBlank)
  {
    for (int c = 0; c < channelCount; ++c) RenderBlankingRun(inputs, outputs, c, firstFrame, frames);
    return;
  }

  // The channels side by side; each frame's sums are written as the mean over them.
  KernelLane lanes[kMaxChannels];
  for (int c = 0; c < channelCount; ++c)
    lanes[c] = PeriodLane(inputs[c] + firstFrame, outputs[c] + firstFrame, c, period.position);
  RunRequantiseKernel(std::span<KernelLane>(lanes, std::size_t(channelCount)),
                      PeriodBlock(frames, period.position, true), hardwareRounding);
  for (int c = 0; c < channelCount; ++c) period.sumSquares[std::size_t(c)] = lanes[c].sumSquares;
}

void DitherProcessor::RenderBlankingRun(double** inputs, double** outputs, int channel, int firstFrame,
                                        int frames) noexcept
{
  const std::size_t c = std::size_t(channel);
  const double* in = inputs[channel] + firstFrame;
  double* out = outputs[channel] + firstFrame;
  ChannelDitherState& state = channelStates[c];

  int s = 0;
  while (s < frames)
  {
    if (blanked[c])
    {
      // Silence stays exact zeros; the first frame of sound dithers again from a clear state.
      while (s < frames && in[s] == 0.0) out[s++] = 0.0;
      if (s < frames)
      {
        blanked[c] = false;
        silentFrames[c] = 0;
      }
      continue;
    }

    // Dithered up to the frame that completes kBlankAfterFrames frames of silence.
    int end = s;
    int silent = silentFrames[c];
    while (end < frames)
    {
      silent = in[end] == 0.0 ? silent + 1 : 0;
      if (silent >= kBlankAfterFrames) break;
      ++end;
    }
    if (end > s)
    {
      const int position = period.position + s;
      KernelLane lane[1] = { PeriodLane(in + s, out + s, channel, position) };
      RunRequantiseKernel(lane, PeriodBlock(end - s, position, false), hardwareRounding);
      period.sumSquares[c] = lane[0].sumSquares;
    }
    silentFrames[c] = std::min(silent, kBlankAfterFrames);
    if (end < frames)
    {
      blanked[c] = true;
      state.historyPos = 0;
      state.previousUniform = 0.0;
      std::fill(state.errorHistory.begin(), state.errorHistory.end(), 0.0);
    }
    s = end;
  }
}

void DitherProcessor::EndPeriod() noexcept
{
  const int channelCount = period.channelCount;
  double maxLevel = 0.0;
  if (period.dithered)
  {
    for (int c = 0; c < channelCount; ++c)
    {
      ChannelDitherState& state = channelStates[std::size_t(c)];
      const double level = std::sqrt(period.sumSquares[std::size_t(c)] / kPeriodFrames);
      state.ditherGain = 1.0 - 0.6 * level;
      if (level > maxLevel) maxLevel = level;
    }
  }

  if (channelCount > 0 && period.analysed)
  {
    if (period.autoBlank)
    {
      const double meanFactor = 1.0 / channelCount;
      for (std::size_t s = 0; s < signalSum.size(); ++s)
      {
        signalSum[s] *= meanFactor;
        noiseSum[s] *= meanFactor;
      }
    }
    double* signal[1] = { signalSum.data() };
    double* noise[1] = { noiseSum.data() };
    signalSender.AddBlock(signal, kPeriodFrames, kTagSignalGraph, 1, 0);
    noiseSender.AddBlock(noise, kPeriodFrames, kTagNoiseGraph, 1, 0);
  }

  if (period.dithered)
  {
    adjustLevel = maxLevel;
    if (period.analysed) meter.AddPeriod(adjustLevel, kTagMeter);
  }
}

void DitherProcessor::RenderBlock(double** inputs, double** outputs, int frames, int connectedInputs) noexcept
{
  ScopedFlushDenormals flushDenormals;

  const int channelCount = std::min({ connectedInputs, kMaxChannels, int(channelStates.size()) });
  for (int done = 0; done < frames;)
  {
    if (period.position == 0) StartPeriod(done, channelCount);
    const int run = std::min(frames - done, kPeriodFrames - period.position);
    // A host may connect other channels within a period than at its start.
    DrawWords(channelCount);
    period.channelCount = std::max(period.channelCount, channelCount);
    RenderRun(inputs, outputs, done, run, channelCount);
    period.position += run;
    done += run;
    if (period.position == kPeriodFrames)
    {
      EndPeriod();
      period.position = 0;
    }
  }

  // The changes of this block are in force from here on.
  timedCount = 0;
  for (int s = 0; s < kSettingCount; ++s)
    inForce[std::size_t(s)].store(CurrentSetting(Setting(s)), std::memory_order_relaxed);
}

} // namespace kit
