// ombrix-render: dithers an audio file, or the built-in demo, through the Ombrix plug-in and
// reports the noise it added; with -o, several files at once into a folder. Nothing but the
// outputs named is ever written, and each only when its whole run succeeded. One clear line
// and a non-zero exit on any failure; warnings on stderr; progress on a terminal.
#include "tools/render/interrupt_cleanup.h"
#include "tools/render/output_paths.h"
#include "tools/render/progress_line.h"
#include "tools/render/render_job.h"
#include "tools/render/render_options.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace kit::render;

constexpr const char* kProgram = "ombrix-render";

// Lines on stderr come whole, never mixed with the one a stop signal prints.
int Fail(const std::string& message)
{
  WithoutInterrupt([&] { std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str()); });
  return 1;
}

void Warn(const std::vector<std::string>& warnings)
{
  WithoutInterrupt(
      [&]
      {
        for (const std::string& warning : warnings) std::fprintf(stderr, "%s: WARN: %s\n", kProgram, warning.c_str());
      });
}

// The first error that kept the report from stdout (a full disk, a closed pipe), 0 for none.
int reportError = 0;

void FlushReport()
{
  if (std::fflush(stdout) != 0 && reportError == 0) reportError = errno;
}

// 0 when everything printed on stdout reached it; else 1 and a line saying so and what was done
// all the same.
int ReportWritten(const std::string& done)
{
  FlushReport();
  if (reportError == 0 && !std::ferror(stdout)) return 0;
  return Fail("cannot write the report to standard output: " +
              std::string(std::strerror(reportError ? reportError : EIO)) + " (" + done + ")");
}

// Beside this program, else the per-user CLAP folder.
std::string DefaultPluginPath()
{
  std::error_code code;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", code);
  if (!code)
  {
    const std::filesystem::path beside = self.parent_path() / "Ombrix.clap";
    if (std::filesystem::exists(beside, code)) return beside.string();
  }
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.clap/Ombrix.clap";
}

std::string SettingsText(const RenderOptions& options)
{
  std::string text = std::to_string(options.bits) + " bits, power " + std::to_string(options.power) + ", dither " +
                     (options.dither ? "on" : "off") + ", curve " +
                     (options.curve == ShapingCurve::kItu468 ? "ITU-R 468" : "classic");
  if (options.autoBlank) text += ", auto blank on";
  if (options.seed) text += ", seed " + std::to_string(*options.seed);
  return text;
}

// The classic curve's designs stop at this rate: above it nothing is shaped.
constexpr double kClassicHighestRate = 96000.0;

// The added noise as the ear weighs it, against plain TPDF at the same depth, so that curves
// and powers can be compared on the user's own material.
void PrintItu468Line(const RenderOptions& options, const JobOutcome& run)
{
  const NoiseReport& noise = run.noise;
  std::printf("  ITU-R 468 noise   ");
  if (!noise.bandsMeasured)
    std::printf("(the input is too short to measure)\n");
  else if (noise.itu468Db <= -300.0)
    std::printf("none added\n");
  else
    std::printf("%+.2f dB re plain TPDF (weighted, cut at 20 kHz)\n", noise.itu468Db);
  if (options.curve == ShapingCurve::kClassic && options.power > 0 && run.sampleRate > kClassicHighestRate)
    std::printf("                    the classic curve shapes nothing above 96 kHz: --curve 468 shapes at this rate\n");
}

void PrintReport(const RenderOptions& options, const std::string& output, const JobOutcome& run)
{
  const NoiseReport& noise = run.noise;
  const double audioSeconds = run.sampleRate > 0 ? double(run.frames) / run.sampleRate : 0.0;
  std::printf("ombrix-render: %s\n", output.c_str());
  std::printf("  frames            %lld (%.2f s)\n", static_cast<long long>(run.frames), audioSeconds);
  std::printf("  channels          %d\n", run.channels);
  std::printf("  sample rate       %.0f Hz\n", run.sampleRate);
  std::printf("  block size        %d frames\n", options.blockFrames);
  std::printf("  settings          %s\n", SettingsText(options).c_str());
  std::printf("  wall time         %.3f s (%.1f x real time)\n", run.seconds,
              run.seconds > 0 ? audioSeconds / run.seconds : 0.0);
  std::printf("  clipped input     %lld samples beyond full scale\n", static_cast<long long>(noise.clippedInputs));
  std::printf("  clamped samples   %lld at the ends of the %d-bit grid\n", static_cast<long long>(run.clamped),
              options.bits);
  std::printf("  non-finite input  %lld samples\n", static_cast<long long>(noise.nonFiniteInputs));
  std::printf("  added noise       %.2f dBFS RMS, %.3f LSB RMS\n", noise.rmsDbfs, noise.rmsLsb);
  if (!noise.bandsMeasured)
    std::printf("  noise by octave   (the input is too short to measure)\n");
  else
  {
    std::printf("  noise by octave  ");
    const double nyquist = run.sampleRate / 2;
    for (std::size_t b = 0; b < kOctaveCentresHz.size(); ++b)
    {
      const double hz = kOctaveCentresHz[b];
      if (hz / std::numbers::sqrt2 >= nyquist) break;
      if (hz < 1000)
        std::printf(" %.0f Hz", hz);
      else
        std::printf(" %.0fk", hz / 1000);
      // A band that Nyquist cuts holds only the part below it, and says so.
      if (hz * std::numbers::sqrt2 > nyquist) std::printf(" (partial, to %g kHz)", nyquist / 1000);
      std::printf(" %.1f", noise.bandDbfs[b]);
    }
    std::printf(" dBFS\n");
  }
  PrintItu468Line(options, run);
  if (!options.snapshotPath.empty())
    std::printf("  editor snapshot   %s (%d x %d pixels)\n", options.snapshotPath.c_str(), run.snapshotWidth,
                run.snapshotHeight);
}

