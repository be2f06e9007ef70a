// One live magnitude spectrum on the editor's screen: the mono blocks of a buffer sender are
// kept in a history, and on each display tick the latest 4096 samples are windowed,
// transformed, smoothed over time and gathered onto one value per screen column, which are drawn
// as column lines with an outline. The signal graph is mirrored about the screen's centre line;
// the noise graph rises from the bottom edge. Owned by the graphics context; editor thread.
//
// The smoothing is the graph's animation: it runs once per display tick while the graph is
// shown, from the first packet after a pause until the smoothed spectrum stops changing (to the
// last bit, so that a further tick would draw exactly the same picture); the graph repaints only
// when a column's top moved, and a settled graph costs nothing until the next packet.
#pragma once

#include "editor/spectrum_picture.h"
#include "graphics/colour.h"
#include "graphics/control.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kit::ui
{

class OmbrixGraph : public IControl
{
public:
  static constexpr int kFftSize = 4096;
  static constexpr int kHistorySize = 48000;
  // Tag, channel count and channel offset, then kFftSize float32 samples.
  static constexpr int kPacketHeaderBytes = 12;
  static constexpr int kPacketBytes = kPacketHeaderBytes + kFftSize * 4;

  // gain: vertical gain; a mirrored graph multiplies it by half its height. The sample rate is
  // 44.1 kHz until told otherwise.
  OmbrixGraph(const IBounds& bounds, float gain, bool mirrored);

  // Appends the packet's samples (4096 zeros for a packet too short to hold them); a message
  // tag other than 0 is ignored. A shown graph animates again.
  void ReceivePacket(int messageTag, int byteCount, const void* bytes) override;
  // Draws the columns the last display tick arrived at; every paint of one tick, and a repaint
  // without a tick, draws the same picture.
  void Paint(IDrawContext& drawing) override;
  // A hidden graph neither smooths nor paints; shown again, it picks up the samples it kept.
  void SetHidden(bool hide) override;

  // The rate the samples come at, which decides the bins shown and where they lie; the columns
  // follow at once. A rate that is not a positive number is ignored.
  void SetSampleRate(double rate);
  void SetGain(float newGain);

  [[nodiscard]] double SampleRate() const noexcept { return sampleRate; }
  [[nodiscard]] float Gain() const noexcept { return gain; }
  [[nodiscard]] const IRgba& FillColour() const noexcept { return fillColour; }
  [[nodiscard]] const IRgba& LineColour() const noexcept { return lineColour; }
  [[nodiscard]] int FirstBin() const noexcept { return firstBin; }
  [[nodiscard]] int EndBin() const noexcept { return endBin; }
  // Smoothed magnitudes, one per bin below fftSize / 2.
  [[nodiscard]] std::span<const float> Spectrum() const noexcept { return spectrum; }
  // The column values the graph draws.
  [[nodiscard]] std::span<const float> Columns() const noexcept { return columns; }

private:
  // The animation's step, once per display tick.
  void StepFrame();
  // Transforms the latest samples and smooths the magnitudes; whether any of them changed.
  [[nodiscard]] bool AdvanceAnalysis();
  // The shown bins and their columns' positions for the sample rate.
  void PlaceBins();
  void MapColumns();
  // Each column's top from its value and the gain; whether any moved.
  [[nodiscard]] bool PlaceTops();
  void MarkPictureStale();
  [[nodiscard]] float Baseline() const noexcept;
  void StartAnimation();
  // kFftSize samples from unaligned bytes, or zeros for null.
  void AppendSamples(const std::uint8_t* samples);

  float gain;
  bool mirrored;
  double sampleRate = 44100.0;
  std::array<float, kHistorySize> history {};
  std::array<float, kFftSize / 2> spectrum {};
  std::array<float, kFftSize> window {};
  std::array<float, 2 * kFftSize> fftBuffer {}; // interleaved (re, im)
  int writePos = 0;
  int firstBin = 0;
  int endBin = 1;
  std::vector<float> positions; // of the shown bins, in columns
  std::vector<float> columns;
  std::vector<float> tops; // each column's top, logical units
  IRgba fillColour;
  IRgba lineColour;
  SpectrumPicture picture;
  bool pictureStale = true; // a top moved since the picture was composed
};

} // namespace kit::ui
