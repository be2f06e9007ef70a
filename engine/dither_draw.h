#pragma once
// One run's triangular dither for the requantisation kernel: how the "Dither" switch was read
// for each lane's frames, the random engine's words for the dithered frames, and where each
// lane's dither then comes from. Owned by the dither processor; sized on the main thread,
// drawn on the audio thread without allocating.

#include "engine/mersenne_twister.h"
#include "engine/requantise_kernel.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kit
{

class DitherDraw
{
public:
  static constexpr int kMaxLanes = 2;

  // Main thread, while no run is drawn: room for runs of up to frames frames (at least one).
  // Allocates only when that grows.
  void Resize(int frames);
  [[nodiscard]] int Capacity() const noexcept { return capacity; }

  // Audio thread

  // Lane lane's switch reads, one byte a frame (1: dithered), for the caller to fill.
  [[nodiscard]] uint8_t* Reads(int lane) noexcept { return reads.data() + std::size_t(lane) * std::size_t(capacity); }

  // For frames frames (at most Capacity()) of the lanes, of which dithered[i] were read as on
  // for lane i: draws the dithered frames' words from engine, lane after lane, as a draw per
  // channel would, and points the lanes at their dither. While the switch held for the whole
  // run the kernel makes the dither from the words; where it changed, each frame's value is
  // made here, 0.0 for a frame read as off. Advances each lane's previousUniform as the
  // kernel will not.
  [[nodiscard]] DitherSource Draw(MersenneTwister& engine, std::span<KernelLane> lanes, const int* dithered, int frames,
                                  bool shaped) noexcept;

  // The engine's next words, untempered, for frames frames (at most Capacity()) of lane lane
  // alone, for the kernel to make the dither from (DitherSource::kWords). A lane drawn after
  // another continues the engine's sequence, as a draw per channel does.
  [[nodiscard]] const uint32_t* DrawLane(MersenneTwister& engine, int lane, int frames, bool shaped) noexcept;

private:
  int capacity = 0;
  std::vector<uint8_t> reads;  // capacity per lane
  std::vector<uint32_t> words; // the words of every lane's frames
  std::vector<double> values;  // capacity per lane
};

} // namespace kit
