// A stream held whole for playing over and over: every frame comes back, in order, across the
// chunks it is kept in and in reads of any size, from every pass alike; a stream just at the
// limit is held, one frame more is refused with a line that names the limit as a duration, and
// a read error names the frame it came after.
#include "tools/ombrix-host/held_audio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit::live
{
namespace
{

// Sample c of frame f: distinct everywhere.
double SampleAt(std::int64_t f, int c)
{
  return double(f) * 1e-6 + c * 0.5;
}

// A stream of frames frames, then -1 instead of its end when it fails.
class Stream final : public render::AudioSource
{
public:
  Stream(int channelCount, std::int64_t frameCount, bool fails = false, double rate = 48000.0)
      : AudioSource(channelCount, rate, frameCount)
      , length(frameCount)
      , failing(fails)
  {
  }
  std::int64_t Read(double* interleaved, std::int64_t count) override
  {
    // A pipe gives what it has: never more than 1000 frames at a time.
    const std::int64_t done = std::min({ count, length - position, std::int64_t(1000) });
    if (done == 0 && failing) return -1;
    for (std::int64_t f = 0; f < done; ++f)
      for (int c = 0; c < Channels(); ++c) interleaved[f * Channels() + c] = SampleAt(position + f, c);
    position += done;
    return done;
  }

private:
  std::int64_t length;
  bool failing;
  std::int64_t position = 0;
};

constexpr std::int64_t kBytesPerStereoSecond = 48000 * 2 * 8;

TEST(HeldAudio, EveryPassPlaysEveryFrameInOrder)
{
  struct Case
  {
    int channels;
    std::int64_t frames;
  };
  // Within one chunk, at a chunk's end exactly, across several.
  const Case cases[] { { 1, 5000 }, { 2, kHeldChunkFrames }, { 2, 2 * kHeldChunkFrames + 777 }, { 1, 0 } };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.frames) + " frames");
    Stream stream(c.channels, c.frames);
    std::string error;
    const std::shared_ptr<const HeldAudio> held = HoldAudio(stream, "standard input", kHeldBytesLimit, error);
    ASSERT_NE(held, nullptr) << error;
    EXPECT_EQ(held->frames, c.frames);
    for (const std::int64_t readFrames : { std::int64_t(512), std::int64_t(100003) })
    {
      SCOPED_TRACE(readFrames);
      const std::unique_ptr<render::AudioSource> pass = PlayHeld(held);
      EXPECT_EQ(pass->Channels(), c.channels);
      EXPECT_EQ(pass->SampleRate(), 48000.0);
      EXPECT_EQ(pass->Frames(), c.frames);
      std::vector<double> buffer(std::size_t(readFrames * c.channels));
      std::int64_t at = 0;
      std::size_t wrong = 0;
      for (std::int64_t count = 0; (count = pass->Read(buffer.data(), readFrames)) > 0; at += count)
        for (std::int64_t f = 0; f < count; ++f)
          for (int ch = 0; ch < c.channels; ++ch)
            if (buffer[std::size_t(f * c.channels + ch)] != SampleAt(at + f, ch)) ++wrong;
      EXPECT_EQ(at, c.frames);
      EXPECT_EQ(wrong, 0u);
    }
  }
}

TEST(HeldAudio, AStreamPastTheLimitIsRefusedWithTheLimitAsADuration)
{
  struct Case
  {
    int channels;
    double rate;
    std::int64_t frames;
    std::int64_t limitBytes;
    bool held;
    std::string error;
  };
  const std::string tooLong3 =
      "standard input is longer than the 3 seconds ombrix-host can hold to play it over and over; give it as a file";
  const Case cases[] {
    { 2, 48000.0, 3 * 48000, 3 * kBytesPerStereoSecond, true, "" },
    { 2, 48000.0, 3 * 48000 + 1, 3 * kBytesPerStereoSecond, false, tooLong3 },
    { 2, 48000.0, 4 * 48000, 3 * kBytesPerStereoSecond, false, tooLong3 },
    // 150 s of mono at 1 kHz.
    { 1, 1000.0, 150 * 1000 + 1, 150 * 1000 * 8, false,
      "standard input is longer than the 2 minutes ombrix-host can hold to play it over and over; give it as a file" },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.frames);
    Stream stream(c.channels, c.frames, false, c.rate);
    std::string error;
    const auto held = HoldAudio(stream, "standard input", c.limitBytes, error);
    EXPECT_EQ(held != nullptr, c.held);
    EXPECT_EQ(error, c.error);
    if (held)
    {
      EXPECT_EQ(held->frames, c.frames);
    }
  }
}

TEST(HeldAudio, AReadErrorNamesTheFrameItCameAfter)
{
  Stream stream(2, 70000, true);
  std::string error;
  EXPECT_EQ(HoldAudio(stream, "standard input", kHeldBytesLimit, error), nullptr);
  EXPECT_EQ(error, "cannot read standard input after frame 70000");
}

} // namespace
} // namespace kit::live
