// ombrix-host: opens the Ombrix editor in a window of its own and plays a file, or the built-in
// demo, through the plug-in in real time, looping, printing each parameter change the editor
// makes. Standard input is read whole first, and played from memory. The first pass of the
// output may go to a WAV file, which appears only once that pass is complete. Closing the
// window (or its going), Ctrl-C, SIGTERM or SIGHUP ends it cleanly, a signal with 128 + its
// number; any failure, a lost X connection among them, and a stop before the output is
// complete, is one line and a non-zero exit.
#include "tools/host/main_loop.h"
#include "tools/host/plugin_library.h"
#include "tools/ombrix-host/editor_window.h"
#include "tools/ombrix-host/held_audio.h"
#include "tools/ombrix-host/host_options.h"
#include "tools/ombrix-host/live_player.h"
#include "tools/ombrix-host/live_wav_writer.h"
#include "tools/ombrix-host/looping_feed.h"
#include "tools/ombrix-host/param_text.h"
#include "tools/ombrix-host/stop_signals.h"
#include "tools/render/output_paths.h"
#include "tools/render/render_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

using namespace kit;
using namespace kit::live;

// How long the main loop waits at most before it tops up the audio thread's queue.
constexpr std::chrono::milliseconds kFeedInterval { 5 };
// The newest entries each list of the host's journal keeps.
constexpr std::size_t kJournalEntries = 64;

int Fail(const std::string& message)
{
  std::fprintf(stderr, "ombrix-host: %s\n", message.c_str());
  return 1;
}

// The output file and how much of the first pass it still waits for.
struct Recording
{
  std::unique_ptr<LiveWavWriter> writer;
  std::int64_t framesQueued = 0;
  std::int64_t framesWritten = 0;
};

// The same for a run that may have begun its output file: a file still open goes with it; one
// already complete stays.
int Fail(const std::string& message, Recording& recording)
{
  if (recording.writer && !recording.writer->IsClosed()) recording.writer->Discard();
  return Fail(message);
}

// The plug-in built with this program, else the per-user CLAP folder.
std::string DefaultPluginPath()
{
  std::error_code code;
  if (std::filesystem::exists(OMBRIX_BUILT_PLUGIN, code)) return OMBRIX_BUILT_PLUGIN;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.clap/Ombrix.clap";
}

// Everything one run holds, declared so that it comes down in the order a host closes:
// the editor first, then the audio thread, then the instance and its library.
struct Run
{
  std::unique_ptr<render::RenderSession> session;
  std::unique_ptr<LivePlayer> player;
  std::unique_ptr<EditorWindow> editor;
};

[[nodiscard]] bool FeedPlayer(LoopingFeed& feed, LivePlayer& player, Recording& recording, std::string& error)
{
  AudioBlock block;
  while (player.HasRoom())
  {
    if (!feed.Next(block, error)) return false;
    if (block.recorded) recording.framesQueued += block.frames;
    (void)player.Queue(block);
  }
  return true;
}

[[nodiscard]] bool WriteOutput(LivePlayer& player, const LoopingFeed& feed, Recording& recording, std::string& error)
{
  AudioBlock block;
  while (player.TakeOutput(block))
  {
    if (!recording.writer || recording.writer->IsClosed()) continue;
    if (!recording.writer->Write(block.samples.data(), block.frames, error)) return false;
    recording.framesWritten += block.frames;
  }
  if (player.LostFrames() > 0)
  {
    error = "the output fell behind and lost " + std::to_string(player.LostFrames()) + " frames";
    return false;
  }
  if (recording.writer && !recording.writer->IsClosed() && feed.FirstPassDone() &&
      recording.framesWritten == recording.framesQueued)
  {
    if (!recording.writer->Close(error)) return false;
    std::printf("ombrix-host: wrote %s (%lld frames)\n", recording.writer->Path().c_str(),
                static_cast<long long>(recording.framesWritten));
    std::fflush(stdout);
  }
  return true;
}

