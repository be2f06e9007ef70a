// Standard input kept whole in memory, so that ombrix-host can play it over and over: a pipe
// can be read only once. The stream is read to its end before playing starts, up to a limit
// said in one line when a stream passes it. Main thread; a held copy is shared, read-only, by
// every pass that plays it.
#pragma once

#include "tools/render/audio_source.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit::live
{

// The most ombrix-host holds: 1 GiB of 64-bit samples, about 23 minutes of stereo at 48 kHz.
inline constexpr std::int64_t kHeldBytesLimit = std::int64_t { 1 } << 30;

inline constexpr std::int64_t kHeldChunkFrames = 65536;

// Samples read from a stream, in chunks that never move once filled.
struct HeldAudio
{
  int channels = 0;
  double sampleRate = 0.0;
  std::int64_t frames = 0;
  std::vector<std::vector<double>> chunks; // interleaved, kHeldChunkFrames frames each but the last
};

// Reads source to its end. Null with a one-line reason naming what (as "standard input") when
// it cannot be read or holds more than limitBytes of samples.
[[nodiscard]] std::shared_ptr<const HeldAudio> HoldAudio(render::AudioSource& source, const std::string& what,
                                                         std::int64_t limitBytes, std::string& error);
// A source that reads the held samples from their start.
[[nodiscard]] std::unique_ptr<render::AudioSource> PlayHeld(std::shared_ptr<const HeldAudio> audio);

} // namespace kit::live
