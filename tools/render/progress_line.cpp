/*
 * Builds a progress text and keeps it redrawn in place on stderr. ClockText and PassText format
 * the text. ProgressLine decides when a redraw is due and draws with a carriage return and
 * erase-to-end-of-line, so each draw replaces the last. It clears the line on Erase and again at
 * destruction. Its mutex covers Due, Show, Erase and StartPass, so several threads may report;
 * Elapsed reads started without taking it.
 */
#include "tools/render/progress_line.h"

#include "tools/render/interrupt_cleanup.h"

#include <cmath>
#include <cstdio>

#include <sys/ioctl.h>
#include <unistd.h>

namespace kit::render
{

namespace
{

constexpr std::chrono::milliseconds kRedrawEvery { 100 };

} // namespace

std::string ClockText(double seconds)
{
  // Truncated to tenths, with negatives treated as zero: 3723.45 s is 37234 tenths, which gives 1
  // hour, 2 minutes and 3.4 s, printed "1:02:03.4".
  const auto tenths = std::int64_t(std::floor(std::max(seconds, 0.0) * 10.0));
  const std::int64_t hours = tenths / 36000;
  const std::int64_t minutes = tenths / 600 % 60;
  const double rest = double(tenths % 600) / 10.0;
  char text[48];
  if (hours > 0)
    std::snprintf(text, sizeof text, "%lld:%02lld:%04.1f", static_cast<long long>(hours),
                  static_cast<long long>(minutes), rest);
  else
    std::snprintf(text, sizeof text, "%lld:%04.1f", static_cast<long long>(minutes), rest);
  return text;
}

std::string PassText(const std::string& pass, std::int64_t framesDone, std::int64_t totalFrames, double sampleRate,
                     double elapsed)
{
  // A rate of zero or below shows zero seconds done; with zero seconds the speed prints "0x".
  const double seconds = sampleRate > 0 ? double(framesDone) / sampleRate : 0.0;
  std::string text = pass;
  if (totalFrames > 0)
  {
    char share[16];
    std::snprintf(share, sizeof share, " %3.0f%%", 100.0 * double(framesDone) / double(totalFrames));
    text += share;
    text += "  " + ClockText(seconds) + " of " + ClockText(double(totalFrames) / sampleRate);
  }
  else if (totalFrames < 0)
    text += "  " + ClockText(seconds) + " of an unknown total";
  else
    text += "  " + ClockText(seconds);
  if (framesDone > 0 && elapsed > 0.0)
  {
    char speed[32];
    // Speed is audio seconds per wall-clock second: 25.2 s of audio in 0.5 s prints "50x".
    std::snprintf(speed, sizeof speed, "  %.0fx", seconds / elapsed);
    text += speed;
  }
  return text;
}

ProgressLine::ProgressLine(std::string name, bool show)
    : program(std::move(name))
    , shown(show)
    , started(Clock::now())
{
}

ProgressLine::~ProgressLine()
{
  Erase();
}

bool ProgressLine::Due()
{
  if (!shown) return false;
  const std::lock_guard lock(mutex);
  // StartPass resets lastDrawn to the clock's epoch, so after it the difference is large and the
  // next call is due at once.
  return !drawn || Clock::now() - lastDrawn >= kRedrawEvery;
}

void ProgressLine::Show(const std::string& text)
{
  if (!shown) return;
  const std::lock_guard lock(mutex);
  std::string line = program + ": " + text;
  // Within the terminal's width as it is now: a line that wrapped would leave its first part
  // behind at every redraw. The last column stays free, where some terminals wrap at once.
  winsize size {};
  // With 80 columns, a 90-character line is cut to 79; when the size cannot be read, the line is
  // left whole.
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 && line.size() >= size.ws_col)
    line.resize(std::size_t(size.ws_col) - 1);
  // Never after the line a stop signal prints.
  WithoutInterrupt(
      [&]
      {
        std::fprintf(stderr, "\r\033[K%s", line.c_str());
        std::fflush(stderr);
      });
  // Time is stamped after the write, so a slow terminal does not bring the next redraw forward.
  lastDrawn = Clock::now();
  drawn = true;
}

void ProgressLine::Erase()
{
  const std::lock_guard lock(mutex);
  // When nothing is shown, no escape sequence is written, so destroying a line that never drew
  // leaves stderr untouched.
  if (!drawn) return;
  WithoutInterrupt(
      [&]
      {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
      });
  drawn = false;
}

void ProgressLine::StartPass()
{
  const std::lock_guard lock(mutex);
  started = Clock::now();
  lastDrawn = {};
}

double ProgressLine::Elapsed() const
{
  return std::chrono::duration<double>(Clock::now() - started).count();
}

bool ProgressWanted(bool quiet)
{
  return !quiet && ::isatty(STDERR_FILENO) != 0;
}

} // namespace kit::render
