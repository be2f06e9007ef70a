#pragma once
// The dither engine owned by the plug-in: clips each sample, feeds the requantisation
// error back through the noise-shaping filter, adds level-adaptive triangular dither,
// rounds to the target grid, and feeds the spectrum and meter senders while they are wanted.
// RenderBlock runs on the audio thread; activation, with the shaping designs of every curve and
// power, on the main thread; resets between blocks on either.

#include "engine/analysis_senders.h"
#include "engine/dither_draw.h"
#include "engine/mersenne_twister.h"
#include "engine/requantise_kernel.h"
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
  using BufferSender = IBufferSender<1, 64, 4096>;
  using PeakSender = IPeakSender<1, 64>;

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
  // maxBlockSize frames (allocating only when that grows), designs the shaping filters of every
  // curve and power for sampleRate, and resets.
  void Activate(double sampleRate, int maxBlockSize);

  // Drains the three senders' rings to delegate.SendPacketToControl.
  template <class Delegate>
  void TransmitPackets(Delegate& delegate)
  {
    signalSender.TransmitPackets(delegate);
    noiseSender.TransmitPackets(delegate);
    peakSender.TransmitPackets(delegate);
  }

  // Any thread

  // The "Dither" switch, read afresh by every frame.
  void SetDitherOn(bool on) noexcept { ditherOn.exchange(on ? 1 : 0, std::memory_order_acq_rel); }
  // Whether anything shows the spectra and the meter: without it the blocks feed no sender,
  // and their graph sums are not made. Read by every block at its start.
  void SetAnalysisWanted(bool wanted) noexcept { analysisWanted.store(wanted, std::memory_order_relaxed); }
  // Between blocks (a host resets on the audio thread): clears the channel states of an
  // activation. Designs nothing; never allocates, locks or waits.
  void ResetProcessing() noexcept;

  // Audio thread

  // connectedInputs is the number of connected input channels; at most two are processed. The
  // block takes the shaping filter of the "Shaping Curve" and "Psychoacoustic Power" and the
  // grid of the "Target Bits" the parameters hold when it starts. Never allocates, locks or waits.
  void RenderBlock(double** inputs, double** outputs, int frames, int connectedInputs) noexcept;

  // Observers for the plug-in and tests; call them from the thread that owns the state.
  // The quantisation scale (grid steps per unit) and the shaping filter the next block takes.
  [[nodiscard]] double QuantScale() const noexcept;
  [[nodiscard]] const ShapingFilter& ActiveShapingFilter() const noexcept;
  [[nodiscard]] double AdjustLevel() const noexcept { return adjustLevel; }
  [[nodiscard]] const ChannelDitherState& ChannelState(int channel) const
  {
    return channelStates.at(std::size_t(channel));
  }

private:
  // Audio thread
  // Reads the "Dither" switch once for each of frames frames into reads; the number of frames
  // read as on.
  int ReadDitherSwitch(uint8_t* reads, int frames) noexcept;

  const IParam& powerParam;
  const IParam& targetBitsParam;
  const IParam& curveParam;

  std::atomic<uint8_t> ditherOn { 0 }; // 1 or 0, the byte a frame's switch read stores as it is
  std::atomic<bool> analysisWanted { true };
  MersenneTwister randomEngine;

  std::vector<ChannelDitherState> channelStates;
  // Written at activation, while no block runs; read by every block.
  ShapingDesigns shapingDesigns;

  std::vector<double> signalSum;
  std::vector<double> noiseSum;
  DitherDraw ditherDraw; // one block's switch reads and dither, or a run's of a longer block
  bool hardwareRounding;
  double adjustLevel = 0.0;
  double* peakInput[1] = { nullptr };

  BufferSender signalSender { -90.0, 4096 };
  BufferSender noiseSender { -90.0, 4096 };
  PeakSender peakSender;
};

} // namespace kit
