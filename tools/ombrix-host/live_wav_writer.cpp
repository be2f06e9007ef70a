/*
 * Writes the output WAV through libsndfile into a PendingFile's temporary path, and commits it to
 * the real path on Close. A null file marks the writer closed. Every failure path, and Discard,
 * closes the handle and releases the pending file, so a closed writer refuses further writes.
 */
#include "tools/ombrix-host/live_wav_writer.h"

#include <sndfile.h>

#include <utility>

namespace kit::live
{

std::unique_ptr<LiveWavWriter> LiveWavWriter::Create(const std::string& path, int channels, double sampleRate,
                                                     std::string& error)
{
  std::unique_ptr<render::PendingFile> pending = render::PendingFile::Create(path, error);
  if (!pending) return nullptr;
  SF_INFO info {};
  info.channels = channels;
  // The rate is truncated to int: 44100.0 gives 44100.
  info.samplerate = int(sampleRate);
  info.format = SF_FORMAT_WAV | SF_FORMAT_DOUBLE;
  SNDFILE* file = sf_open(pending->TemporaryPath().c_str(), SFM_WRITE, &info);
  if (!file)
  {
    error = "cannot write " + path + ": " + sf_strerror(nullptr);
    return nullptr;
  }
  return std::unique_ptr<LiveWavWriter>(new LiveWavWriter(file, std::move(pending), path));
}

LiveWavWriter::LiveWavWriter(SNDFILE* opened, std::unique_ptr<render::PendingFile> made, std::string filePath)
    : file(opened)
    , pending(std::move(made))
    , path(std::move(filePath))
{
}

LiveWavWriter::~LiveWavWriter()
{
  Discard();
}

bool LiveWavWriter::Write(const double* interleaved, std::int64_t frames, std::string& error)
{
  if (!file)
  {
    error = "cannot write " + path + ": the file is closed";
    return false;
  }
  // sf_writef_double counts frames, so a short write counts as an error.
  if (sf_writef_double(file, interleaved, frames) == frames) return true;
  error = "cannot write " + path + ": " + sf_strerror(file);
  // After a failed write the writer is closed, and later writes say so.
  Discard();
  return false;
}

bool LiveWavWriter::Close(std::string& error)
{
  if (!file) return true;
  // The header's sizes are written on closing.
  const int closed = sf_close(file);
  file = nullptr;
  render::PendingFile* const files[] = { pending.get() };
  // The pending file is released on every path, so a later Close finds file null and returns true.
  if (closed != 0)
    error = "cannot complete " + path + ": " + sf_error_number(closed);
  else if (render::CommitTogether(files, error))
  {
    pending.reset();
    return true;
  }
  pending.reset();
  return false;
}

void LiveWavWriter::Discard()
{
  // With file already null only the pending file is released, so a second Discard does nothing
  // more.
  if (file) sf_close(file);
  file = nullptr;
  pending.reset();
}

} // namespace kit::live
