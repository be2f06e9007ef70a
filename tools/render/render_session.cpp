/*
 * Hosts one instance of the plug-in for ombrix-render and runs blocks of audio through it. Start
 * creates the host with the source's channel count, creates the instance, seeds it if a seed is
 * given, flushes the settings, then activates it and starts processing. Any failing step returns
 * null with a reason in error. Process splits interleaved frames into per-channel buffers, runs
 * the plug-in through ProcessChannels, and interleaves the result back. Blocks must not exceed
 * blockFrames, the size used for both the buffers and the activation.
 */
#include "tools/render/render_session.h"

#include "plugin/ombrix_seed.h"

#include <array>
#include <cmath>
#include <utility>

namespace kit::render
{

namespace
{

// Ids of the parameters the settings are written to before activation.
constexpr clap_id kDitherId = 0;
constexpr clap_id kPowerId = 1;
constexpr clap_id kBitsId = 2;
constexpr clap_id kCurveId = 4;
constexpr clap_id kAutoBlankId = 5;

} // namespace

RenderSession::RenderSession(std::unique_ptr<host::PluginLibrary> pluginLibrary, int channelCount,
                             std::int64_t blockFrames)
    : library(std::move(pluginLibrary))
    , channels(std::size_t(channelCount))
    , in(channels, std::vector<double>(std::size_t(blockFrames)))
    , out(channels, std::vector<double>(std::size_t(blockFrames)))
{
  // The pointers are taken once; in and out are never resized afterwards, so these stay valid for
  // the session's life.
  for (std::size_t c = 0; c < channels; ++c)
  {
    inPointers.push_back(in[c].data());
    outPointers.push_back(out[c].data());
  }
}

std::unique_ptr<RenderSession> RenderSession::Start(std::unique_ptr<host::PluginLibrary> library,
                                                    const RenderOptions& options, const AudioSource& source,
                                                    std::string& error)
{
  host::HostConfig config;
  config.name = "ombrix-render";
  return Start(std::move(library), options, source, std::move(config), error);
}

std::unique_ptr<RenderSession> RenderSession::Start(std::unique_ptr<host::PluginLibrary> library,
                                                    const RenderOptions& options, const AudioSource& source,
                                                    host::HostConfig config, std::string& error)
{
  if (!library) return nullptr;
  // The session owns the library from here on, so an early return releases it along with the
  // session.
  std::unique_ptr<RenderSession> session(new RenderSession(std::move(library), source.Channels(), options.blockFrames));
  // The plug-in picks its port configuration from the track's channel count.
  config.trackChannelCount = source.Channels();
  session->host = std::make_unique<host::Host>(config);
  session->plugin = host::PluginInstance::Create(*session->library, *session->host, error);
  if (!session->plugin) return nullptr;
  if (options.seed)
  {
    const auto* seed = session->plugin->Extension<clap_plugin_ombrix_seed>(CLAP_EXT_OMBRIX_SEED);
    // A seed counts as taken only when the extension exists, has a set function, and that function
    // returns true.
    if (!seed || !seed->set || !seed->set(session->plugin->Plugin(), *options.seed))
    {
      error = std::string("the plug-in takes no seed (it lacks ") + CLAP_EXT_OMBRIX_SEED + ")";
      return nullptr;
    }
  }

  // The booleans become 1.0 or 0.0, and the curve becomes its enumerator value, 0 or 1.
  const std::array<std::pair<clap_id, double>, 5> settings { { { kDitherId, options.dither ? 1.0 : 0.0 },
                                                               { kPowerId, double(options.power) },
                                                               { kBitsId, double(options.bits) },
                                                               { kCurveId, double(int(options.curve)) },
                                                               { kAutoBlankId, options.autoBlank ? 1.0 : 0.0 } } };
  session->plugin->FlushParams(settings);
  // The block size runs from a minimum of 1 frame to blockFrames, the size the buffers were made
  // for.
  if (!session->plugin->Activate(source.SampleRate(), 1, std::uint32_t(options.blockFrames)))
  {
    // The rate is rounded for the message: 44100.0 prints as 44100.
    error = "the plug-in refuses the sample rate " + std::to_string(std::lround(source.SampleRate())) + " Hz";
    return nullptr;
  }
  if (!session->plugin->StartProcessing())
  {
    error = "the plug-in would not start processing";
    return nullptr;
  }
  return session;
}

RenderSession::~RenderSession()
{
  if (!plugin) return;
  plugin->StopProcessing();
  plugin->Deactivate();
}

bool RenderSession::Process(const double* input, double* output, std::int64_t count, std::int64_t at,
                            std::string& error)
{
  const auto frames = std::size_t(count);
  // With 2 channels, frame 3's second channel is input[3 * 2 + 1], which is input[7].
  for (std::size_t f = 0; f < frames; ++f)
    for (std::size_t c = 0; c < channels; ++c) in[c][f] = input[f * channels + c];
  if (!ProcessChannels(inPointers.data(), outPointers.data(), count, at, error)) return false;
  // With a null output the plug-in still runs; its result is left in out.
  if (output)
    for (std::size_t f = 0; f < frames; ++f)
      for (std::size_t c = 0; c < channels; ++c) output[f * channels + c] = out[c][f];
  return true;
}

bool RenderSession::ProcessChannels(double* const* input, double* const* output, std::int64_t count, std::int64_t at,
                                    std::string& error)
{
  // Only CLAP_PROCESS_ERROR counts as failure; every other status is accepted.
  if (plugin->Process64(input, output, std::uint32_t(channels), std::uint32_t(count)) == CLAP_PROCESS_ERROR)
  {
    error = "the plug-in failed the block at frame " + std::to_string(at);
    return false;
  }
  return true;
}

} // namespace kit::render
