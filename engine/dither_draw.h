#pragma once
// One period's random engine words for the requantisation kernel, each channel's in its own
// lane, from which the kernel makes the triangular dither. Owned by the dither processor;
// sized on the main thread, drawn on the audio thread without allocating.

#include "engine/mersenne_twister.h"

#include <cstdint>
#include <vector>

namespace kit
{

class DitherDraw
{
public:
  static constexpr int kMaxLanes = 2;

  // Main thread, while nothing is drawn: room for up to frames frames a lane (at least one).
  // Allocates only when that grows.
  void Resize(int frames);
  [[nodiscard]] int Capacity() const noexcept { return capacity; }

  // Audio thread: the engine's next words, untempered, for frames frames (at most Capacity())
  // of lane lane alone, for the kernel to make the dither from (DitherSource::kWords). A lane
  // drawn after another continues the engine's sequence, as a draw per channel does.
  [[nodiscard]] const uint32_t* DrawLane(MersenneTwister& engine, int lane, int frames, bool shaped) noexcept;

private:
  int capacity = 0;
  std::vector<uint32_t> words; // capacity frames of words per lane
};

} // namespace kit
