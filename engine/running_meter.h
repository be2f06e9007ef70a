#pragma once
// The adaptive-adjustment meter's sender: one level a processing period goes in, and the mean
// of the window filled so far goes out every report period, so the meter answers within a
// tenth of a second at any rate; when the window is full the reading is the whole window's
// mean and the window starts again. Audio thread, except SetSampleRate.

#include "engine/analysis_senders.h"

#include <cmath>

namespace kit
{

class RunningMeter : public ISender<1, 64, float>
{
public:
  // While no period runs. windowPeriods: the whole periods of periodFrames frames in 5 ms of
  // frames counted as periods (at least one); a reading goes out every 0.1 s of periods.
  // Starts an empty window.
  void SetSampleRate(double sampleRate, int periodFrames) noexcept
  {
    windowPeriods = WholeAtLeastOne(0.005 * sampleRate);
    reportPeriods = WholeAtLeastOne(0.1 * sampleRate / double(periodFrames));
    Clear();
  }

  // While no period runs: an empty window.
  void Clear() noexcept
  {
    sum = 0.0f;
    filled = 0;
  }

  [[nodiscard]] int WindowPeriods() const noexcept { return windowPeriods; }
  [[nodiscard]] int ReportPeriods() const noexcept { return reportPeriods; }

  // Audio thread: one period's level, tagged controlTag when it goes out. A reading goes out
  // while it or the one before it is louder than -90 dB.
  void AddPeriod(double level, int controlTag) noexcept
  {
    sum += std::fabs(static_cast<float>(level));
    ++filled;
    const bool full = filled == windowPeriods;
    if (!full && filled % reportPeriods != 0) return;
    Packet packet {};
    packet.controlTag = controlTag;
    packet.payload[0] = sum / static_cast<float>(filled);
    if (packet.payload[0] > kThreshold || previous > kThreshold) EnqueuePacket(packet);
    previous = packet.payload[0];
    if (full) Clear();
  }

private:
  static int WholeAtLeastOne(double value) noexcept
  {
    if (!(value >= 1.0)) return 1; // also NaN
    if (value >= 1e9) return 1000000000;
    return static_cast<int>(value);
  }

  static constexpr float kThreshold = 3.16227766e-05f; // -90 dB
  int windowPeriods = 1;
  int reportPeriods = 1;
  int filled = 0;
  float sum = 0.0f; // of |level| over the window so far, in float as the meter shows it
  float previous = 1.0f; // so that the first reading always goes out
};

} // namespace kit
