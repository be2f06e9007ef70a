/*
 * Plays source through the plug-in linked into this program up to the snapshot frame, then paints
 * its editor and writes the picture as PNG. The session is started first, then the editor is
 * opened at the requested scale, which fixes width and height. The input is then processed block
 * by block, and only after that is paint called. Between blocks, session Idle calls and editor
 * ticks fall due on their own schedules, counted in frames.
 */
#include "tools/render/editor_snapshot.h"

#include "plugin/ombrix_editor_picture.h"
#include "tools/render/png_file.h"
#include "tools/render/render_session.h"

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" const clap_plugin_entry clap_entry;

namespace kit::render
{

namespace
{

constexpr double kTimerSeconds = 0.020;   // the plug-in's main-thread timer
constexpr double kDisplaySeconds = 0.015; // the editor's display tick

} // namespace

bool RenderEditorSnapshot(const RenderOptions& options, AudioSource& source, int& widthPixels, int& heightPixels,
                          std::string& error)
{
  std::unique_ptr<RenderSession> session =
      RenderSession::Start(host::PluginLibrary::FromEntry(clap_entry, "ombrix-render", error), options, source, error);
  if (!session) return false;
  const clap_plugin* plugin = session->Plugin();
  const auto* picture = static_cast<const clap_plugin_ombrix_editor_picture_t*>(
      plugin->get_extension(plugin, CLAP_EXT_OMBRIX_EDITOR_PICTURE));
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (!picture || !picture->open(plugin, double(options.snapshotScale), &width, &height))
  {
    error = "the plug-in's editor would not open";
    return false;
  }

  const double rate = source.SampleRate();
  // At 48000 Hz, a snapshotAt of 1.5 gives frame 72000, cut to the input's length; a negative one
  // takes half the length.
  const std::int64_t end = options.snapshotAt < 0.0
                               ? source.Frames() / 2
                               : std::min(source.Frames(), std::int64_t(std::llround(options.snapshotAt * rate)));
  const auto block = std::int64_t(options.blockFrames);
  std::vector<double> input(std::size_t(block) * std::size_t(source.Channels()));
  // Blocks end where a timer or a display tick falls due, so both come at their audio time.
  auto due = [rate](std::int64_t count, double period)
  { return std::int64_t(std::llround(double(count) * period * rate)); };
  std::int64_t done = 0;
  std::int64_t timers = 1;
  std::int64_t ticks = 1;
  while (done < end)
  {
    // At 48000 Hz, timers fall due at 960, 1920, ... and ticks at 720, 1440, ...: blocks end at
    // 720, 960, 1440, 1920, each also capped at block frames.
    const std::int64_t next = std::min({ end, due(timers, kTimerSeconds), due(ticks, kDisplaySeconds) });
    const std::int64_t count = source.Read(input.data(), std::clamp<std::int64_t>(next - done, 1, block));
    if (count <= 0)
    {
      error = "cannot read the input after frame " + std::to_string(done);
      return false;
    }
    if (!session->Process(input.data(), nullptr, count, done, error)) return false;
    done += count;
    for (; due(timers, kTimerSeconds) <= done; ++timers) session->Idle();
    // Only the last frame is seen: the ticks before it advance the analysis and paint nothing.
    for (; due(ticks, kDisplaySeconds) <= done; ++ticks) picture->tick(plugin);
  }
  // Four bytes per pixel, rows of width pixels, sized from what open returned.
  std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4u);
  if (!picture->paint(plugin, pixels.data(), width, height) || !WritePngFile(options.snapshotPath, pixels, width, height))
  {
    error = "cannot write the snapshot " + options.snapshotPath;
    return false;
  }
  widthPixels = int(width);
  heightPixels = int(height);
  return true;
}

} // namespace kit::render
