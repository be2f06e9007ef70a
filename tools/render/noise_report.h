// What ombrix-render says about a run: the added noise (output minus the input as the plug-in
// reads it: clipped to full scale, a NaN as silence) as a whole and in octave bands, so that the
// shaping can be read off, how many input samples the clip changed, and whether the input was
// already on the target grid. Fed block by block, one array per channel.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kit::render
{

inline constexpr std::array<double, 9> kOctaveCentresHz { 63.0,   125.0,  250.0,  500.0,  1000.0,
                                                          2000.0, 4000.0, 8000.0, 16000.0 };

struct NoiseReport
{
  double rms = 0.0;                                        // of output - clip(input), all samples
  double rmsDbfs = -300.0;                                 // AES17: a full-scale sine reads 0 dB
  double rmsLsb = 0.0;                                     // in steps of the target grid
  bool bandsMeasured = false;                              // false for runs shorter than one spectrum frame
  std::array<double, kOctaveCentresHz.size()> bandDbfs {}; // octave bands, same reference
  // The noise weighted by ITU-R 468 (cut at 20 kHz) against plain TPDF at the same depth, white
  // noise of a quarter of a step squared, weighted alike; -300 for no noise. Measured with the bands.
  double itu468Db = -300.0;
  std::int64_t nonFiniteInputs = 0;                        // NaN or infinite input samples
  std::int64_t clippedInputs = 0;                          // finite input samples beyond ±1.0
  bool inputOnGrid = false; // every input sample already a code of the target grid (and some came)
};

class NoiseMeter
{
public:
  // totalFrames: how many frames the run will bring, so that the spectrum's frames can be
  // spread over all of it; negative when that is known only at the end.
  NoiseMeter(int channels, double sampleRate, int bits, std::int64_t totalFrames);

  // The input and output of the same frames, one array per channel.
  void Add(const double* const* input, const double* const* output, std::int64_t frames);
  [[nodiscard]] NoiseReport Report() const;

private:
  void AnalyseSegment();

  int channels;
  double sampleRate;
  int bits;
  double sumSquares = 0.0;
  std::int64_t nonFiniteInputs = 0;
  std::int64_t clippedInputs = 0;
  std::int64_t framesSeen = 0;
  bool inputOnGrid = true;
  // The spectrum: half-overlapped Hann frames, at most a fixed number per channel, spread
  // evenly; each is analysed when its last frame arrives.
  std::vector<std::int64_t> segmentEnds; // ascending; of an open-ended run, made as it goes
  bool openEnded = false;
  std::size_t nextSegment = 0;
  std::vector<std::vector<double>> recent; // per channel, the last frames, as a ring
  std::vector<double> window;
  std::vector<double> twiddleRe; // by stage: e^(-πik/h), k < h, from entry h - 1, h = 1, 2, 4 … size/2
  std::vector<double> twiddleIm;
  std::vector<double> re; // the transform's work space
  std::vector<double> im;
  std::vector<double> power;
  std::size_t segments = 0;
};

} // namespace kit::render
