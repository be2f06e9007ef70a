#include "engine/dither_draw.h"

#include "engine/triangular_dither.h"

#include <algorithm>

namespace kit
{

void DitherDraw::Resize(int frames)
{
  capacity = std::max(frames, 1);
  const std::size_t lanes = kMaxLanes;
  reads.resize(std::size_t(capacity) * lanes);
  values.resize(std::size_t(capacity) * lanes);
  words.resize(std::size_t(capacity) * std::size_t(WordsPerFrame(false)) * lanes);
}

const uint32_t* DitherDraw::DrawLane(MersenneTwister& engine, int lane, int frames, bool shaped) noexcept
{
  uint32_t* laneWords = words.data() + std::size_t(lane) * std::size_t(capacity) * std::size_t(WordsPerFrame(false));
  engine.GenerateUntempered(laneWords, std::size_t(frames) * std::size_t(WordsPerFrame(shaped)));
  return laneWords;
}

DitherSource DitherDraw::Draw(MersenneTwister& engine, std::span<KernelLane> lanes, const int* dithered, int frames,
                              bool shaped) noexcept
{
  const std::size_t wordsPerFrame = std::size_t(WordsPerFrame(shaped));
  std::size_t drawn = 0;
  bool everyFrame = true;
  for (std::size_t i = 0; i < lanes.size(); ++i)
  {
    drawn += std::size_t(dithered[i]);
    everyFrame = everyFrame && dithered[i] == frames;
  }
  if (drawn == 0) return DitherSource::kNone;

  // One run of words for all lanes is the sequence a draw per channel would give. The kernel
  // tempers them itself while the switch holds.
  if (everyFrame)
    engine.GenerateUntempered(words.data(), drawn * wordsPerFrame);
  else
    engine.Generate(words.data(), drawn * wordsPerFrame);
  const uint32_t* next = words.data();
  for (std::size_t i = 0; i < lanes.size(); ++i)
  {
    lanes[i].words = next;
    next += std::size_t(dithered[i]) * wordsPerFrame;
  }
  if (everyFrame) return DitherSource::kWords;

  // The switch changed within the run: only the frames read as on take the next words.
  for (std::size_t i = 0; i < lanes.size(); ++i)
  {
    const uint8_t* on = Reads(int(i));
    double* dither = values.data() + i * std::size_t(capacity);
    lanes[i].dither = dither;
    next = lanes[i].words;
    ChannelDitherState& state = *lanes[i].state;
    const double gain = state.ditherGain;
    double previous = state.previousUniform;
    for (int f = 0; f < frames; ++f)
    {
      if (on[f] == 0)
      {
        dither[f] = 0.0;
        continue;
      }
      double d;
      if (shaped)
      {
        // First difference of uniforms: triangular dither with a high-pass spectrum.
        const double u = UniformFromWords(next);
        d = previous - u;
        previous = u;
      }
      else
      {
        const double u1 = UniformFromWords(next);
        const double u2 = UniformFromWords(next + 2);
        d = u1 + u2 - 1.0;
      }
      next += wordsPerFrame;
      dither[f] = d * gain;
    }
    state.previousUniform = previous;
  }
  return DitherSource::kValues;
}

} // namespace kit
