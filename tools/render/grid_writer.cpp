#include "tools/render/grid_writer.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace kit::render
{

namespace
{

// The extension's format; 0 when unknown.
int ExtensionFormat(const std::string& path)
{
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (extension == "wav") return SF_FORMAT_WAV;
  if (extension == "rf64") return SF_FORMAT_RF64;
  if (extension == "w64") return SF_FORMAT_W64;
  if (extension == "flac") return SF_FORMAT_FLAC;
  if (extension == "aif" || extension == "aiff") return SF_FORMAT_AIFF;
  return 0;
}

int Subtype(int containerBits)
{
  if (containerBits == 16) return SF_FORMAT_PCM_16;
  if (containerBits == 24) return SF_FORMAT_PCM_24;
  return SF_FORMAT_PCM_32;
}

constexpr std::int64_t kChunkFrames = 16384;
// How much is written before the disk writes of it are started.
constexpr std::int64_t kWritebackBytes = std::int64_t(1) << 20;
// A 32-bit size field counts at most 4 GiB - 1 bytes; the header and the tags (a broadcast
// extension's coding history, a cart chunk's text, text tags) take their share of it.
constexpr std::int64_t kFourGigabytes = std::int64_t(1) << 32;
constexpr std::int64_t kHeaderAllowance = std::int64_t(1) << 20;

// The grid's lowest and highest code for a sample, as the processor's maximum and minimum
// give them: a NaN takes the lowest.
double Kept(double code, double lowest, double highest)
{
  const double floored = code > lowest ? code : lowest;
  return floored < highest ? floored : highest;
}

// Codes of count frames from first on, interleaved into codes: a 16-bit container's codes as
// shorts, left-aligned in 16 bits, for libsndfile's short interface, which writes them as they
// are; wider containers' codes left-aligned in 32 bits for its integer interface, which keeps
// the top bits the container holds. Exact, with no rescaling and no dither of its own. Counts
// clamped codes; false when a sample is off the grid. Channels is the channel count, or 0 when
// it is known only when running.
template <class Code, int Channels>
bool Encode(const double* const* channelSamples, std::int64_t first, std::int64_t count, int channelCount, double scale,
            int shift, Code* codes, std::int64_t& clamped)
{
  // bits ≤ 32: every code of the grid fits an int32_t. The loop only gathers the bits of two
  // differences, which are all zero for a sample on the grid and inside full scale, so that
  // the compiler works on several samples at once; clamping, rare, is counted afterwards.
  const int channels = Channels > 0 ? Channels : channelCount;
  const double highest = scale - 1.0;
  const double lowest = -scale;
  using Unsigned = std::make_unsigned_t<Code>;
  std::uint64_t offGrid = 0;
  std::uint64_t clamping = 0;
  for (std::int64_t i = 0; i < count; ++i)
    for (int c = 0; c < channels; ++c)
    {
      const double code = channelSamples[c][first + i] * scale;
      const double kept = Kept(code, lowest, highest);
      const auto whole = std::int32_t(kept);
      offGrid |= std::bit_cast<std::uint64_t>(double(whole) - kept);
      clamping |= std::bit_cast<std::uint64_t>(code - kept);
      codes[i * channels + c] = Code(Unsigned(Unsigned(whole) << shift));
    }
  for (int c = 0; clamping != 0 && c < channels; ++c)
  {
    const double* samples = channelSamples[c] + first;
    for (std::int64_t i = 0; i < count; ++i)
    {
      const double code = samples[i] * scale;
      // A NaN has no code at all.
      if (std::isnan(code)) return false;
      clamped += Kept(code, lowest, highest) != code ? 1 : 0;
    }
  }
  return offGrid == 0;
}

// The scalar form of Encode's check: NaN, or a fraction inside full scale.
bool OffGrid(double code, double scale)
{
  return code != code || (code >= -scale && code <= scale - 1.0 && code != std::floor(code));
}

} // namespace

int ContainerBits(int bits) noexcept
{
  if (bits <= 16) return 16;
  if (bits <= 24) return 24;
  return 32;
}

bool CheckOutputFormat(const std::string& path, int bits, std::string& error)
{
  const int major = ExtensionFormat(path);
  if (major == 0)
  {
    error = "cannot tell the format of " + path + ": use .wav, .rf64, .w64, .flac, .aif or .aiff";
    return false;
  }
  if (major == SF_FORMAT_FLAC && ContainerBits(bits) == 32)
  {
    error = "FLAC holds at most 24 bits: write " + std::to_string(bits) + "-bit output as .wav or .aiff";
    return false;
  }
  return true;
}

bool MayPassFourGigabytes(std::int64_t frames, int channels, int containerBits) noexcept
{
  if (frames < 0) return true;
  const std::int64_t frameBytes = std::int64_t(channels) * (containerBits / 8);
  if (frameBytes <= 0) return false;
  return frames > (kFourGigabytes - kHeaderAllowance) / frameBytes;
}

int OutputMajorFormat(const std::string& path, std::int64_t frames, int channels, int bits) noexcept
{
  const int major = ExtensionFormat(path);
  if (major == SF_FORMAT_WAV && MayPassFourGigabytes(frames, channels, ContainerBits(bits))) return SF_FORMAT_RF64;
  return major;
}

std::unique_ptr<GridWriter> GridWriter::Create(const std::string& path, int bits, int channels, double sampleRate,
                                               std::int64_t frames, const AudioTags& tags, std::string& error)
{
  if (!CheckOutputFormat(path, bits, error)) return nullptr;
  const int major = OutputMajorFormat(path, frames, channels, bits);
  if (major == SF_FORMAT_AIFF && MayPassFourGigabytes(frames, channels, ContainerBits(bits)))
  {
    error = "AIFF holds at most 4 GiB and " + path + " may be longer: write it as .wav, .rf64, .w64 or .flac";
    return nullptr;
  }
  std::unique_ptr<PendingFile> pending = PendingFile::Create(path, error);
  if (!pending) return nullptr;
  SF_INFO info {};
  info.channels = channels;
  info.samplerate = int(std::lround(sampleRate));
  info.format = major | Subtype(ContainerBits(bits));
  // The pending file is new and empty: opened as it is, not truncated, so that closing it asks
  // the file system for no flush of its own.
  const int descriptor = ::open(pending->TemporaryPath().c_str(), O_WRONLY | O_CLOEXEC);
  if (descriptor < 0)
  {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  SNDFILE* file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_TRUE);
  if (!file)
  {
    ::close(descriptor);
    error = "cannot write " + path + ": " + sf_strerror(nullptr);
    return nullptr;
  }
  // An RF64 file that stays below 4 GiB after all is written as the plain WAV it can be.
  if (major == SF_FORMAT_RF64 && ExtensionFormat(path) == SF_FORMAT_WAV)
    sf_command(file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
  std::vector<std::string> leftOut = WriteAudioTags(file, tags);
  return std::unique_ptr<GridWriter>(
      new GridWriter(file, descriptor, std::move(pending), bits, channels, tags, std::move(leftOut)));
}

GridWriter::GridWriter(SNDFILE* opened, int fileDescriptor, std::unique_ptr<PendingFile> made, int depth,
                       int channelCount, AudioTags given, std::vector<std::string> notCarried)
    : file(opened)
    , descriptor(fileDescriptor)
    , pending(std::move(made))
    , bits(depth)
    , channels(channelCount)
    , tags(std::move(given))
    , tagsLeftOut(std::move(notCarried))
    , codes(ContainerBits(depth) == 16 ? 0 : std::size_t(kChunkFrames * channelCount))
    , shortCodes(ContainerBits(depth) == 16 ? std::size_t(kChunkFrames * channelCount) : 0)
{
}

GridWriter::~GridWriter()
{
  if (file) sf_close(file);
}

bool GridWriter::Write(const double* const* channelSamples, std::int64_t frames, std::string& error)
{
  const double scale = std::ldexp(1.0, bits - 1);
  const bool shorts = ContainerBits(bits) == 16;
  for (std::int64_t first = 0; first < frames; first += kChunkFrames)
  {
    const std::int64_t count = std::min(kChunkFrames, frames - first);
    const bool onGrid = shorts ? EncodeChunk(channelSamples, first, count, scale, 16 - bits, shortCodes.data())
                               : EncodeChunk(channelSamples, first, count, scale, 32 - bits, codes.data());
    if (!onGrid)
    {
      for (int c = 0; c < channels; ++c)
      {
        const double* samples = channelSamples[c] + first;
        std::int64_t offGrid = 0;
        while (offGrid < count && !OffGrid(samples[offGrid] * scale, scale)) ++offGrid;
        if (offGrid == count) continue;
        error = "the plug-in returned a sample off the " + std::to_string(bits) + "-bit grid (frame " +
                std::to_string(framesWritten + first + offGrid) + ")";
        return false;
      }
    }
    const sf_count_t written =
        shorts ? sf_writef_short(file, shortCodes.data(), count) : sf_writef_int(file, codes.data(), count);
    if (written != count)
    {
      error = "cannot write " + pending->Target() + ": " + sf_strerror(file);
      return false;
    }
  }
  framesWritten += frames;
  // The disk writes of what is written so far start now, on the writing thread, instead of all
  // at once when the finished file replaces the old one, and a replaced file's blocks are free
  // sooner. Only a start: a write error still shows when the file is closed.
  unflushedBytes += frames * channels * (ContainerBits(bits) / 8);
  if (unflushedBytes >= kWritebackBytes)
  {
    (void)::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
    unflushedBytes = 0;
  }
  return true;
}

template <class Code>
bool GridWriter::EncodeChunk(const double* const* channelSamples, std::int64_t first, std::int64_t count, double scale,
                             int shift, Code* into)
{
  if (channels == 1) return Encode<Code, 1>(channelSamples, first, count, 1, scale, shift, into, clamped);
  if (channels == 2) return Encode<Code, 2>(channelSamples, first, count, 2, scale, shift, into, clamped);
  return Encode<Code, 0>(channelSamples, first, count, channels, scale, shift, into, clamped);
}

bool GridWriter::Finish(std::string& error)
{
  if (!file) return true;
  const int closed = sf_close(file);
  file = nullptr;
  if (closed != 0)
  {
    error = "cannot write " + pending->Target() + ": " + sf_error_number(closed);
    return false;
  }
  if (tags.Empty()) return true;
  SF_INFO info {};
  SNDFILE* written = sf_open(pending->TemporaryPath().c_str(), SFM_READ, &info);
  if (!written)
  {
    error = "cannot read back " + pending->Target() + ": " + sf_strerror(nullptr);
    return false;
  }
  for (std::string& name : TagsMissing(tags, ReadAudioTags(written)))
    if (std::find(tagsLeftOut.begin(), tagsLeftOut.end(), name) == tagsLeftOut.end())
      tagsLeftOut.push_back(std::move(name));
  sf_close(written);
  return true;
}

bool GridWriter::Commit(std::string& error)
{
  PendingFile* const files[] = { pending.get() };
  return Finish(error) && CommitTogether(files, error);
}

} // namespace kit::render
