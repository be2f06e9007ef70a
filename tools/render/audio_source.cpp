#include "tools/render/audio_source.h"

#include "tools/render/wav_stream.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace kit::render
{

namespace
{

// Bytes per frame of a file whose samples have a fixed width; 0 for any other.
std::int64_t BytesPerFrame(const SF_INFO& info)
{
  int bytes = 0;
  switch (info.format & SF_FORMAT_SUBMASK)
  {
  case SF_FORMAT_PCM_S8:
  case SF_FORMAT_PCM_U8:
  case SF_FORMAT_ULAW:
  case SF_FORMAT_ALAW:
    bytes = 1;
    break;
  case SF_FORMAT_PCM_16:
    bytes = 2;
    break;
  case SF_FORMAT_PCM_24:
    bytes = 3;
    break;
  case SF_FORMAT_PCM_32:
  case SF_FORMAT_FLOAT:
    bytes = 4;
    break;
  case SF_FORMAT_DOUBLE:
    bytes = 8;
    break;
  default:
    break;
  }
  return std::int64_t(bytes) * info.channels;
}

// The size the header gives the chunk with id; -1 when there is none.
std::int64_t StatedChunkSize(SNDFILE* file, const char* id)
{
  SF_CHUNK_INFO wanted {};
  std::strncpy(wanted.id, id, sizeof wanted.id - 1);
  wanted.id_size = unsigned(std::strlen(id));
  SF_CHUNK_ITERATOR* chunk = sf_get_chunk_iterator(file, &wanted);
  SF_CHUNK_INFO found {};
  if (!chunk || sf_get_chunk_size(chunk, &found) != SF_ERR_NO_ERROR) return -1;
  return found.datalen;
}

// The frames the header promises: libsndfile counts a WAV or AIFF file's frames from what the
// file holds, so those come from the sound data chunk's stated size. -1 when nothing is
// promised, as for a stream, whose header often holds a placeholder.
std::int64_t PromisedFrames(SNDFILE* file, const SF_INFO& info)
{
  if (!info.seekable) return -1;
  const int major = info.format & SF_FORMAT_TYPEMASK;
  const std::int64_t frameBytes = BytesPerFrame(info);
  if ((major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) && frameBytes > 0)
  {
    const std::int64_t data = StatedChunkSize(file, "data");
    return data >= 0 ? data / frameBytes : -1;
  }
  if (major == SF_FORMAT_AIFF && frameBytes > 0)
  {
    // The sound data chunk begins with an offset and a block size before the frames.
    const std::int64_t data = StatedChunkSize(file, "SSND");
    return data >= 8 ? (data - 8) / frameBytes : -1;
  }
  return info.frames > 0 && info.frames != SF_COUNT_MAX ? info.frames : -1;
}

// Interleaved samples of frames frames into one array per channel, as doubles; both channels of
// a stereo frame in one pass.
template <class Sample>
void SplitChannels(const Sample* interleaved, std::int64_t frames, int channels, double* const* channelFrames)
{
  if (channels == 2)
  {
    double* left = channelFrames[0];
    double* right = channelFrames[1];
    for (std::int64_t f = 0; f < frames; ++f)
    {
      left[f] = double(interleaved[2 * f]);
      right[f] = double(interleaved[2 * f + 1]);
    }
    return;
  }
  for (int c = 0; c < channels; ++c)
    for (std::int64_t f = 0; f < frames; ++f) channelFrames[c][f] = double(interleaved[f * channels + c]);
}

class FileSource final : public AudioSource
{
public:
  FileSource(SNDFILE* opened, const SF_INFO& info)
      : FileSource(opened, info, info.frames, ReadAudioTags(opened), PromisedFrames(opened, info))
  {
  }

  // A WAV stream: its length is the one stated, unless that is a placeholder.
  explicit FileSource(WavStream&& stream)
      : FileSource(stream.samples, stream.info,
                   stream.length.placeholder ? -1 : std::int64_t(stream.length.bytes) / stream.frameBytes,
                   std::move(stream.tags),
                   stream.length.placeholder ? -1 : std::int64_t(stream.length.bytes) / stream.frameBytes)
  {
    bytes = std::move(stream.bytes);
    length = stream.length;
    frameBytes = stream.frameBytes;
  }

  FileSource(SNDFILE* opened, const SF_INFO& info, std::int64_t frameCount, AudioTags fileTags,
             std::int64_t promisedFrames)
      : AudioSource(info.channels, double(info.samplerate), frameCount)
      , file(opened)
      , tags(std::move(fileTags))
      , promised(promisedFrames)
      // A complete Ogg stream ends with a page marked as its end, from which libsndfile
      // learns the length; a seekable file without one was cut short.
      , endMarkMissing(info.seekable && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG &&
                       info.frames == SF_COUNT_MAX)
      , floats((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT)
  {
    // Integer files arrive as fractions of full scale, float files as they are.
    sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
  }
  ~FileSource() override { sf_close(file); }

  std::int64_t Read(double* interleaved, std::int64_t count) override
  {
    if (!floats) return Counted(sf_readf_double(file, interleaved, count), count);
    const std::int64_t read = Counted(ReadStored(count), count);
    const std::size_t samples = std::size_t(std::max<std::int64_t>(read, 0)) * std::size_t(Channels());
    for (std::size_t i = 0; i < samples; ++i) interleaved[i] = double(stored[i]);
    return read;
  }

  std::int64_t ReadChannels(double* const* channelFrames, double* interleaved, std::int64_t count) override
  {
    if (!floats) return AudioSource::ReadChannels(channelFrames, interleaved, count);
    const std::int64_t read = Counted(ReadStored(count), count);
    if (read > 0) SplitChannels(stored.data(), read, Channels(), channelFrames);
    return read;
  }

  const AudioTags& Tags() const override { return tags; }

  // The relay that feeds file, to be stopped once file is closed.
  void Keep(std::unique_ptr<StreamRelay> feeding) { relay = std::move(feeding); }

  std::string Shortfall() const override
  {
    if (endMarkMissing) return "no end-of-stream mark, " + std::to_string(framesRead) + " frames read";
    if (promised >= 0 && framesRead < promised)
      return std::to_string(promised) + " frames promised, " + std::to_string(framesRead) + " read" +
             (decoderError.empty() ? "" : " (" + decoderError + ")");
    if (!decoderError.empty()) return std::to_string(framesRead) + " frames read (" + decoderError + ")";
    return {};
  }

  std::string LengthDisagreement() const override
  {
    if (!length.placeholder || std::uint64_t(framesRead) * std::uint64_t(frameBytes) == length.bytes) return {};
    char stated[32];
    std::snprintf(stated, sizeof stated, "%#llx", static_cast<unsigned long long>(length.bytes));
    return std::to_string(length.bytes / std::uint64_t(frameBytes)) + " frames (" + stated +
           " bytes, a placeholder), but " + std::to_string(framesRead) + " frames came";
  }

private:
  // A float file's samples as they are stored, which libsndfile reads straight into stored,
  // to be widened by the caller: the same values as its reading them as doubles, at less cost.
  sf_count_t ReadStored(std::int64_t count)
  {
    const std::size_t samples = std::size_t(count) * std::size_t(Channels());
    if (stored.size() < samples) stored.resize(samples);
    return sf_readf_float(file, stored.data(), count);
  }

  // Frames read of count asked for, or -1 when the system failed the read; a decoder that lost
  // its way (a FLAC file cut short) ends the input where it stopped, which Shortfall says.
  std::int64_t Counted(sf_count_t read, std::int64_t count)
  {
    if (read < count && bytes && bytes->Failed()) return -1;
    if (read < count && sf_error(file) != SF_ERR_NO_ERROR)
    {
      if (sf_error(file) == SF_ERR_SYSTEM) return -1;
      decoderError = sf_strerror(file);
    }
    framesRead += read;
    return read;
  }

  SNDFILE* file;
  AudioTags tags;
  std::int64_t promised;
  bool endMarkMissing;
  bool floats; // a float file
  std::vector<float> stored;
  std::int64_t framesRead = 0;
  std::string decoderError; // what stopped the decoder early, if anything did
  // A stream's: what file reads from, and the length its header stated.
  std::unique_ptr<StreamRelay> relay;
  std::unique_ptr<StreamBytes> bytes;
  StatedLength length;
  int frameBytes = 0;
};

class DemoSource final : public AudioSource
{
public:
  static constexpr double kRate = 48000.0;
  static constexpr std::int64_t kChordFrames = 5 * 48000;
  static constexpr std::int64_t kQuietFrames = 3 * 48000;
  static constexpr std::int64_t kSilentFrames = 2 * 48000;

  DemoSource()
      : AudioSource(2, kRate, kChordFrames + kQuietFrames + kSilentFrames)
  {
  }

  std::int64_t Read(double* interleaved, std::int64_t count) override
  {
    const std::int64_t delivered = std::min(count, Frames() - position);
    for (std::int64_t i = 0; i < delivered; ++i, ++position) Frame(position, interleaved + 2 * i);
    return delivered;
  }

private:
  static void Frame(std::int64_t index, double* frame)
  {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    // A minor, spread across the stereo image.
    constexpr std::array<double, 4> kChordHz { 220.0, 261.63, 329.63, 440.0 };
    constexpr std::array<double, 4> kLeftGain { 0.9, 0.7, 0.5, 0.3 };
    if (index < kChordFrames)
    {
      const double t = double(index) / kRate;
      const double envelope = 0.2 * std::exp(-t / 1.5) * std::min(1.0, t / 0.01);
      double left = 0.0;
      double right = 0.0;
      for (std::size_t n = 0; n < kChordHz.size(); ++n)
      {
        const double tone = std::sin(kTwoPi * kChordHz[n] * t) + 0.3 * std::sin(2.0 * kTwoPi * kChordHz[n] * t);
        left += kLeftGain[n] * tone;
        right += (1.2 - kLeftGain[n]) * tone;
      }
      frame[0] = envelope * left;
      frame[1] = envelope * right;
    }
    else if (index < kChordFrames + kQuietFrames)
    {
      // 0.001 is -60 dBFS; a slow swell keeps the level moving.
      const double t = double(index - kChordFrames) / kRate;
      const double level = 0.001 * (1.0 + 0.5 * std::sin(kTwoPi * 0.5 * t));
      frame[0] = level * std::sin(kTwoPi * 1000.0 * t);
      frame[1] = level * std::sin(kTwoPi * 1500.0 * t);
    }
    else
    {
      frame[0] = 0.0;
      frame[1] = 0.0;
    }
  }

  std::int64_t position = 0;
};

} // namespace

std::int64_t AudioSource::ReadChannels(double* const* channelFrames, double* interleaved, std::int64_t count)
{
  const std::int64_t read = Read(interleaved, count);
  if (read > 0) SplitChannels(interleaved, read, channels, channelFrames);
  return read;
}

std::unique_ptr<AudioSource> OpenAudioFile(const std::string& path, std::string& error)
{
  const auto channelsRefused = [&](int channels)
  {
    if (channels >= 1 && channels <= 2) return false;
    error = path + " has " + std::to_string(channels) + " channels; only mono and stereo can be dithered";
    return true;
  };
  SF_INFO info {};
  // A pipe, standard input or a named one, may carry a WAV stream, which libsndfile would cut
  // at its header's placeholder length.
  struct stat status
  {
  };
  const bool standardInput = path == "-";
  const bool pipe = standardInput ? ::fstat(STDIN_FILENO, &status) == 0 && S_ISFIFO(status.st_mode)
                                  : ::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
  const int descriptor = !pipe ? -1 : standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (pipe && descriptor < 0)
  {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  if (pipe && PipeHoldsWav(descriptor))
  {
    WavStream stream;
    if (!OpenWavStream(descriptor, !standardInput, path, stream, error)) return nullptr;
    if (channelsRefused(stream.info.channels))
    {
      sf_close(stream.samples);
      return nullptr;
    }
    if (!stream.relay) return std::make_unique<FileSource>(std::move(stream));
    auto source = std::make_unique<FileSource>(stream.samples, stream.info);
    source->Keep(std::move(stream.relay));
    return source;
  }
  // Any other input: a named pipe is read from where it began, on the descriptor open on it.
  SNDFILE* file = pipe && !standardInput ? sf_open_fd(descriptor, SFM_READ, &info, SF_TRUE)
                                         : sf_open(path.c_str(), SFM_READ, &info);
  if (!file)
  {
    error = "cannot read " + path + ": " + sf_strerror(nullptr);
    return nullptr;
  }
  if (channelsRefused(info.channels))
  {
    sf_close(file);
    return nullptr;
  }
  return std::make_unique<FileSource>(file, info);
}

std::unique_ptr<AudioSource> DemoProgramme()
{
  return std::make_unique<DemoSource>();
}

} // namespace kit::render
