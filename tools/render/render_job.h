// One run of ombrix-render from an input (or the demo) to one output, and the editor's picture
// when asked: the paths checked before anything is read, the audio dithered through the
// plug-in into a pending file, the picture drawn into another, and both put in place together
// or not at all. What it did comes back for the report; nothing is printed here. Any thread:
// several jobs may run at once.
#pragma once

#include "tools/render/noise_report.h"
#include "tools/render/render_options.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit::render
{

struct JobOutcome
{
  bool written = false;
  std::string failure;               // one line, when nothing was written
  std::vector<std::string> warnings; // one line each: a short input, clipping, ...
  std::int64_t frames = 0;
  int channels = 0;
  double sampleRate = 0.0;
  double seconds = 0.0; // wall-clock time of the audio pass
  std::int64_t clamped = 0;
  NoiseReport noise;
  int snapshotWidth = 0; // pixels, when a picture was drawn
  int snapshotHeight = 0;
};

// Told how far a pass is ("audio" or "editor"): frames done of totalFrames (negative when
// unknown) at sampleRate. Called on the thread doing the work.
using PassProgress =
    std::function<void(const std::string& pass, std::int64_t framesDone, std::int64_t totalFrames, double sampleRate)>;

// Dithers input ("" for the built-in demo) into output with options, and draws
// options.snapshotPath when it is set.
[[nodiscard]] JobOutcome RenderJob(const RenderOptions& options, const std::string& input, const std::string& output,
                                   const PassProgress& progress);

} // namespace kit::render
