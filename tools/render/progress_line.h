// The one line ombrix-render keeps up to date on a terminal while it works: how far the audio
// pass or the editor's pass is ("audio  42%  0:25.2 of 1:00.0  190x"), or how many files of a
// batch are done. Redrawn at most ten times a second, erased when the work is done, so that
// the report follows on a clean line. Shows nothing when stderr is no terminal or with
// --quiet. Any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace kit::render
{

// "0:25.2", "1:02:03.4".
[[nodiscard]] std::string ClockText(double seconds);

// "audio  42%  0:25.2 of 1:00.0  190x"; "audio  0:25.2 of an unknown total  190x" when the total
// is unknown (negative), without the speed before any frame is done. elapsed: wall-clock
// seconds so far.
[[nodiscard]] std::string PassText(const std::string& pass, std::int64_t framesDone, std::int64_t totalFrames,
                                   double sampleRate, double elapsed);

class ProgressLine
{
public:
  // shown: whether anything is drawn at all.
  ProgressLine(std::string program, bool shown);
  // Erases the line.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Whether a redraw is due: the first one, or 100 ms after the last.
  [[nodiscard]] bool Due();
  // Draws "program: text" over the last one, cut to the terminal's width.
  void Show(const std::string& text);
  // Clears the line, if anything was drawn.
  void Erase();
  // Begins timing a pass: Elapsed counts from here, and the next Due is at once.
  void StartPass();
  // Seconds since the line was made, or since StartPass.
  [[nodiscard]] double Elapsed() const;

private:
  using Clock = std::chrono::steady_clock;

  std::string program;
  bool shown;
  Clock::time_point started;
  std::mutex mutex; // guards everything below
  Clock::time_point lastDrawn;
  bool drawn = false;
};

// Whether progress goes on stderr: a terminal, and not --quiet.
[[nodiscard]] bool ProgressWanted(bool quiet);

} // namespace kit::render
