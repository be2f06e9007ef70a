// A WAV or RF64 file arriving on a pipe, read to the end of the stream. A program that writes
// WAV to a pipe cannot know the length when it writes the header and puts a placeholder there
// (0, 0x7ffff000 or 0xffffffff, in the data chunk's size, the RIFF size or RF64's ds64);
// libsndfile believes it and stops there, or reads nothing. Here the header is taken chunk by
// chunk, libsndfile reads the format and the tags from it, and the sound data follows as raw
// frames of that format: to the stream's end after a placeholder, else to the length stated.
// One stream at a time per object; any thread.
#pragma once

#include "tools/render/audio_tags.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit::render
{

// The sound data's length as the header states it.
struct StatedLength
{
  std::uint64_t bytes = 0;
  bool placeholder = false; // a value a writer puts when it cannot know the length
};

// The bytes of a stream after its header, as libsndfile's virtual input reads them: in order,
// never seeking, up to an optional limit.
class StreamBytes
{
public:
  // limit: the bytes to hand out at most, negative for all the stream holds.
  StreamBytes(int descriptor, bool owned, std::int64_t limit);
  ~StreamBytes();
  StreamBytes(const StreamBytes&) = delete;
  StreamBytes& operator=(const StreamBytes&) = delete;

  // Fills into with up to count bytes; fewer only at the end of the stream or the limit, or
  // after a read error, which Failed tells.
  [[nodiscard]] std::int64_t Read(void* into, std::int64_t count);
  [[nodiscard]] std::int64_t Position() const noexcept { return position; }
  [[nodiscard]] bool Failed() const noexcept { return failed; }
  [[nodiscard]] static SF_VIRTUAL_IO Callbacks();

private:
  int descriptor;
  bool owned;
  std::int64_t limit;
  std::int64_t position = 0;
  bool failed = false;
  std::vector<unsigned char> buffer; // read ahead from the descriptor
  std::size_t bufferAt = 0;
  std::size_t bufferEnd = 0;
};

// An opened stream: raw frames of the header's encoding, and what the header said.
struct WavStream
{
  std::unique_ptr<StreamBytes> bytes; // what samples reads from: closed after it
  SNDFILE* samples = nullptr;         // SF_FORMAT_RAW of the stream's encoding, normalised
  SF_INFO info {};
  AudioTags tags;
  StatedLength length;
  int frameBytes = 0;
};

// Whether descriptor is a pipe whose stream begins as a RIFF or RF64 WAVE file. Nothing is
// taken from the pipe: whatever it holds, another reader may still read all of it.
[[nodiscard]] bool PipeHoldsWav(int descriptor);

// Reads the header from descriptor (a pipe that PipeHoldsWav) and opens its sound data into
// stream. False with a one-line reason, naming name, when the header is cut short, cannot be
// read, or holds an encoding other than PCM, float, A-law or µ-law.
[[nodiscard]] bool OpenWavStream(int descriptor, bool owned, const std::string& name, WavStream& stream,
                                 std::string& error);

} // namespace kit::render