void PrintParamChanges(LivePlayer& player, const clap_plugin& plugin, LastParamValues& seen)
{
  const auto* params = static_cast<const clap_plugin_params*>(plugin.get_extension(&plugin, CLAP_EXT_PARAMS));
  ParamChange change;
  bool printed = false;
  while (player.TakeParamChange(change))
  {
    if (!seen.Changes(change)) continue;
    std::printf("%s\n", ParamChangeText(plugin, params, change).c_str());
    printed = true;
  }
  if (printed) std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
  HostOptions options;
  std::string error;
  if (!ParseHostOptions(argc, argv, options, error)) return Fail(error);
  if (options.help)
  {
    std::fputs(HostUsage().c_str(), stdout);
    return 0;
  }
  if (options.version)
  {
    std::printf("%s\n", HostVersion().c_str());
    return 0;
  }
  if (options.pluginPath.empty()) options.pluginPath = DefaultPluginPath();
  if (!options.outputPath.empty() && !render::CheckOutputPath(options.inputPath, options.outputPath, error))
    return Fail(error);
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return Fail("cannot open the X display; set DISPLAY");

  SourceOpener open;
  if (options.inputPath.empty())
    open = [](std::string&) { return render::DemoProgramme(); };
  else if (options.inputPath == "-")
  {
    // A pipe is read once: every pass plays what it held.
    const std::unique_ptr<render::AudioSource> stream = render::OpenAudioFile("-", error);
    if (!stream) return Fail(error);
    std::shared_ptr<const HeldAudio> held = HoldAudio(*stream, "standard input", kHeldBytesLimit, error);
    if (!held) return Fail(error);
    open = [held](std::string&) { return PlayHeld(held); };
  }
  else
    open = [path = options.inputPath](std::string& reason) { return render::OpenAudioFile(path, reason); };
  std::unique_ptr<render::AudioSource> source = open(error);
  if (!source) return Fail(error);
  const int channels = source->Channels();
  const double sampleRate = source->SampleRate();
  StopSignals stopSignals;
  if (!stopSignals.Valid()) return Fail("cannot watch for Ctrl-C");
  // Made before anything else can fail, so that an unwritable output is said at once.
  Recording recording;
  if (!options.outputPath.empty())
  {
    recording.writer = LiveWavWriter::Create(options.outputPath, channels, sampleRate, error);
    if (!recording.writer) return Fail(error);
  }

  Run run;
  host::HostConfig config;
  config.name = "ombrix-host";
  config.offered.timerSupport = true;
  config.offered.posixFdSupport = true;
  // Nothing reads the journal here; an evening's session keeps only a little of it.
  config.journalLimit = kJournalEntries;
  render::RenderOptions settings;
  settings.blockFrames = int(kBlockFrames);
  run.session = render::RenderSession::Start(host::PluginLibrary::Load(options.pluginPath, error), settings, *source,
                                             config, error);
  if (!run.session) return Fail(error, recording);
  const clap_plugin& plugin = *run.session->Plugin();
  run.editor = EditorWindow::Open(run.session->Host(), plugin, display, error);
  if (!run.editor) return Fail(error, recording);

  LastParamValues seen(plugin, static_cast<const clap_plugin_params*>(plugin.get_extension(&plugin, CLAP_EXT_PARAMS)));
  LoopingFeed feed(std::move(source), open);
  run.player = std::make_unique<LivePlayer>(*run.session, sampleRate);
  if (!FeedPlayer(feed, *run.player, recording, error)) return Fail(error, recording);
  bool ok = run.player->Start();
  if (!ok) error = "cannot start the audio thread";

  bool stop = false;
  int stoppedBy = 0; // the stop signal's number
  host::MainLoop loop(run.session->Host(), &plugin);
  loop.AddDescriptor(stopSignals.Descriptor(),
                     [&]
                     {
                       if (const int signalNumber = stopSignals.Take(); signalNumber != 0) stoppedBy = signalNumber;
                       stop = stop || stoppedBy != 0;
                     });
  // Wakes the loop for the window's events; they are read after every pass, since Xlib may
  // have queued some already.
  loop.AddDescriptor(run.editor->Window().Descriptor(), [] {});
  while (!stop && ok)
  {
    loop.RunOnce(kFeedInterval);
    run.editor->ApplyPendingResize();
    if (run.editor->Window().CloseRequested()) stop = true;
    if (run.editor->Window().ConnectionLost())
    {
      error = std::string("lost the X connection to ") + display;
      ok = false;
    }
    PrintParamChanges(*run.player, plugin, seen);
    if (run.player->Failed())
    {
      error = run.player->FailureText();
      ok = false;
    }
    ok = ok && FeedPlayer(feed, *run.player, recording, error) && WriteOutput(*run.player, feed, recording, error);
  }

  run.editor.reset();
  run.player->Stop();
  PrintParamChanges(*run.player, plugin, seen);
  ok = ok && WriteOutput(*run.player, feed, recording, error);
  // Only a whole first pass is the output asked for.
  const bool unwritten = recording.writer && !recording.writer->IsClosed();
  if (unwritten)
    error = (ok ? "stopped before the first pass ended" : error) + "; " + recording.writer->Path() + " was not written";
  if (!ok || unwritten) (void)Fail(error, recording);
  if (stoppedBy != 0) return 128 + stoppedBy;
  return ok && !unwritten ? 0 : 1;
}
