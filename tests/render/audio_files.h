#pragma once
// Small audio files for the program tests, written with libsndfile: a sine sweep on each
// channel, well inside full scale, in any format libsndfile writes.

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kit::render
{

// format: SF_FORMAT_* major | subtype. False when libsndfile refuses.
inline bool WriteSweep(const std::string& path, int format, int channels, int rate, int frames)
{
  SF_INFO info {};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  std::vector<double> samples;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) samples.push_back(0.5 * std::sin(0.0002 * double(i) * double(i) / 48.0 + c));
  const bool written = sf_writef_double(file, samples.data(), frames) == frames;
  return sf_close(file) == 0 && written;
}

inline std::string FileBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void PutBytes(const std::string& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

} // namespace kit::render
