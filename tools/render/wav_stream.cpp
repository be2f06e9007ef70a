#include "tools/render/wav_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace kit::render
{

namespace
{

constexpr std::size_t kReadAhead = std::size_t(1) << 18;
// A header longer than this (text chunks, a coding history) is taken for a broken stream.
constexpr std::size_t kMaxHeaderBytes = std::size_t(16) << 20;
constexpr std::size_t kRiffIdBytes = 12; // "RIFF" or "RF64", a size, "WAVE"

std::uint32_t Le32(const unsigned char* at)
{
  return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

std::uint64_t Le64(const unsigned char* at)
{
  return std::uint64_t(Le32(at)) | std::uint64_t(Le32(at + 4)) << 32;
}

void PutLe32(unsigned char* at, std::uint32_t value)
{
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void PutLe64(unsigned char* at, std::uint64_t value)
{
  PutLe32(at, std::uint32_t(value));
  PutLe32(at + 4, std::uint32_t(value >> 32));
}

bool IsWaveId(const unsigned char* at)
{
  return (std::memcmp(at, "RIFF", 4) == 0 || std::memcmp(at, "RF64", 4) == 0) && std::memcmp(at + 8, "WAVE", 4) == 0;
}

// The sizes writers put when they cannot know the length.
bool IsPlaceholder(std::uint64_t size)
{
  return size == 0 || size == 0x7ffff000u || size == 0xffffffffu || size == ~std::uint64_t(0);
}

// Reads count bytes onto the end of into; false at the stream's end or on an error.
bool ReadExactly(int descriptor, std::vector<unsigned char>& into, std::size_t count)
{
  const std::size_t start = into.size();
  into.resize(start + count);
  std::size_t done = 0;
  while (done < count)
  {
    const ssize_t got = ::read(descriptor, into.data() + start + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += std::size_t(got);
  }
  return true;
}

// The header from "RIFF" up to and including the data chunk's id and size, and what it states
// of the length. The offsets of the size fields are kept so that a copy can state another.
struct Header
{
  std::vector<unsigned char> bytes;
  bool rf64 = false;
  std::size_t ds64Body = 0; // offset of the ds64 chunk's body, 0 when there is none
  StatedLength length;
};

bool ReadHeader(int descriptor, Header& header, std::string& reason)
{
  std::vector<unsigned char>& bytes = header.bytes;
  if (!ReadExactly(descriptor, bytes, kRiffIdBytes) || !IsWaveId(bytes.data()))
  {
    reason = "the stream ends inside its header";
    return false;
  }
  header.rf64 = std::memcmp(bytes.data(), "RF64", 4) == 0;
  const std::uint64_t riffSize = Le32(bytes.data() + 4);
  for (;;)
  {
    if (!ReadExactly(descriptor, bytes, 8))
    {
      reason = "the stream ends inside its header";
      return false;
    }
    const unsigned char* chunk = bytes.data() + bytes.size() - 8;
    const std::uint32_t size = Le32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0)
    {
      if (!header.rf64)
        header.length = { size, IsPlaceholder(size) || IsPlaceholder(riffSize) };
      else if (size != 0xffffffffu)
        header.length = { size, IsPlaceholder(size) };
      else if (header.ds64Body == 0)
        header.length = { 0, true };
      else
      {
        const std::uint64_t riff64 = Le64(bytes.data() + header.ds64Body);
        const std::uint64_t data64 = Le64(bytes.data() + header.ds64Body + 8);
        header.length = { data64, IsPlaceholder(data64) || IsPlaceholder(riff64) };
      }
      return true;
    }
    // Chunks are padded to an even length.
    const std::size_t body = std::size_t(size) + (size & 1u);
    if (bytes.size() + body > kMaxHeaderBytes)
    {
      reason = "its header is longer than 16 MiB before the sound data";
      return false;
    }
    const bool ds64 = std::memcmp(chunk, "ds64", 4) == 0 && size >= 28;
    if (ds64) header.ds64Body = bytes.size();
    if (!ReadExactly(descriptor, bytes, body))
    {
      reason = "the stream ends inside its header";
      return false;
    }
  }
}

// The header as a whole file of no sound data, for libsndfile to read the format and tags from.
std::vector<unsigned char> EmptyFile(const Header& header)
{
  std::vector<unsigned char> bytes = header.bytes;
  const auto riffSize = std::uint32_t(bytes.size() - 8);
  PutLe32(bytes.data() + bytes.size() - 4, 0);
  if (!header.rf64)
    PutLe32(bytes.data() + 4, riffSize);
  else if (header.ds64Body != 0)
  {
    PutLe64(bytes.data() + header.ds64Body, riffSize);
    PutLe64(bytes.data() + header.ds64Body + 8, 0);
    PutLe64(bytes.data() + header.ds64Body + 16, 0);
  }
  return bytes;
}

// libsndfile's virtual input over bytes in memory.
struct MemoryFile
{
  const std::vector<unsigned char>& bytes;
  sf_count_t at = 0;
};

SF_VIRTUAL_IO MemoryCallbacks()
{
  SF_VIRTUAL_IO io {};
  io.get_filelen = [](void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size()); };
  io.seek = [](sf_count_t offset, int whence, void* user)
  {
    auto& file = *static_cast<MemoryFile*>(user);
    const sf_count_t size = sf_count_t(file.bytes.size());
    const sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? file.at + offset : size + offset;
    file.at = std::clamp<sf_count_t>(to, 0, size);
    return file.at;
  };
  io.read = [](void* into, sf_count_t count, void* user)
  {
    auto& file = *static_cast<MemoryFile*>(user);
    const sf_count_t size = sf_count_t(file.bytes.size());
    const sf_count_t taken = std::clamp<sf_count_t>(count, 0, size - file.at);
    std::memcpy(into, file.bytes.data() + file.at, std::size_t(taken));
    file.at += taken;
    return taken;
  };
  io.write = [](const void*, sf_count_t, void*) { return sf_count_t(0); };
  io.tell = [](void* user) { return static_cast<MemoryFile*>(user)->at; };
  return io;
}

// Encodings whose frames are a fixed number of bytes, which libsndfile reads raw.
bool RawReadable(int subtype)
{
  switch (subtype)
  {
  case SF_FORMAT_PCM_U8:
  case SF_FORMAT_PCM_16:
  case SF_FORMAT_PCM_24:
  case SF_FORMAT_PCM_32:
  case SF_FORMAT_FLOAT:
  case SF_FORMAT_DOUBLE:
  case SF_FORMAT_ULAW:
  case SF_FORMAT_ALAW:
    return true;
  default:
    return false;
  }
}

int BytesPerSample(int subtype)
{
  switch (subtype)
  {
  case SF_FORMAT_PCM_16:
    return 2;
  case SF_FORMAT_PCM_24:
    return 3;
  case SF_FORMAT_PCM_32:
  case SF_FORMAT_FLOAT:
    return 4;
  case SF_FORMAT_DOUBLE:
    return 8;
  default:
    return 1;
  }
}

} // namespace

StreamBytes::StreamBytes(int fileDescriptor, bool ownsDescriptor, std::int64_t byteLimit)
    : descriptor(fileDescriptor)
    , owned(ownsDescriptor)
    , limit(byteLimit)
    , buffer(kReadAhead)
{
}

StreamBytes::~StreamBytes()
{
  if (owned) ::close(descriptor);
}

std::int64_t StreamBytes::Read(void* into, std::int64_t count)
{
  if (limit >= 0) count = std::min(count, limit - position);
  auto* out = static_cast<unsigned char*>(into);
  std::int64_t done = 0;
  while (done < count)
  {
    if (bufferAt == bufferEnd)
    {
      if (failed) break;
      const ssize_t got = ::read(descriptor, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) failed = true;
      if (got <= 0) break;
      bufferAt = 0;
      bufferEnd = std::size_t(got);
    }
    const std::size_t taken = std::min(bufferEnd - bufferAt, std::size_t(count - done));
    std::memcpy(out + done, buffer.data() + bufferAt, taken);
    bufferAt += taken;
    done += std::int64_t(taken);
  }
  position += done;
  return done;
}

SF_VIRTUAL_IO StreamBytes::Callbacks()
{
  SF_VIRTUAL_IO io {};
  // A length libsndfile never reaches: the frames end where the stream does.
  io.get_filelen = [](void*) { return sf_count_t(SF_COUNT_MAX); };
  // The stream only goes forward: a seek to where it is succeeds, any other fails.
  io.seek = [](sf_count_t offset, int whence, void* user)
  {
    const std::int64_t at = static_cast<StreamBytes*>(user)->Position();
    const bool here = (whence == SEEK_SET && offset == at) || (whence == SEEK_CUR && offset == 0);
    return here ? sf_count_t(at) : sf_count_t(-1);
  };
  io.read = [](void* into, sf_count_t count, void* user)
  { return sf_count_t(static_cast<StreamBytes*>(user)->Read(into, count)); };
  io.write = [](const void*, sf_count_t, void*) { return sf_count_t(0); };
  io.tell = [](void* user) { return sf_count_t(static_cast<StreamBytes*>(user)->Position()); };
  return io;
}

std::unique_ptr<StreamRelay> StreamRelay::Start(int descriptor, bool owned, std::vector<unsigned char> head,
                                                int& readEnd, std::string& error)
{
  std::array<int, 2> relayed { -1, -1 };
  std::array<int, 2> stop { -1, -1 };
  if (::pipe2(relayed.data(), O_CLOEXEC) != 0 || ::pipe2(stop.data(), O_CLOEXEC) != 0)
  {
    error = std::string("cannot relay the stream: ") + std::strerror(errno);
    for (const int end : { relayed[0], relayed[1], stop[0], stop[1] })
      if (end >= 0) ::close(end);
    return nullptr;
  }
  readEnd = relayed[0];
  std::unique_ptr<StreamRelay> relay(new StreamRelay(descriptor, owned, std::move(head), relayed[1], stop[0], stop[1]));
  relay->thread = std::thread([raw = relay.get()] { raw->Run(); });
  return relay;
}

StreamRelay::StreamRelay(int descriptor, bool ownsDescriptor, std::vector<unsigned char> headBytes, int writeEnd,
                         int stopReadEnd, int stopWriteEnd)
    : from(descriptor)
    , owned(ownsDescriptor)
    , head(std::move(headBytes))
    , to(writeEnd)
    , stopRead(stopReadEnd)
    , stopWrite(stopWriteEnd)
{
}

StreamRelay::~StreamRelay()
{
  ::close(stopWrite);
  if (thread.joinable()) thread.join();
  ::close(stopRead);
  if (owned) ::close(from);
}

void StreamRelay::Run()
{
  // A reader that is gone makes every write fail (SIGPIPE is ignored), which ends the relay;
  // so does the stop pipe's closing while the stream waits for its writer.
  bool flowing = true;
  for (std::size_t done = 0; flowing && done < head.size();)
  {
    const ssize_t written = ::write(to, head.data() + done, head.size() - done);
    if (written < 0 && errno == EINTR) continue;
    flowing = written > 0;
    done += flowing ? std::size_t(written) : 0;
  }
  while (flowing)
  {
    std::array<pollfd, 2> watched { { { from, POLLIN, 0 }, { stopRead, POLLIN, 0 } } };
    if (::poll(watched.data(), watched.size(), -1) < 0)
    {
      flowing = errno == EINTR;
      continue;
    }
    if (watched[1].revents != 0) break;
    const ssize_t moved = ::splice(from, nullptr, to, nullptr, std::size_t(1) << 16, SPLICE_F_MOVE);
    flowing = moved > 0 || (moved < 0 && errno == EINTR);
  }
  ::close(to);
}

bool PipeHoldsWav(int descriptor)
{
  // tee copies what the pipe holds into another pipe without taking it; the first bytes are
  // looked at there.
  std::array<int, 2> copy {};
  if (::pipe2(copy.data(), O_CLOEXEC) != 0) return false;
  std::array<unsigned char, kRiffIdBytes> id {};
  std::size_t seen = 0;
  for (;;)
  {
    ssize_t copied = ::tee(descriptor, copy[1], id.size(), 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied < 0 && errno == EAGAIN)
      copied = 0; // a descriptor that does not wait: nothing yet
    else if (copied <= 0)
      break; // not a pipe, or nothing will come
    seen = 0;
    for (ssize_t got = 0; seen < std::size_t(copied); seen += std::size_t(got))
      if ((got = ::read(copy[0], id.data() + seen, std::size_t(copied) - seen)) <= 0) break;
    if (seen >= id.size()) break;
    // The writer has sent only the first few bytes so far: wait for more, unless it is gone.
    pollfd watched { descriptor, POLLIN, 0 };
    if (::poll(&watched, 1, 0) > 0 && (watched.revents & POLLHUP) != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::close(copy[0]);
  ::close(copy[1]);
  return seen >= id.size() && IsWaveId(id.data());
}

bool OpenWavStream(int descriptor, bool owned, const std::string& name, WavStream& stream, std::string& error)
{
  Header header;
  std::string reason;
  if (!ReadHeader(descriptor, header, reason))
  {
    if (owned) ::close(descriptor);
    error = "cannot read " + name + ": " + reason;
    return false;
  }

  const std::vector<unsigned char> file = EmptyFile(header);
  MemoryFile memory { file };
  SF_VIRTUAL_IO memoryIo = MemoryCallbacks();
  SF_INFO info {};
  SNDFILE* described = sf_open_virtual(&memoryIo, SFM_READ, &info, &memory);
  if (!described)
  {
    if (owned) ::close(descriptor);
    error = "cannot read " + name + ": " + sf_strerror(nullptr);
    return false;
  }
  stream.tags = ReadAudioTags(described);
  sf_close(described);
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  if (!RawReadable(subtype))
  {
    int readEnd = -1;
    stream.relay = StreamRelay::Start(descriptor, owned, std::move(header.bytes), readEnd, reason);
    if (!stream.relay)
    {
      if (owned) ::close(descriptor);
      error = "cannot read " + name + ": " + reason;
      return false;
    }
    stream.samples = sf_open_fd(readEnd, SFM_READ, &stream.info, SF_TRUE);
    if (!stream.samples)
    {
      error = "cannot read " + name + ": " + sf_strerror(nullptr);
      stream.relay.reset();
      return false;
    }
    return true;
  }

  stream.frameBytes = BytesPerSample(subtype) * info.channels;
  stream.length = header.length;
  // A length that is stated is kept to, whole frames of it: chunks may follow the sound data.
  const std::int64_t limit =
      header.length.placeholder
          ? -1
          : std::int64_t(header.length.bytes / std::uint64_t(stream.frameBytes)) * stream.frameBytes;
  stream.bytes = std::make_unique<StreamBytes>(descriptor, owned, limit);
  stream.info = {};
  stream.info.channels = info.channels;
  stream.info.samplerate = info.samplerate;
  stream.info.format = SF_FORMAT_RAW | subtype | SF_ENDIAN_LITTLE;
  SF_VIRTUAL_IO streamIo = StreamBytes::Callbacks();
  stream.samples = sf_open_virtual(&streamIo, SFM_READ, &stream.info, stream.bytes.get());
  if (!stream.samples)
  {
    error = "cannot read " + name + ": " + sf_strerror(nullptr);
    stream.bytes.reset();
    return false;
  }
  return true;
}

} // namespace kit::render
