/*
 * Reads a whole stream into memory in fixed-size chunks of interleaved doubles, refusing it once
 * it would pass a byte limit, and plays the held copy back as a new AudioSource. HoldAudio fills
 * the chunks one Read at a time and trims the last one to what it holds. HeldSource shares the
 * result through a shared_ptr, so every pass keeps its own position over the same read-only
 * samples.
 */
#include "tools/ombrix-host/held_audio.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kit::live
{

namespace
{

// "23 minutes", "40 seconds": how long limitBytes of samples last at the stream's rate.
std::string DurationText(std::int64_t limitBytes, int channels, double sampleRate)
{
  // Bytes become samples, then frames, then seconds: 1 GiB of stereo at 48000 Hz is 1073741824 / 8
  // / 2 / 48000, about 1398 seconds.
  const double seconds = double(limitBytes) / double(sizeof(double)) / double(channels) / sampleRate;
  // At two minutes or more the text is in whole minutes, truncated: 1398 seconds gives "23
  // minutes".
  if (seconds >= 120.0) return std::to_string(std::int64_t(seconds / 60.0)) + " minutes";
  return std::to_string(std::int64_t(seconds)) + " seconds";
}

class HeldSource final : public render::AudioSource
{
public:
  explicit HeldSource(std::shared_ptr<const HeldAudio> held)
      : AudioSource(held->channels, held->sampleRate, held->frames)
      , audio(std::move(held))
  {
  }

  std::int64_t Read(double* interleaved, std::int64_t count) override
  {
    const auto width = std::size_t(audio->channels);
    std::int64_t done = 0;
    // Stops at the held end, so a read past it returns fewer than count frames, and 0 once every
    // frame was played.
    while (done < count && position < audio->frames)
    {
      const std::int64_t chunk = position / kHeldChunkFrames;
      const std::int64_t offset = position % kHeldChunkFrames;
      // A run never crosses a chunk boundary: at position 65530 with count 512, the run is 6
      // frames, and the next turn starts chunk 1 at offset 0.
      const std::int64_t run = std::min({ count - done, kHeldChunkFrames - offset, audio->frames - position });
      std::memcpy(interleaved + std::size_t(done) * width,
                  audio->chunks[std::size_t(chunk)].data() + std::size_t(offset) * width,
                  std::size_t(run) * width * sizeof(double));
      done += run;
      position += run;
    }
    return done;
  }

private:
  std::shared_ptr<const HeldAudio> audio;
  // In frames and per source, so every PlayHeld starts from the first frame.
  std::int64_t position = 0;
};

} // namespace

std::shared_ptr<const HeldAudio> HoldAudio(render::AudioSource& source, const std::string& what,
                                           std::int64_t limitBytes, std::string& error)
{
  auto held = std::make_shared<HeldAudio>();
  held->channels = source.Channels();
  held->sampleRate = source.SampleRate();
  if (held->channels < 1)
  {
    error = what + " holds no channels";
    return nullptr;
  }
  const auto channels = std::size_t(held->channels);
  // Whole frames only: 1 GiB of stereo gives 2^30 / 16 = 67108864 frames.
  const std::int64_t limitFrames = limitBytes / std::int64_t(sizeof(double) * channels);
  for (;;)
  {
    // At exactly the limit one more frame is probed: 0 means the stream fits, a frame means it is
    // too long, and below 0 is a read error.
    if (held->frames == limitFrames)
    {
      // Past the limit only if the stream goes on.
      std::vector<double> frame(channels);
      const std::int64_t more = source.Read(frame.data(), 1);
      if (more == 0) break;
      error = more < 0 ? "cannot read " + what + " after frame " + std::to_string(held->frames)
                       : what + " is longer than the " + DurationText(limitBytes, held->channels, held->sampleRate) +
                             " ombrix-host can hold to play it over and over; give it as a file";
      return nullptr;
    }
    const std::int64_t offset = held->frames % kHeldChunkFrames;
    // A new chunk is made, full size and zeroed, only when the previous one is full.
    if (offset == 0) held->chunks.emplace_back(std::size_t(kHeldChunkFrames) * channels);
    // A read never asks past the chunk's end or past the limit.
    const std::int64_t wanted = std::min(kHeldChunkFrames - offset, limitFrames - held->frames);
    const std::int64_t count = source.Read(held->chunks.back().data() + std::size_t(offset) * channels, wanted);
    if (count < 0)
    {
      error = "cannot read " + what + " after frame " + std::to_string(held->frames);
      return nullptr;
    }
    // A read of 0 ends the stream; a short read only loops for more.
    if (count == 0) break;
    held->frames += count;
  }
  // A chunk begun just as the stream ended holds nothing; the last one gives back what it did
  // not fill.
  held->chunks.resize(std::size_t((held->frames + kHeldChunkFrames - 1) / kHeldChunkFrames));
  // With 70000 frames two chunks remain and the last is cut to 4464 frames; a frame count that is
  // a multiple of 65536 leaves the last chunk whole.
  if (const std::int64_t lastFrames = held->frames % kHeldChunkFrames; lastFrames != 0)
  {
    held->chunks.back().resize(std::size_t(lastFrames) * channels);
    held->chunks.back().shrink_to_fit();
  }
  return held;
}

std::unique_ptr<render::AudioSource> PlayHeld(std::shared_ptr<const HeldAudio> audio)
{
  return std::make_unique<HeldSource>(std::move(audio));
}

} // namespace kit::live
