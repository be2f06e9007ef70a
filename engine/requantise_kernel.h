#pragma once
// The per-sample recursion of the dither processor: clip, error feedback, quantise, store
// the error, graph sums and level, for one channel or two side by side (their feedback
// chains are independent, so running them together hides each one's latency). Audio thread.

#include "engine/triangular_dither.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kit
{

// The most taps any design has (ITU-R 468's): every channel's ring of errors holds this many.
inline constexpr int kMaxFeedbackTaps = 16;

struct ChannelDitherState
{
  int32_t historyPos = 0;       // ring index of the newest quantisation error
  double previousUniform = 0.0; // last uniform drawn by the high-pass dither generator
  double ditherGain = 1.0;      // 1 - 0.6 x the previous dithered block's RMS
  std::vector<double> errorHistory;
};

// Where a run's dither comes from; the same for every lane of the run.
enum class DitherSource
{
  kNone,  // the switch is off: nothing is added
  kWords, // KernelLane::words holds the engine's words of every frame in draw order, not yet
          // tempered, from which the kernel makes the triangular dither with the channel's gain
};

struct KernelLane
{
  const double* input;
  double* output;
  const uint32_t* words;     // DitherSource::kWords: WordsPerFrame(shaped) a frame
  ChannelDitherState* state; // kWords also advances its previousUniform
  double sumSquares;         // accumulated over the lane's frames
};

struct KernelBlock
{
  int frames;
  const double* coefficients;
  int taps;          // 0 … 12 or 16; 0: no error feedback, and plain rather than high-pass dither
  double scale;      // grid steps per unit, a power of two
  double* signalSum; // += clipped input, for frame indices below sumFrames
  double* noiseSum;  // += output - clipped input
  int sumFrames;
  int firstFrame; // frame index of this run within the host block, for the sums
  // The run takes every channel of the block: it writes each frame's sums as the mean over
  // its lanes, (0.0 + lane 0 + lane 1) / lanes, instead of adding to what they hold.
  bool sumsAreMeans;
  DitherSource source;
};

// True when this processor rounds doubles in one instruction (SSE4.1 on x86-64); the
// results are the same either way, only faster.
[[nodiscard]] bool HasHardwareRounding() noexcept;

// Runs lanes (one or two) over block.frames frames.
void RunRequantiseKernel(std::span<KernelLane> lanes, const KernelBlock& block, bool hardwareRounding) noexcept;

} // namespace kit
