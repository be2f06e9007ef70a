/*
 * Runs one job from input to committed files. Output paths are checked before anything is opened.
 * The source is dithered through the plug-in, with a NoiseMeter seeing each block and a GridWriter
 * taking it into a pending file. Warnings are then gathered, and when a picture is wanted the
 * input is opened again for the editor's pass into a second pending file. Both files are committed
 * in one call. Any failure returns early with the reason already in outcome.failure, leaving
 * written false. Progress reaches the caller from the sink for "audio" and from CountedSource
 * reads for "editor".
 */
#include "tools/render/render_job.h"

#include "tools/render/audio_source.h"
#include "tools/render/editor_snapshot.h"
#include "tools/render/grid_writer.h"
#include "tools/render/interrupt_cleanup.h"
#include "tools/render/output_paths.h"
#include "tools/render/pending_file.h"
#include "tools/render/plugin_render.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace kit::render
{

namespace
{

// A source that tells how much of it has been read.
class CountedSource final : public AudioSource
{
public:
  // Takes channels, rate and length from the wrapped source; reads go straight through to it, and
  // done keeps the running sum of frames read.
  CountedSource(AudioSource& source, std::function<void(std::int64_t framesRead)> onRead)
      : AudioSource(source.Channels(), source.SampleRate(), source.Frames())
      , inner(source)
      , told(std::move(onRead))
  {
  }

  std::int64_t Read(double* interleaved, std::int64_t count) override
  {
    const std::int64_t got = inner.Read(interleaved, count);
    // told receives the running total, not this read's count: reads of 512 and then 300 frames
    // report 512, then 812. Empty reads report nothing.
    if (got > 0) told(done += got);
    return got;
  }

  std::int64_t ReadChannels(double* const* channelFrames, double* interleaved, std::int64_t count) override
  {
    const std::int64_t got = inner.ReadChannels(channelFrames, interleaved, count);
    if (got > 0) told(done += got);
    return got;
  }

private:
  AudioSource& inner;
  std::function<void(std::int64_t)> told;
  std::int64_t done = 0;
};

std::unique_ptr<AudioSource> Open(const std::string& input, std::string& error)
{
  // An empty input name selects the built-in demo, which takes no error argument.
  return input.empty() ? DemoProgramme() : OpenAudioFile(input, error);
}

// The frames the editor's pass runs through: up to the moment pictured.
std::int64_t SnapshotFrames(const RenderOptions& options, const AudioSource& source)
{
  // A negative moment means none was given: the middle, by integer halving, so 44101 frames give
  // 22050.
  if (options.snapshotAt < 0.0) return source.Frames() / 2;
  // Seconds become frames, rounded: 2.5 s at 48000 Hz is 120000 frames, capped at the source's
  // length.
  return std::min(source.Frames(), std::int64_t(std::llround(options.snapshotAt * source.SampleRate())));
}

// The warnings of a finished audio pass, one line each.
std::vector<std::string> PassWarnings(const std::string& inputName, const std::string& output, int bits,
                                      const AudioSource& source, const GridWriter& writer, const NoiseReport& noise)
{
  std::vector<std::string> warnings;
  // Each check is its own if, so one pass can give several warnings, listed in this order.
  if (const std::string shortfall = source.Shortfall(); !shortfall.empty())
    warnings.push_back("premature end of " + inputName + ": " + shortfall);
  if (const std::string disagreement = source.LengthDisagreement(); !disagreement.empty())
    warnings.push_back("the header of " + inputName + " states " + disagreement + "; all were read");
  if (noise.nonFiniteInputs > 0)
    warnings.push_back(inputName + " holds " + std::to_string(noise.nonFiniteInputs) +
                       " samples that are not finite (NaN or infinity)");
  if (noise.clippedInputs > 0)
    warnings.push_back(inputName + " holds " + std::to_string(noise.clippedInputs) +
                       " samples beyond full scale, clipped to it before dithering");
  if (writer.Clamped() > 0)
    warnings.push_back(std::to_string(writer.Clamped()) + " samples of " + output + " clamped at the ends of the " +
                       std::to_string(bits) + "-bit grid");
  // Said only when dithering changed the input: with dither off it comes out as it went in.
  if (noise.inputOnGrid && noise.rms > 0.0)
    warnings.push_back(inputName + " is already at or below " + std::to_string(bits) +
                       " bits: dithering only adds noise to it");
  for (const std::string& tag : writer.TagsLeftOut())
    warnings.push_back(output + " cannot hold the " + tag + " of " + inputName + "; left out");
  return warnings;
}

} // namespace

JobOutcome RenderJob(const RenderOptions& options, const std::string& input, const std::string& output,
                     const PassProgress& progress)
{
  JobOutcome outcome;
  const bool picture = !options.snapshotPath.empty();
  // error aliases outcome.failure, so every helper that fails writes its reason straight into the
  // returned outcome.
  std::string& error = outcome.failure;
  // A batch names its outputs itself: it replaces none unless told to.
  const bool keepExisting = !options.outputFolder.empty() && !options.overwrite;
  // Every path check runs before any file is made or read, and evaluation stops at the first
  // failing check.
  if (!CheckOutputFormat(output, options.bits, error) || !CheckOutputPath(input, output, error) ||
      (keepExisting && !CheckNothingThere(output, error)) ||
      (picture && !CheckSnapshotPath(options.snapshotPath, input, output, error)))
    return outcome;

  OutputInFlight audioInFlight(output);
  std::unique_ptr<OutputInFlight> pictureInFlight;
  std::unique_ptr<PendingFile> pictureFile;
  if (picture)
  {
    pictureInFlight = std::make_unique<OutputInFlight>(options.snapshotPath);
    // Made now: a picture that cannot be written is said before anything is rendered.
    pictureFile = PendingFile::Create(options.snapshotPath, error);
    if (!pictureFile)
    {
      // The words "the snapshot " go after a leading "cannot write ", else at the start: "cannot
      // write x.png" becomes "cannot write the snapshot x.png".
      error.insert(error.starts_with("cannot write ") ? std::string("cannot write ").size() : 0, "the snapshot ");
      return outcome;
    }
  }

  std::unique_ptr<AudioSource> source = Open(input, error);
  if (!source) return outcome;
  std::unique_ptr<GridWriter> writer = GridWriter::Create(
      output, options.bits, source->Channels(), source->SampleRate(), source->Frames(), source->Tags(), error);
  if (!writer) return outcome;
  if (keepExisting) writer->Pending().KeepExisting();
  NoiseMeter meter(source->Channels(), source->SampleRate(), options.bits, source->Frames());

  // Timing starts just before the plug-in run, so outcome.seconds covers the audio pass only, not
  // the picture.
  const auto started = std::chrono::steady_clock::now();
  std::int64_t done = 0;
  const std::int64_t total = source->Frames();
  const double rate = source->SampleRate();
  const BlockMeasure measure = [&](const double* const* in, const double* const* out, std::int64_t frames)
  { meter.Add(in, out, frames); };
  // done grows only after a successful write, so it counts frames the writer took, and progress
  // follows it.
  const BlockSink sink = [&](const double* const* out, std::int64_t frames, std::string& reason)
  {
    if (!writer->Write(out, frames, reason)) return false;
    done += frames;
    progress("audio", done, total, rate);
    return true;
  };
  progress("audio", 0, total, rate);
  // Finish is reached only when the whole render succeeded; either failure leaves the error
  // already set.
  if (!RenderThroughPlugin(options.pluginPath, options, *source, measure, sink, error) || !writer->Finish(error))
    return outcome;
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  outcome.frames = done;
  outcome.channels = source->Channels();
  outcome.sampleRate = rate;
  outcome.clamped = writer->Clamped();
  outcome.noise = meter.Report();
  outcome.warnings =
      PassWarnings(input.empty() ? "the demo" : input, output, options.bits, *source, *writer, outcome.noise);
  // The first source is released before the input is opened a second time.
  source.reset();

  std::vector<PendingFile*> files;
  if (picture)
  {
    // The editor sees the same programme again, from its start, in an instance of its own.
    std::unique_ptr<AudioSource> again = Open(input, error);
    if (!again) return outcome;
    const std::int64_t pictured = SnapshotFrames(options, *again);
    // A moment exactly at the end gives no warning; past it, SnapshotFrames has already capped the
    // frames to the source's length.
    if (options.snapshotAt * again->SampleRate() > double(again->Frames()))
    {
      char at[32];
      char end[32];
      std::snprintf(at, sizeof at, "%g", options.snapshotAt);
      std::snprintf(end, sizeof end, "%.2f", double(again->Frames()) / again->SampleRate());
      outcome.warnings.push_back(std::string("--snapshot-at ") + at + " s is past the end of " + input + " (" + end +
                                 " s): the editor is pictured at its end");
    }
    CountedSource counted(*again, [&](std::int64_t framesRead)
                          { progress("editor", std::min(framesRead, pictured), pictured, again->SampleRate()); });
    progress("editor", 0, pictured, again->SampleRate());
    RenderOptions drawing = options;
    // The editor draws into the pending file's temporary path; on failure that path is swapped
    // back, in the message, for the one the user gave.
    drawing.snapshotPath = pictureFile->TemporaryPath();
    if (!RenderEditorSnapshot(drawing, counted, outcome.snapshotWidth, outcome.snapshotHeight, error))
    {
      if (const std::size_t at = error.find(drawing.snapshotPath); at != std::string::npos)
        error.replace(at, drawing.snapshotPath.size(), options.snapshotPath);
      return outcome;
    }
    files.push_back(pictureFile.get());
  }
  // The picture, when present, comes first in the list and the audio file last.
  files.push_back(&writer->Pending());
  WithoutInterrupt(
      [&]
      {
        // audioInFlight and pictureInFlight are told Written only when the commit succeeded.
        outcome.written = CommitTogether(files, error);
        if (!outcome.written) return;
        audioInFlight.Written();
        if (pictureInFlight) pictureInFlight->Written();
      });
  return outcome;
}

} // namespace kit::render
