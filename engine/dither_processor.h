#pragma once
// The dither engine owned by the plug-in: clips each sample, feeds the requantisation
// error back through the noise-shaping filter, adds level-adaptive triangular dither,
// rounds to the target grid, and feeds the spectrum and meter senders while they are wanted.
// Its once-a-block work runs on periods of 512 frames counted from the last reset, however the
// host cuts its blocks, so the output does not depend on the block size: each period takes the
// settings in force at its first frame, draws its dither, and at its end sets the next dither
// level, sends the graphs and the meter's level.
// RenderBlock runs on the audio thread; activation, with the shaping designs of every curve and
// power, on the main thread; resets between blocks on either.

#include "engine/analysis_senders.h"
#include "engine/dither_draw.h"
#include "engine/mersenne_twister.h"
#include "engine/requantise_kernel.h"
#include "engine/running_meter.h"
#include "engine/shaping_designs.h"
#include "framework/param.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace kit
{

class DitherProcessor
{
public:
  static constexpr int kTagSignalGraph = 1;
  static constexpr int kTagNoiseGraph = 2;
  static constexpr int kTagMeter = 3;
  static constexpr int kMaxChannels = 2;
  static constexpr int kPeriodFrames = 512;
  // With "Auto Blank" on, a channel whose input has been exactly 0.0 for so many frames comes
  // out as exact zeros, its feedback state cleared, until its next frame of sound.
  static constexpr int kBlankAfterFrames = kPeriodFrames;
  using BufferSender = IBufferSender<1, 64, 4096>;

  // The settings a period takes at its first frame.
  enum class Setting : uint8_t
  {
    kPower,
    kTargetBits,
    kCurve,
    kDither,
    kAutoBlank,
  };
  static constexpr int kSettingCount = 5;

  // Main thread

  // power, targetBits and curve are the "Psychoacoustic Power", "Target Bits" and "Shaping
  // Curve" parameters each block reads. The random engine is seeded once, from the platform's
  // non-deterministic source; never again, not even by a reset.
  DitherProcessor(const IParam& power, const IParam& targetBits, const IParam& curve);
  // The same with a fixed seed, so that tests reproduce the output bit for bit.
  DitherProcessor(const IParam& power, const IParam& targetBits, const IParam& curve, uint32_t seed);

  // While no block runs: restarts the random engine from seed, as if constructed with it.
  void Reseed(uint32_t seed) noexcept { randomEngine.Seed(seed); }

  // While no block runs, when the host activates the plug-in. Sizes every buffer for
  // a period (allocating only the first time), designs the shaping filters of every curve and
  // power for sampleRate, and resets. Blocks of any size are processed, whatever the host's
  // largest block, maxBlockSize, is.
  void Activate(double sampleRate, int maxBlockSize);

  // Drains the three senders' rings to delegate.SendPacketToControl.
  template <class Delegate>
  void TransmitPackets(Delegate& delegate)
  {
    signalSender.TransmitPackets(delegate);
    noiseSender.TransmitPackets(delegate);
    meter.TransmitPackets(delegate);
  }

  // Any thread

  // The "Dither" and "Auto Blank" switches, which the next period takes.
  void SetDitherOn(bool on) noexcept { ditherOn.store(on, std::memory_order_relaxed); }
  void SetAutoBlank(bool on) noexcept { autoBlankOn.store(on, std::memory_order_relaxed); }
  // A setting changed to value. frame > 0: on the audio thread before the next RenderBlock, at
  // that frame of its block, so the periods starting before it keep the value in force until
  // then; otherwise in force for the next period. The switches and parameters themselves are
  // set as well, as before.
  void NoteChange(Setting setting, double value, int frame) noexcept;
  // Whether anything shows the spectra and the meter: without it the blocks feed no sender,
  // and their graph sums are not made. Read by every block at its start.
  void SetAnalysisWanted(bool wanted) noexcept { analysisWanted.store(wanted, std::memory_order_relaxed); }
  // Between blocks (a host resets on the audio thread): clears the channel states of an
  // activation and starts the periods and the meter's window again. Designs nothing; never
  // allocates, locks or waits.
  void ResetProcessing() noexcept;

  // Audio thread

  // connectedInputs is the number of connected input channels; at most two are processed. Each
  // period takes the shaping filter of the "Shaping Curve" and "Psychoacoustic Power", the grid
  // of the "Target Bits" and the switches in force at its first frame. Never allocates, locks or
  // waits.
  void RenderBlock(double** inputs, double** outputs, int frames, int connectedInputs) noexcept;

  // Observers for the plug-in and tests; call them from the thread that owns the state.
  // The quantisation scale (grid steps per unit) and the shaping filter the next period takes,
  // but for changes noted at frames.
  [[nodiscard]] double QuantScale() const noexcept;
  [[nodiscard]] const ShapingFilter& ActiveShapingFilter() const noexcept;
  [[nodiscard]] double AdjustLevel() const noexcept { return adjustLevel; }
  [[nodiscard]] const RunningMeter& Meter() const noexcept { return meter; }
  [[nodiscard]] const ChannelDitherState& ChannelState(int channel) const
  {
    return channelStates.at(std::size_t(channel));
  }

private:
  struct TimedChange
  {
    int frame;
    Setting setting;
    double before; // the value in force until frame
  };
  static constexpr int kMaxTimedChanges = 256;

  // Audio thread
  [[nodiscard]] double CurrentSetting(Setting setting) const noexcept;
  // The value of setting in force at frame of the block being rendered.
  [[nodiscard]] double SettingAt(Setting setting, int frame) const noexcept;
  void StartPeriod(int blockFrame, int channelCount) noexcept;
  // Draws the period's words for channels that have none yet.
  void DrawWords(int channelCount) noexcept;
  // The kernel's view of channel's frames from position in the period, and of frames frames of
  // the period from position; sumsAreMeans when the run takes every channel at once.
  [[nodiscard]] KernelLane PeriodLane(const double* input, double* output, int channel, int position) noexcept;
  [[nodiscard]] KernelBlock PeriodBlock(int frames, int position, bool sumsAreMeans) noexcept;
  void RenderRun(double** inputs, double** outputs, int firstFrame, int frames, int channelCount) noexcept;
  // One channel's run while blanking may start or stop inside it.
  void RenderBlankingRun(double** inputs, double** outputs, int channel, int firstFrame, int frames) noexcept;
  void EndPeriod() noexcept;

  const IParam& powerParam;
  const IParam& targetBitsParam;
  const IParam& curveParam;

  std::atomic<bool> ditherOn { false };
  std::atomic<bool> autoBlankOn { false };
  std::atomic<bool> analysisWanted { true };
  MersenneTwister randomEngine;

  // Each setting's value before the changes noted at frames of the coming block.
  std::array<std::atomic<double>, kSettingCount> inForce {};
  std::array<TimedChange, kMaxTimedChanges> timedChanges {};
  int timedCount = 0;

  // The period under way: its settings, taken at its first frame, and how far it has come.
  struct Period
  {
    const ShapingFilter* filter = nullptr;
    double scale = 1.0;
    bool dithered = false;
    bool autoBlank = false;
    bool analysed = false;
    int channelCount = 0; // the most channels any of its blocks had
    int position = 0; // frames done; 0 before the period starts
    std::array<const uint32_t*, kMaxChannels> words {}; // each channel's dither words
    std::array<double, kMaxChannels> sumSquares {};
  };
  Period period;
  // Frames of exact 0.0 input each channel has had in a row, up to kBlankAfterFrames.
  std::array<int, kMaxChannels> silentFrames {};
  // Whether each channel is blanked: its feedback state cleared, its silence output as zeros.
  std::array<bool, kMaxChannels> blanked {};

  std::vector<ChannelDitherState> channelStates;
  // Written at activation, while no block runs; read by every block.
  ShapingDesigns shapingDesigns;

  std::vector<double> signalSum; // one period's
  std::vector<double> noiseSum;
  DitherDraw ditherDraw; // one period's dither words
  bool hardwareRounding;
  double adjustLevel = 0.0;

  BufferSender signalSender { -90.0, 4096 };
  BufferSender noiseSender { -90.0, 4096 };
  RunningMeter meter;
};

} // namespace kit
