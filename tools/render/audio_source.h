// Where ombrix-render's audio comes from: a file libsndfile reads, or the built-in demo
// programme. Read a block at a time, so that files of any length fit in memory.
#pragma once

#include "tools/render/audio_tags.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kit::render
{

class AudioSource
{
public:
  AudioSource(int channelCount, double rate, std::int64_t frameCount)
      : channels(channelCount)
      , sampleRate(rate)
      , frames(frameCount)
  {
  }
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;
  virtual ~AudioSource() = default;

  // Fills up to count frames, interleaved, into a buffer that holds count frames (all of it may
  // be written); the frames read, 0 at the end, -1 on a read error.
  [[nodiscard]] virtual std::int64_t Read(double* interleaved, std::int64_t count) = 0;
  // The same into one array per channel, each with room for count frames; interleaved, with
  // room for count frames, may be used on the way.
  [[nodiscard]] virtual std::int64_t ReadChannels(double* const* channelFrames, double* interleaved,
                                                  std::int64_t count);

  // What the file says besides its samples; nothing for the demo.
  [[nodiscard]] virtual const AudioTags& Tags() const { return noTags; }
  // After the last Read: how the input fell short of what it promised, as "96000 frames
  // promised, 47993 read"; empty when it did not or promised nothing.
  [[nodiscard]] virtual std::string Shortfall() const { return {}; }
  // After the last Read of a stream whose header gave a placeholder for its length, read to its
  // end: the length stated and the frames that came when they differ, as "536869888 frames
  // (0x7ffff000 bytes, a placeholder), but 600000000 frames came"; empty otherwise.
  [[nodiscard]] virtual std::string LengthDisagreement() const { return {}; }

  [[nodiscard]] int Channels() const noexcept { return channels; }
  [[nodiscard]] double SampleRate() const noexcept { return sampleRate; }
  // The frames the input holds; negative when that is known only at its end.
  [[nodiscard]] std::int64_t Frames() const noexcept { return frames; }

private:
  int channels;
  double sampleRate;
  std::int64_t frames;
  AudioTags noTags;
};

// A mono or stereo file in any format libsndfile reads, as full-scale doubles, with its tags.
// "-" reads standard input; a WAV stream on a pipe is read to its end whatever length its
// header states (wav_stream.h). Null with a one-line reason when it cannot be read or has more
// than two channels.
[[nodiscard]] std::unique_ptr<AudioSource> OpenAudioFile(const std::string& path, std::string& error);

// About ten seconds of stereo at 48 kHz: a slowly decaying chord, a quiet passage around
// -60 dBFS, then digital silence, so that the adaptive dither and the shaping can be heard
// and measured. The same samples on every machine.
[[nodiscard]] std::unique_ptr<AudioSource> DemoProgramme();

} // namespace kit::render
