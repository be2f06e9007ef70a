// Writes the plug-in's grid values as exact integer codes: sample × 2^(bits-1), in a 16, 24
// or 32-bit PCM container, with the input's tags. The file is made as a PendingFile beside the
// output and takes its place on Commit, or together with other files through Pending(); until
// then an existing output stays as it was, and a writer that goes uncommitted leaves nothing.
#pragma once

#include "tools/render/audio_tags.h"
#include "tools/render/pending_file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace kit::render
{

// The container sample width for a target depth: 16 up to 16 bits, 24 up to 24, else 32.
[[nodiscard]] int ContainerBits(int bits) noexcept;

// Whether path names a format (.wav, .rf64, .w64, .flac, .aif, .aiff) that holds bits-bit
// samples; false with a one-line reason otherwise.
[[nodiscard]] bool CheckOutputFormat(const std::string& path, int bits, std::string& error);

// Whether a RIFF (WAV) or AIFF file of frames frames might pass the 4 GiB its 32-bit sizes can
// state, header and tags included; a negative count (length unknown) might.
[[nodiscard]] bool MayPassFourGigabytes(std::int64_t frames, int channels, int containerBits) noexcept;

// libsndfile's major format for path at this length: .wav becomes RF64 (written as plain WAV
// should it end small) when it may pass 4 GiB. 0 for an unknown extension.
[[nodiscard]] int OutputMajorFormat(const std::string& path, std::int64_t frames, int channels, int bits) noexcept;

class GridWriter
{
public:
  // frames: the expected length, negative when unknown. Null with a one-line reason when the
  // format is unknown, an AIFF output may pass 4 GiB, or the file cannot be made.
  [[nodiscard]] static std::unique_ptr<GridWriter> Create(const std::string& path, int bits, int channels,
                                                          double sampleRate, std::int64_t frames, const AudioTags& tags,
                                                          std::string& error);
  ~GridWriter();
  GridWriter(const GridWriter&) = delete;
  GridWriter& operator=(const GridWriter&) = delete;

  // Appends frames of grid values, one array per channel. Codes beyond full scale are clamped
  // and counted. False with a reason for a value off the grid or a write error.
  [[nodiscard]] bool Write(const double* const* channelSamples, std::int64_t frames, std::string& error);
  // Completes and closes the file, still under its temporary name, and reads its tags back to
  // find those its format's writer left out; false with a reason.
  [[nodiscard]] bool Finish(std::string& error);
  // Finishes and puts the file in place; false with a reason.
  [[nodiscard]] bool Commit(std::string& error);

  // The file to commit together with others, once finished.
  [[nodiscard]] PendingFile& Pending() noexcept { return *pending; }
  [[nodiscard]] std::int64_t Clamped() const noexcept { return clamped; }
  // The input's tags the output's format cannot hold ("title", "broadcast extension", ...),
  // complete once finished.
  [[nodiscard]] const std::vector<std::string>& TagsLeftOut() const noexcept { return tagsLeftOut; }

private:
  GridWriter(SNDFILE* file, int descriptor, std::unique_ptr<PendingFile> pending, int bits, int channels,
             AudioTags tags, std::vector<std::string> tagsLeftOut);
  // Codes of count frames from first on into the chunk into; false when a sample is off the grid.
  template <class Code>
  [[nodiscard]] bool EncodeChunk(const double* const* channelSamples, std::int64_t first, std::int64_t count,
                                 double scale, int shift, Code* into);

  SNDFILE* file;
  int descriptor; // the file's, which libsndfile closes with it
  std::unique_ptr<PendingFile> pending;
  int bits;
  int channels;
  AudioTags tags; // as given, to compare with what the finished file holds
  std::vector<std::string> tagsLeftOut;
  std::vector<int> codes;               // one chunk, interleaved, for a 24 or 32-bit container
  std::vector<std::int16_t> shortCodes; // the same for a 16-bit one
  std::int64_t framesWritten = 0;
  std::int64_t unflushedBytes = 0; // written since the disk writes were last started
  std::int64_t clamped = 0;
};

} // namespace kit::render
