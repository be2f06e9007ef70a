// The output file of ombrix-host: a WAV file of 64-bit float samples, so that any target depth
// the editor picks arrives exactly. Written as the audio comes into a pending file beside the
// output, so that it grows while the programme plays; it takes the output's place only when
// Close succeeds, so that an existing file stays as it was until then, and a run stopped or
// failed before leaves nothing. Main thread.
#pragma once

#include "tools/render/pending_file.h"

#include <cstdint>
#include <memory>
#include <string>

typedef struct sf_private_tag SNDFILE;

namespace kit::live
{

class LiveWavWriter
{
public:
  // Null with a one-line reason when the file cannot be made.
  [[nodiscard]] static std::unique_ptr<LiveWavWriter> Create(const std::string& path, int channels, double sampleRate,
                                                             std::string& error);
  // Discards the file if Close has not put it in place.
  ~LiveWavWriter();
  LiveWavWriter(const LiveWavWriter&) = delete;
  LiveWavWriter& operator=(const LiveWavWriter&) = delete;

  // Appends frames of interleaved samples; false with a reason, the file discarded, on a write
  // error.
  [[nodiscard]] bool Write(const double* interleaved, std::int64_t frames, std::string& error);
  // Completes the header and puts the file in place; false with a reason, the file discarded,
  // when that fails. Nothing for a writer already closed.
  [[nodiscard]] bool Close(std::string& error);
  // Closes the file, if open, and removes it: for a run that failed or stopped early.
  void Discard();
  [[nodiscard]] bool IsClosed() const noexcept { return file == nullptr; }
  [[nodiscard]] const std::string& Path() const noexcept { return path; }

private:
  LiveWavWriter(SNDFILE* file, std::unique_ptr<render::PendingFile> pending, std::string path);

  SNDFILE* file;
  std::unique_ptr<render::PendingFile> pending;
  std::string path;
};

} // namespace kit::live
