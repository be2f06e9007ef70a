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
#include <thread>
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

// The rest of a stream whose header was taken, handed on behind that header through a pipe of
// its own by a thread of its own, for libsndfile to read as it would have read the stream: for
// encodings whose frames are not a fixed number of bytes (ADPCM, GSM).
class StreamRelay
{
public:
  // Null with a reason when no pipe or thread can be made. readEnd: the pipe to read.
  [[nodiscard]] static std::unique_ptr<StreamRelay> Start(int descriptor, bool owned, std::vector<unsigned char> head,
                                                          int& readEnd, std::string& error);
  // Stops handing on and waits for the thread; the read end should be closed first.
  ~StreamRelay();
  StreamRelay(const StreamRelay&) = delete;
  StreamRelay& operator=(const StreamRelay&) = delete;

private:
  StreamRelay(int descriptor, bool owned, std::vector<unsigned char> head, int writeEnd, int stopRead, int stopWrite);
  void Run();

  int from;
  bool owned;
  std::vector<unsigned char> head;
  int to;
  int stopRead;
  int stopWrite;
  std::thread thread;
};

// An opened stream: raw frames of the header's encoding, and what the header said; or, for
// another encoding, the whole stream through a relay.
struct WavStream
{
  std::unique_ptr<StreamBytes> bytes; // what samples reads from: closed after it
  std::unique_ptr<StreamRelay> relay; // instead of bytes: closed after samples
  SNDFILE* samples = nullptr;         // SF_FORMAT_RAW of the stream's encoding; or the relayed stream
  SF_INFO info {};
  AudioTags tags;
  StatedLength length;
  int frameBytes = 0;
};

// Whether descriptor is a pipe whose stream begins as a RIFF or RF64 WAVE file. Nothing is
// taken from the pipe: whatever it holds, another reader may still read all of it.
[[nodiscard]] bool PipeHoldsWav(int descriptor);

// Reads the header from descriptor (a pipe that PipeHoldsWav) and opens its sound data into
// stream. False with a one-line reason, naming name, when the header is cut short or cannot be
// read. A stream of another encoding than PCM, float, A-law or µ-law is relayed whole, and read
// to the length its header states.
[[nodiscard]] bool OpenWavStream(int descriptor, bool owned, const std::string& name, WavStream& stream,
                                 std::string& error);

} // namespace kit::render
