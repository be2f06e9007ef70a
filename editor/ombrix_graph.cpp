#include "editor/ombrix_graph.h"

#include "editor/fft.h"
#include "editor/frequency_axis.h"
#include "editor/spectrum_columns.h"
#include "graphics/draw_context.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace kit::ui
{

namespace
{

// A fraction of each frame's magnitude joins 0.7 of the previous one, so a steady tone settles
// at the scaled magnitude divided by 0.3.
constexpr float kMagnitudeScale = 0.6f / float(OmbrixGraph::kFftSize);
constexpr float kSmoothing = 0.7f;
// Lines reach half a unit beyond the bounds; the picture takes in a whole one.
constexpr float kPictureMargin = 1.0f;

} // namespace

OmbrixGraph::OmbrixGraph(const IBounds& graphBounds, float verticalGain, bool mirror)
    : IControl(graphBounds)
    , gain(verticalGain)
    , mirrored(mirror)
    , fillColour(mirror ? IRgba(154, 255, 255, 255) : IRgba(154, 128, 255, 255))
    , lineColour(mirror ? IRgba(255, 255, 255, 255) : IRgba(255, 128, 255, 255))
{
  BuildFftTables();
  // Blackman window.
  const double last = double(kFftSize - 1);
  for (std::size_t i = 0; i < window.size(); ++i)
  {
    const double phase = 2.0 * std::numbers::pi * double(i) / last;
    window[i] = float(0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase));
  }
  // Sized now, so that no frame allocates.
  const auto width = std::size_t(std::max(0.0f, std::trunc(bounds.W())));
  columns.resize(width);
  tops.resize(width);
  PlaceBins();
  (void)PlaceTops();
  StartAnimation();
}

void OmbrixGraph::ReceivePacket(int messageTag, int byteCount, const void* bytes)
{
  if (messageTag != 0) return;
  const bool complete = bytes != nullptr && byteCount >= kPacketBytes;
  AppendSamples(complete ? static_cast<const std::uint8_t*>(bytes) + kPacketHeaderBytes : nullptr);
  if (!IsHidden()) StartAnimation();
}

void OmbrixGraph::Paint(IDrawContext& drawing)
{
  const float scale = drawing.TotalScale();
  if (pictureStale || picture.PixelsPerUnit() != scale)
  {
    SpectrumShape shape;
    shape.left = bounds.left;
    shape.baseline = Baseline();
    shape.bottom = bounds.bottom;
    shape.mirrored = mirrored;
    shape.fill = fillColour;
    shape.line = lineColour;
    picture.Compose(tops, shape, bounds.GetPadded(kPictureMargin), scale);
    pictureStale = false;
  }
  picture.Draw(drawing);
}

void OmbrixGraph::SetHidden(bool hide)
{
  IControl::SetHidden(hide);
  if (hide)
    FinishAnimation();
  else
    StartAnimation();
}

void OmbrixGraph::SetSampleRate(double rate)
{
  if (!(rate > 0.0) || !std::isfinite(rate) || rate == sampleRate) return;
  sampleRate = rate;
  PlaceBins();
  MapColumns();
  if (PlaceTops()) MarkPictureStale();
}

void OmbrixGraph::SetGain(float newGain)
{
  if (newGain == gain) return;
  gain = newGain;
  if (PlaceTops()) MarkPictureStale();
}

void OmbrixGraph::StartAnimation()
{
  SetAnimation([](IControl& control) { static_cast<OmbrixGraph&>(control).StepFrame(); });
}

void OmbrixGraph::StepFrame()
{
  if (IsHidden() || !AdvanceAnalysis())
  {
    // Settled: the same samples would give the same spectrum on every further tick.
    FinishAnimation();
    return;
  }
  MapColumns();
  // The last bits of a settling spectrum often move no column's top: the picture stays as it is.
  if (PlaceTops()) MarkPictureStale();
}

float OmbrixGraph::Baseline() const noexcept
{
  return mirrored ? (bounds.top + bounds.bottom) / 2.0f : bounds.bottom - 1.0f;
}

bool OmbrixGraph::PlaceTops()
{
  // Heights follow the square root of the column's value; a column never rises above the top.
  const float baseline = Baseline();
  const float vertical = mirrored ? (bounds.bottom - bounds.top) / 2.0f * gain : gain;
  bool moved = false;
  for (std::size_t k = 0; k < tops.size(); ++k)
  {
    const float top = std::max(bounds.top, baseline - std::sqrt(k < columns.size() ? columns[k] : 0.0f) * vertical);
    moved = moved || std::bit_cast<std::uint32_t>(top) != std::bit_cast<std::uint32_t>(tops[k]);
    tops[k] = top;
  }
  return moved;
}

void OmbrixGraph::MarkPictureStale()
{
  pictureStale = true;
  MarkDirty(false, -1);
}

bool OmbrixGraph::AdvanceAnalysis()
{
  int at = (writePos - kFftSize + kHistorySize) % kHistorySize;
  std::fill(fftBuffer.begin(), fftBuffer.end(), 0.0f);
  for (std::size_t i = 0; i < window.size(); ++i)
  {
    fftBuffer[2 * i] = window[i] * history[std::size_t(at)];
    if (++at == kHistorySize) at = 0;
  }
  Fft(fftBuffer.data(), kFftSize, false);
  bool changed = false;
  for (int j = 0; j < kFftSize / 2; ++j)
  {
    const int index = FftBinIndex(kFftSize, j);
    if (index < 0) continue;
    const float re = fftBuffer[std::size_t(2 * index)];
    const float im = fftBuffer[std::size_t(2 * index + 1)];
    const float magnitude = std::sqrt(re * re + im * im);
    float& smoothed = spectrum[std::size_t(j)];
    const float next = magnitude * kMagnitudeScale + smoothed * kSmoothing;
    // Bit by bit, so that a value that is not a number counts as changing.
    changed = changed || std::bit_cast<std::uint32_t>(next) != std::bit_cast<std::uint32_t>(smoothed);
    smoothed = next;
  }
  return changed;
}

void OmbrixGraph::PlaceBins()
{
  const DisplayedBins bins = DisplayedBinRange(kFftSize, sampleRate);
  firstBin = bins.first;
  endBin = bins.end;
  const FrequencyAxis axis(sampleRate);
  const double width = double(columns.size());
  positions.resize(std::size_t(endBin - firstBin));
  for (std::size_t i = 0; i < positions.size(); ++i)
  {
    const double hz = double(firstBin + int(i)) * sampleRate / double(kFftSize);
    positions[i] = float(axis.Position(hz, width));
  }
}

void OmbrixGraph::MapColumns()
{
  const auto first = std::size_t(firstBin);
  MapSpectrumToColumns(std::span<const float>(spectrum).subspan(first, positions.size()), positions,
                       int(columns.size()), columns);
}

void OmbrixGraph::AppendSamples(const std::uint8_t* samples)
{
  int remaining = kFftSize;
  while (remaining > 0)
  {
    const int chunk = std::min(remaining, kHistorySize - writePos);
    float* target = history.data() + writePos;
    if (samples)
    {
      // The packet's bytes need not be aligned for floats.
      std::memcpy(target, samples, std::size_t(chunk) * sizeof(float));
      samples += std::size_t(chunk) * sizeof(float);
    }
    else
    {
      std::fill_n(target, chunk, 0.0f);
    }
    writePos = (writePos + chunk) % kHistorySize;
    remaining -= chunk;
  }
}

} // namespace kit::ui
