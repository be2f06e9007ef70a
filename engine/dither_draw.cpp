/*
 * Holds each channel's engine words in one flat buffer with the lanes laid end to end. Resize
 * sizes it on the main thread, and DrawLane fills one lane at a time.
 */
#include "engine/dither_draw.h"

#include "engine/triangular_dither.h"

#include <algorithm>

namespace kit
{

void DitherDraw::Resize(int frames)
{
  // A request of zero or fewer frames still reserves one frame per lane.
  capacity = std::max(frames, 1);
  const std::size_t lanes = kMaxLanes;
  words.resize(std::size_t(capacity) * std::size_t(WordsPerFrame(false)) * lanes);
}

const uint32_t* DitherDraw::DrawLane(MersenneTwister& engine, int lane, int frames, bool shaped) noexcept
{
  // Lanes are spaced by capacity frames at the unshaped word count. With capacity 512, lane 1
  // starts 512 × WordsPerFrame(false) words in.
  uint32_t* laneWords = words.data() + std::size_t(lane) * std::size_t(capacity) * std::size_t(WordsPerFrame(false));
  engine.GenerateUntempered(laneWords, std::size_t(frames) * std::size_t(WordsPerFrame(shaped)));
  return laneWords;
}

} // namespace kit