int RenderOne(const RenderOptions& options)
{
  ProgressLine line(kProgram, ProgressWanted(options.quiet));
  std::string currentPass;
  const PassProgress progress = [&](const std::string& pass, std::int64_t done, std::int64_t total, double rate)
  {
    if (pass != currentPass)
    {
      currentPass = pass;
      line.StartPass();
    }
    if (line.Due()) line.Show(PassText(pass, done, total, rate, line.Elapsed()));
  };
  const std::string input = options.demo ? std::string() : options.inputs[0];
  const JobOutcome run = RenderJob(options, input, options.outputPath, progress);
  line.Erase();
  if (!run.written) return Fail(run.failure);
  Warn(run.warnings);
  // Whole or not begun when a stop signal ends the run.
  WithoutInterrupt(
      [&]
      {
        if (!options.quiet) PrintReport(options, options.outputPath, run);
        FlushReport();
      });
  return ReportWritten(options.outputPath + " was written");
}

// Several inputs into a folder, one file per processor at a time; each file's report line as
// it is done, a summary at the end, and exit status 1 when any failed.
int RenderBatch(const RenderOptions& options)
{
  std::vector<std::string> outputs;
  for (const std::string& input : options.inputs)
    outputs.push_back(OutputInFolder(options.outputFolder, input, options.bits));
  std::string error;
  if (!CheckBatchOutputs(options.outputFolder, options.inputs, outputs, options.overwrite, error)) return Fail(error);
  PlanOutputs(outputs);

  const std::size_t count = options.inputs.size();
  const std::size_t wanted =
      options.jobs > 0 ? std::size_t(options.jobs) : std::max<std::size_t>(1, std::thread::hardware_concurrency());
  const std::size_t jobs = std::min(wanted, count);
  const auto started = std::chrono::steady_clock::now();
  ProgressLine line(kProgram, ProgressWanted(options.quiet));
  std::mutex said; // guards the lines below and the counts
  std::size_t written = 0;
  std::size_t failed = 0;
  std::atomic<std::size_t> next { 0 };
  std::atomic<std::int64_t> millisecondsOfAudio { 0 };
  const auto show = [&]
  {
    if (!line.Due()) return;
    const double audio = double(millisecondsOfAudio.load(std::memory_order_relaxed)) / 1000.0;
    char text[160];
    std::snprintf(text, sizeof text, "%zu of %zu files done, %s of audio, %.0fx", written + failed, count,
                  ClockText(audio).c_str(), audio / std::max(line.Elapsed(), 1e-3));
    line.Show(text);
  };
  const auto work = [&]
  {
    for (std::size_t i = next++; i < count; i = next++)
    {
      std::int64_t counted = 0;
      const PassProgress progress = [&](const std::string& pass, std::int64_t done, std::int64_t, double rate)
      {
        if (pass != "audio" || rate <= 0) return;
        const auto milliseconds = std::int64_t(double(done) * 1000.0 / rate);
        millisecondsOfAudio += milliseconds - counted;
        counted = milliseconds;
        const std::lock_guard lock(said);
        show();
      };
      const JobOutcome run = RenderJob(options, options.inputs[i], outputs[i], progress);
      const std::lock_guard lock(said);
      line.Erase();
      if (!run.written)
      {
        ++failed;
        Fail(run.failure);
        continue;
      }
      ++written;
      Warn(run.warnings);
      if (!options.quiet)
        std::printf(
            "ombrix-render: %s -> %s: %.2f s, %s, added noise %.2f dBFS RMS (%.3f LSB), %lld clipped, %lld clamped\n",
            options.inputs[i].c_str(), outputs[i].c_str(), double(run.frames) / run.sampleRate,
            SettingsText(options).c_str(), run.noise.rmsDbfs, run.noise.rmsLsb,
            static_cast<long long>(run.noise.clippedInputs), static_cast<long long>(run.clamped));
      FlushReport();
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t j = 1; j < jobs; ++j) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  line.Erase();

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (failed > 0)
  {
    std::fprintf(stderr, "%s: %zu of %zu files written, %zu failed (%.1f s)\n", kProgram, written, count, failed,
                 seconds);
    return 1;
  }
  WithoutInterrupt(
      [&]
      {
        if (!options.quiet) std::printf("%s: %zu of %zu files written (%.1f s)\n", kProgram, written, count, seconds);
        FlushReport();
      });
  return ReportWritten(std::to_string(written) + " of " + std::to_string(count) + " files were written");
}

} // namespace

int main(int argc, char** argv)
{
  // Before any other thread: the signals go to the thread that cleans up.
  StartInterruptCleanup(kProgram);
  RenderOptions options;
  std::string error;
  if (!ParseRenderOptions(argc, argv, options, error)) return Fail(error);
  if (options.help)
  {
    std::fputs(RenderUsage().c_str(), stdout);
    return 0;
  }
  if (options.version)
  {
    std::printf("%s\n", RenderVersion().c_str());
    return 0;
  }
  if (options.pluginPath.empty()) options.pluginPath = DefaultPluginPath();
  return options.outputFolder.empty() ? RenderOne(options) : RenderBatch(options);
}
