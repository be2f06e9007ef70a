/*
 * Carries the instance from creation through Init and Activate, answers the host's latency, tail
 * and render queries, and runs the 20 ms tick and the display tick from the main thread. Init
 * picks a channel layout and starts the tick timer, which is a host timer when the host offers one
 * and a ticker thread otherwise. Latency changes made while active are held in pendingLatency and
 * take effect in the next Activate after a restart request. OnDestroying stops both ticks and the
 * watched descriptor, then applies any record changes that were left waiting.
 */
#include "clap/clap_binding.h"

#include "clap/clap_timers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace kit
{

namespace
{

constexpr std::uint32_t kTickIntervalMs = 20;

// "major.minor.patch" packed as major × 65536 + minor × 256 + patch; missing parts count 0.
std::int32_t PackHostVersion(const char* text) noexcept
{
  if (!text || !*text) return 0;
  int major = 0;
  int minor = 0;
  int patch = 0;
  if (std::sscanf(text, "%d.%d.%d", &major, &minor, &patch) < 1) return 0;
  // The sum is built in unsigned arithmetic, so large or negative parts wrap rather than overflow
  // a signed int. For example, "1.2.3" packs to 65536 + 512 + 3 = 66051.
  const auto wrapped = std::uint32_t(major) * 65536u + std::uint32_t(minor) * 256u + std::uint32_t(patch);
  return std::int32_t(wrapped);
}

} // namespace

IClapBinding::IClapBinding(const PluginConfig& config, const PluginCreateInfo& info)
    : IHostBase(config, kApiClap)
    , IProcessor(config)
    , ClapPluginBase(info.descriptor, info.host)
    , zoomOneWidth(config.editorWidth)
    , zoomOneHeight(config.editorHeight)
    , midiOutList(kOutputListStep)
    , sysExOutList(kOutputListStep)
    , pointers32(std::size_t(std::max(ChannelRecordCount(kInput), ChannelRecordCount(kOutput))))
    , pointers64(pointers32.size())
{
  // A host without a name is recorded with an empty name.
  const char* name = info.host && info.host->name ? info.host->name : "";
  SetHost(name, PackHostVersion(info.host ? info.host->version : nullptr));
}

IClapBinding::~IClapBinding()
{
  if (displayTimer) displayTimer->Stop();
  if (timer) timer->Stop();
}

bool IClapBinding::Init()
{
  // Setting this first means that if no selection below succeeds, the first layout stays chosen.
  selectedConfig = 0;
  const clap_host_track_info* trackInfo = hostLink.trackInfo;
  if (trackInfo && trackInfo->get)
  {
    clap_track_info track {};
    // A channel count the host does not flag as valid may be left over from another track.
    if (trackInfo->get(hostLink.host, &track) && (track.flags & CLAP_TRACK_INFO_HAS_AUDIO_CHANNEL) != 0)
    {
      // Clamping keeps a bogus host count within 0 to 65536 before matching. When no layout
      // matches that count, stereo is tried as the fallback.
      const int channels = std::clamp(track.audio_channel_count, 0, 1 << 16);
      if (!SelectChannelConfig(channels) && channels != 2) (void)SelectChannelConfig(2);
    }
    else
      (void)SelectChannelConfig(2);
  }
  else
  {
    if (trackInfo) ReportPartialHostExtension("clap_host_track_info is partially implemented");
    (void)SelectChannelConfig(2);
  }
  StartTimer();
  return true;
}

bool IClapBinding::Activate(double rate, std::uint32_t minFrames, std::uint32_t maxFrames)
{
  // NaN, infinite and non-positive rates are refused, as are inverted frame bounds. maxFrames must
  // fit an int, because ApplyMaxBlockSize takes one.
  if (!std::isfinite(rate) || rate <= 0.0 || minFrames > maxFrames ||
      maxFrames > std::uint32_t(std::numeric_limits<std::int32_t>::max()))
    return false;
  // Any exception from the setup steps becomes a failed activation instead of escaping into the
  // host.
  try
  {
    ApplyMaxBlockSize(int(maxFrames));
    SetSampleRate(rate);
    OnActivate(true);
    OnAllParamsReset(ChangeSource::kReset);
    ResetProcessing();
  }
  catch (...)
  {
    return false;
  }
  hostTailUsable = false;
  silentFrames = 0;

  // A latency change reported while active is applied here, between activations. The base
  // UpdateLatency is called so the override does not queue it again. Clearing restartRequested
  // lets a later change ask for a restart once more.
  if (latencyPending)
  {
    if (pendingLatency != latency)
    {
      IProcessor::UpdateLatency(pendingLatency);
      const clap_host_latency* hostLatency = hostLink.latency;
      if (hostLatency)
      {
        if (hostLatency->changed)
          hostLatency->changed(hostLink.host);
        else
          ReportPartialHostExtension("clap_host_latency is partially implemented");
      }
    }
    latencyPending = false;
    restartRequested = false;
  }
  return true;
}

void IClapBinding::Deactivate()
{
  OnActivate(false);
}

void IClapBinding::Reset()
{
  ResetProcessing();
}

void IClapBinding::OnMainThread()
{
  // Taking the requests clears them even when this callback returns early, so the tickers can ask
  // again.
  const std::uint32_t due = tickRequests.Take();
  // Ticks the host calls back for on another thread are dropped, not run there: they touch the
  // editor's window and empty queues the main thread empties. The next tick asks again; record
  // changes wait for the next callback on the main thread.
  if (IsDestroying() || HostSaysNotMainThread()) return;
  ApplyRecordChanges();
  if (due & TickRequests::kHostTick) RunHostTick();
  if (due & TickRequests::kDisplayTick) RunDisplayTick();
}

const void* IClapBinding::PluginSpecificExtension(std::string_view)
{
  return nullptr;
}

bool IClapBinding::DraftExtensionsEnabled() const
{
  return false;
}

bool IClapBinding::ImplementsLatency() const
{
  return true;
}

std::uint32_t IClapBinding::LatencyGet()
{
  return std::uint32_t(std::max(latency, 0));
}

bool IClapBinding::ImplementsTail() const
{
  return true;
}

std::uint32_t IClapBinding::TailGet()
{
  // The largest int32 tail maps to the largest uint32, which CLAP reads as an endless tail;
  // negative tails report 0.
  if (tailLength == std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::uint32_t>::max();
  return std::uint32_t(std::max(tailLength, 0));
}

bool IClapBinding::ImplementsRender() const
{
  return true;
}

bool IClapBinding::RenderHasHardRealtimeRequirement()
{
  return false;
}

bool IClapBinding::RenderSetMode(clap_plugin_render_mode mode)
{
  if (mode == CLAP_RENDER_REALTIME)
  {
    SetRenderingOffline(false);
    return true;
  }
  if (mode == CLAP_RENDER_OFFLINE)
  {
    // Offline rendering is refused whenever an override demands hard real time.
    if (RenderHasHardRealtimeRequirement()) return false;
    SetRenderingOffline(true);
    return true;
  }
  // An unknown mode is reported both to OnMisbehaviour and to the host's log, and is then refused.
  const std::string message = "host called clap_plugin_render.set_mode with an unknown mode : " + std::to_string(mode);
  OnMisbehaviour(CLAP_LOG_HOST_MISBEHAVING, message);
  HostLog(CLAP_LOG_HOST_MISBEHAVING, message);
  return false;
}

bool IClapBinding::ImplementsTimerSupport() const
{
  const clap_host_timer_support* support = hostLink.timerSupport;
  return support && support->register_timer && support->unregister_timer;
}

void IClapBinding::OnTimer(clap_id id)
{
  if (id == CLAP_INVALID_ID || IsDestroying()) return;
  // While this scope lives, InsideHostCallback is true, so display tick or descriptor changes
  // requested during the tick are deferred instead of touching the host's records.
  const HostCallbackScope inside(hostCallbackDepth);
  if (id == timerId)
    RunHostTick();
  else if (id == displayTimerId)
    RunDisplayTick();
}

void IClapBinding::OnDestroying()
{
  if (timer) timer->Stop();
  StopDisplayTick();
  UnwatchDescriptor();
  // Deferred unregistrations are carried out now, because no later main-thread callback will come
  // to apply them.
  ApplyRecordChanges();
}

void IClapBinding::ReleaseEditor()
{
  DeleteEditorGraphics();
}

void IClapBinding::StartTimer()
{
  if (timer) return;
  if (ImplementsTimerSupport())
  {
    std::unique_ptr<HostTimer> hostTimer = HostTimer::Start(hostLink.host, hostLink.timerSupport, kTickIntervalMs);
    if (hostTimer)
    {
      // timerId is set only for a host timer, so OnTimer ignores ids that belong to no registered
      // timer.
      timerId = hostTimer->Id();
      timer = std::move(hostTimer);
      return;
    }
  }
  // Fallback when the host runs no timers, or when registration fails: a ticker thread marks the
  // host tick due and asks for a main-thread callback.
  timer = TickerTimer::Start(
      hostLink.host, [this] { return MarkTickDue(TickRequests::kHostTick); }, kTickIntervalMs);
}

bool IClapBinding::MarkTickDue(TickRequests::Tick tick) noexcept
{
  return tickRequests.MarkDue(tick) && !IsDestroying();
}

bool IClapBinding::SelectChannelConfig(int channelCount)
{
  for (std::size_t i = 0; i < layouts.size(); ++i)
  {
    const ChannelLayout& layout = layouts[i];
    // Matching takes the first fitting layout. For channelCount 2 with layouts 1-1 then 2-2, index
    // 1 is chosen.
    if (layout.outputBuses.empty() || layout.outputBuses[0].channelCount != channelCount) continue;
    const bool inputMatches = !layout.inputBuses.empty() && layout.inputBuses[0].channelCount == channelCount;
    // When pluginKind is 1, a layout with no input bus, or a first input of 0 channels, also
    // matches on its output alone.
    const bool instrumentWithoutInput =
        pluginKind == 1 && (layout.inputBuses.empty() || layout.inputBuses[0].channelCount == 0);
    if (inputMatches || instrumentWithoutInput)
    {
      selectedConfig = std::int32_t(i);
      return true;
    }
  }
  return false;
}

void IClapBinding::UpdateLatency(int frames)
{
  // The new value is compared with the pending one if any, so repeating the same change queues
  // nothing.
  if (frames == (latencyPending ? pendingLatency : latency)) return;
  pendingLatency = frames;
  latencyPending = true;
  // Only one restart request is posted per pending change. While inactive, the value simply waits
  // for Activate.
  if (IsActive() && !restartRequested)
  {
    restartRequested = true;
    PostToMainThread(
        [this]
        {
          const clap_host* host = hostLink.host;
          // The posted call checks again, because the instance may be destroyed or the host may
          // lack request_restart.
          if (!IsDestroying() && host && host->request_restart) host->request_restart(host);
        });
  }
}

void IClapBinding::UpdateTailLength(int frames)
{
  tailLength = frames;
  // The change is flagged for the host only while hostTailUsable is set, and Activate clears that
  // flag.
  if (hostTailUsable) tailChanged = true;
}

void IClapBinding::ReportPartialHostExtension(std::string_view text) const
{
  HostLog(CLAP_LOG_HOST_MISBEHAVING, text);
}

} // namespace kit
