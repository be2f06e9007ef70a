#pragma once
// A second, deliberately plain implementation of the dither recursion for tests: one
// channel after another, one frame after another, the error ring read with a modulo,
// exactly in the order of the algorithm, for the Classic designs (up to 12 taps) and the
// ITU-R 468 ones (16) alike. The engine must match it bit for bit; a NaN input sample is read
// as 0.0 (silence) before the clip. It also keeps the largest error it fed back, in steps of
// the grid: the loop stays bounded only while that stays within 1.5 steps.
// RenderPeriod does the same for the engine's fixed periods of 512 frames, with the dither of
// each channel's whole period drawn at its start and the blanking of long silences.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace kit::test
{

struct ReferenceChannel
{
  int historyPos = 0;
  double previousUniform = 0.0;
  double ditherGain = 1.0;
  std::vector<double> errorHistory = std::vector<double>(16, 0.0);
};

class ReferenceDither
{
public:
  explicit ReferenceDither(uint32_t seed)
      : engine(seed)
  {
  }

  double NextUniform()
  {
    const uint64_t r1 = engine();
    const uint64_t r2 = engine();
    return (double(r2) * 2097152.0 + std::floor(double(r1) / 2048.0)) * 1.1102230246251565e-16;
  }

  void Reset()
  {
    for (ReferenceChannel& channel : channels) channel = ReferenceChannel {};
    silentRun.assign(2, 0);
    blanked.assign(2, false);
  }

  // One block; returns the largest channel RMS (the meter value) when dither is on.
  double Render(const std::vector<std::vector<double>>& in, std::vector<std::vector<double>>& out,
                std::span<const double> coefficients, double scale, bool ditherOn)
  {
    std::vector<std::vector<bool>> switchReads;
    for (const std::vector<double>& channel : in) switchReads.emplace_back(channel.size(), ditherOn);
    return Render(in, out, coefficients, scale, switchReads, std::vector<bool>(in.size(), ditherOn));
  }

  // The same with the "Dither" switch as read for each frame (switchReads[c][s]) and after
  // each channel's frames (readAtEnd[c]), which decides whether the level sets the gain.
  double Render(const std::vector<std::vector<double>>& in, std::vector<std::vector<double>>& out,
                std::span<const double> coefficients, double scale, const std::vector<std::vector<bool>>& switchReads,
                const std::vector<bool>& readAtEnd)
  {
    const int taps = int(coefficients.size());
    const bool shaped = taps > 0;
    double maxLevel = 0.0;
    const int channelCount = int(std::min<std::size_t>(in.size(), 2));
    for (int c = 0; c < channelCount; ++c)
    {
      ReferenceChannel& state = channels[std::size_t(c)];
      if (shaped) state.historyPos = state.historyPos % taps;
      const std::size_t frames = in[std::size_t(c)].size();
      out[std::size_t(c)].assign(frames, 0.0);
      double sumSquares = 0.0;
      for (std::size_t s = 0; s < frames; ++s)
      {
        const double sample = in[std::size_t(c)][s];
        const double w = Clipped(sample);
        double d = 0.0;
        if (switchReads[std::size_t(c)][s])
        {
          if (shaped)
          {
            const double u = NextUniform();
            d = state.previousUniform - u;
            state.previousUniform = u;
          }
          else
          {
            const double u1 = NextUniform();
            const double u2 = NextUniform();
            d = u1 + u2 - 1.0;
          }
          d = d * state.ditherGain;
        }
        out[std::size_t(c)][s] = Requantise(state, w, d, coefficients, scale);
        sumSquares += w * w;
      }
      if (readAtEnd[std::size_t(c)] && frames > 0)
      {
        const double level = std::sqrt(sumSquares / double(frames));
        state.ditherGain = 1.0 - 0.6 * level;
        if (level > maxLevel) maxLevel = level;
      }
    }
    return maxLevel;
  }

  static constexpr int kPeriodFrames = 512;
  static constexpr int kBlankAfterFrames = 512;

  // One period of kPeriodFrames frames, or its start when in holds fewer (a stream that ends
  // inside it). Every channel's dither for the whole period is drawn first, channel after
  // channel, kPeriodFrames frames each. With autoBlank, a frame of exact 0.0 that completes
  // kBlankAfterFrames such frames in a row clears the channel's state and comes out as 0.0, as
  // does every frame of 0.0 after it; its dither is drawn and left unused. Returns the meter
  // value of a whole period with dither on (the largest channel RMS), else 0.0; only a whole
  // period sets the gains.
  double RenderPeriod(const std::vector<std::vector<double>>& in, std::vector<std::vector<double>>& out,
                      std::span<const double> coefficients, double scale, bool ditherOn, bool autoBlank)
  {
    const int taps = int(coefficients.size());
    const bool shaped = taps > 0;
    const int channelCount = int(std::min<std::size_t>(in.size(), 2));
    std::vector<std::vector<double>> dither { std::size_t(channelCount) };
    for (int c = 0; c < channelCount && ditherOn; ++c)
      for (int s = 0; s < kPeriodFrames; ++s)
      {
        dither[std::size_t(c)].push_back(NextUniform());
        if (!shaped) dither[std::size_t(c)].push_back(NextUniform());
      }

    double maxLevel = 0.0;
    for (int c = 0; c < channelCount; ++c)
    {
      ReferenceChannel& state = channels[std::size_t(c)];
      if (shaped) state.historyPos = state.historyPos % taps;
      if (!autoBlank)
      {
        silentRun[std::size_t(c)] = 0;
        blanked[std::size_t(c)] = false;
      }
      const std::size_t frames = in[std::size_t(c)].size();
      out[std::size_t(c)].assign(frames, 0.0);
      double sumSquares = 0.0;
      for (std::size_t s = 0; s < frames; ++s)
      {
        const double sample = in[std::size_t(c)][s];
        if (autoBlank)
        {
          if (sample == 0.0)
            ++silentRun[std::size_t(c)];
          else
          {
            silentRun[std::size_t(c)] = 0;
            blanked[std::size_t(c)] = false;
          }
          if (!blanked[std::size_t(c)] && silentRun[std::size_t(c)] >= kBlankAfterFrames)
          {
            blanked[std::size_t(c)] = true;
            state.historyPos = 0;
            state.previousUniform = 0.0;
            std::fill(state.errorHistory.begin(), state.errorHistory.end(), 0.0);
          }
          if (blanked[std::size_t(c)]) continue; // out[c][s] stays 0.0
        }
        const double w = Clipped(sample);
        double d = 0.0;
        if (ditherOn)
        {
          if (shaped)
          {
            const double u = dither[std::size_t(c)][s];
            d = state.previousUniform - u;
            state.previousUniform = u;
          }
          else
            d = dither[std::size_t(c)][2 * s] + dither[std::size_t(c)][2 * s + 1] - 1.0;
          d = d * state.ditherGain;
        }
        out[std::size_t(c)][s] = Requantise(state, w, d, coefficients, scale);
        sumSquares += w * w;
      }
      if (ditherOn && frames == std::size_t(kPeriodFrames))
      {
        const double level = std::sqrt(sumSquares / double(frames));
        state.ditherGain = 1.0 - 0.6 * level;
        if (level > maxLevel) maxLevel = level;
      }
    }
    return maxLevel;
  }

  std::vector<ReferenceChannel> channels = std::vector<ReferenceChannel>(2);
  double largestErrorSteps = 0.0;
  std::vector<int> silentRun = std::vector<int>(2, 0);
  std::vector<bool> blanked = std::vector<bool>(2, false);

private:
  // A sample as the loop takes it: NaN as silence, then clipped to full scale.
  static double Clipped(double sample)
  {
    const double x = std::isnan(sample) ? 0.0 : sample;
    const double v0 = x < 1.0 ? x : 1.0;
    return v0 > -1.0 ? v0 : -1.0;
  }

  // One frame of the recursion on the clipped sample w with the dither d: the error feedback
  // read from the ring, the quantised output it returns, and the ring and the largest error
  // fed back brought up to date.
  double Requantise(ReferenceChannel& state, double w, double d, std::span<const double> coefficients, double scale)
  {
    const int taps = int(coefficients.size());
    double v = w;
    int p = state.historyPos;
    for (int i = 0; i < taps; ++i)
    {
      v = v - state.errorHistory[std::size_t(p)] * coefficients[std::size_t(i)];
      p = p + 1;
      if (p == taps) p = 0;
    }
    const double y = std::floor(scale * v + 0.5 + d) / scale;
    if (taps > 0)
    {
      state.historyPos = state.historyPos == 0 ? taps - 1 : state.historyPos - 1;
      state.errorHistory[std::size_t(state.historyPos)] = y - v;
      largestErrorSteps = std::max(largestErrorSteps, std::fabs(y - v) * scale);
    }
    return y;
  }

  std::mt19937 engine;
};

} // namespace kit::test
