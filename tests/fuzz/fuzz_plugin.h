// One Ombrix instance for a whole fuzzing run, made through the library's own entry inside the
// fuzzer with a host that offers no extensions, and the checks every target makes on it:
// parameter values inside their ranges, a saved state of 48 bytes (8 a parameter), output on
// the grid.
#pragma once

#include "clap/clap_abi.h"
#include "clap/clap_plugin_base.h"
#include "engine/ombrix_params.h"
#include "plugin/ombrix.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/in_process_host.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace kit::fuzz
{

inline constexpr std::uint32_t kParamCount = 6;
inline constexpr std::uint32_t kMaxFrames = 1024;

// Collects a state as the plug-in writes it.
struct CollectingStream
{
  CollectingStream()
  {
    record.ctx = this;
    record.write = [](const clap_ostream* stream, const void* buffer, std::uint64_t size) -> std::int64_t
    {
      auto& self = *static_cast<CollectingStream*>(stream->ctx);
      const auto* first = static_cast<const std::uint8_t*>(buffer);
      self.bytes.insert(self.bytes.end(), first, first + size);
      return std::int64_t(size);
    };
  }
  CollectingStream(const CollectingStream&) = delete;
  CollectingStream& operator=(const CollectingStream&) = delete;

  clap_ostream record {};
  std::vector<std::uint8_t> bytes;
};

// Serves fixed bytes whole.
struct WholeStream
{
  explicit WholeStream(std::vector<std::uint8_t> state)
      : bytes(std::move(state))
  {
    record.ctx = this;
    record.read = [](const clap_istream* stream, void* buffer, std::uint64_t size) -> std::int64_t
    {
      auto& self = *static_cast<WholeStream*>(stream->ctx);
      const std::uint64_t count = std::min<std::uint64_t>(size, self.bytes.size() - self.position);
      std::memcpy(buffer, self.bytes.data() + self.position, count);
      self.position += count;
      return std::int64_t(count);
    };
  }
  WholeStream(const WholeStream&) = delete;
  WholeStream& operator=(const WholeStream&) = delete;

  clap_istream record {};
  std::vector<std::uint8_t> bytes;
  std::size_t position = 0;
};

class FuzzPlugin
{
public:
  // The instance every input of the run uses, active at 48 kHz for blocks of up to kMaxFrames
  // and processing. Made once: building and activating an instance costs more than an input.
  static FuzzPlugin& Shared()
  {
    static FuzzPlugin shared;
    return shared;
  }

  [[nodiscard]] const clap_plugin* Plugin() const noexcept { return plugin; }
  [[nodiscard]] const clap_plugin_params& Params() const noexcept { return *params; }
  [[nodiscard]] const clap_plugin_state& State() const noexcept { return *state; }
  [[nodiscard]] const ui::Ombrix& Ombrix() const
  {
    return dynamic_cast<const ui::Ombrix&>(*static_cast<const ClapPluginBase*>(plugin->plugin_data));
  }

  // Puts every parameter back to its default through a state load, so that each input starts
  // from the same values; skipped when they are there already, as a load designs the filter.
  void LoadDefaults() const
  {
    if (SaveState() == defaults) return;
    WholeStream stream(defaults);
    Require(state->load(plugin, &stream.record), "the default state loads");
  }

  // The default value of a parameter, as its info gives it.
  [[nodiscard]] double DefaultValue(clap_id id) const
  {
    clap_param_info info {};
    Require(params->get_info(plugin, id, &info), "get_info answers for every parameter");
    return info.default_value;
  }

  // Every parameter's value lies inside the range its info gives.
  void CheckValuesInRange() const
  {
    for (std::uint32_t id = 0; id < kParamCount; ++id)
    {
      clap_param_info info {};
      double value = 0.0;
      Require(params->get_info(plugin, id, &info), "get_info answers for every parameter");
      Require(params->get_value(plugin, id, &value), "get_value answers for every parameter");
      Require(std::isfinite(value) && value >= info.min_value && value <= info.max_value,
              "a parameter value inside its range");
    }
  }

  [[nodiscard]] std::vector<std::uint8_t> SaveState() const
  {
    CollectingStream stream;
    Require(state->save(plugin, &stream.record), "state save succeeds");
    Require(stream.bytes.size() == 8 * kParamCount, "a saved state is 48 bytes");
    return stream.bytes;
  }

  // One stereo 64-bit block of frames frames (at most kMaxFrames) over the given input, with
  // the given events; checks that every output sample is finite and a code of the grid. A
  // period takes the "Target Bits" in force at its first frame, at most kPeriodFrames - 1 frames
  // before any frame of this block, so each sample must lie on the finest grid the parameter
  // held from then on (a coarser grid's codes lie on a finer one).
  void ProcessAndCheck(const std::vector<double>& left, const std::vector<double>& right, std::uint32_t frames,
                       const clap_input_events* events)
  {
    NoteGrid(framesDone, Ombrix().Processor().QuantScale());
    if (events)
      for (std::uint32_t i = 0; i < events->size(events); ++i)
      {
        const clap_event_header* header = events->get(events, i);
        if (!header || header->type != CLAP_EVENT_PARAM_VALUE || header->size < sizeof(clap_event_param_value)) continue;
        const auto* event = reinterpret_cast<const clap_event_param_value*>(header);
        if (event->param_id == kParamTargetBits) NoteGrid(framesDone + header->time, FinestScaleFor(event->value));
      }
    std::copy_n(left.begin(), frames, inLeft.begin());
    std::copy_n(right.begin(), frames, inRight.begin());
    double* inputs[] = { inLeft.data(), inRight.data() };
    double* outputs[] = { outLeft.data(), outRight.data() };
    Require(test::ProcessOnePort(plugin, inputs, 2, outputs, 2, frames, events, &discard) != CLAP_PROCESS_ERROR,
            "a well-formed block is processed");
    NoteGrid(framesDone + frames, Ombrix().Processor().QuantScale());
    const double scale = FinestGridSince(framesDone > kPeriodFrames ? framesDone - kPeriodFrames : 0);
    framesDone += frames;
    for (const std::vector<double>* channel : { &outLeft, &outRight })
      for (std::uint32_t i = 0; i < frames; ++i)
      {
        const double code = (*channel)[i] * scale;
        Require(std::isfinite(code), "every output sample is finite");
        Require(code == std::trunc(code), "every output sample is a code of the grid");
      }
  }

private:
  static constexpr std::uint64_t kPeriodFrames = 512;

  // The scale of the finest grid a "Target Bits" value can mean: the value as the parameter
  // takes it, rounded up; a value that is not finite as the finest grid of all.
  static double FinestScaleFor(double bits)
  {
    const double whole = std::isfinite(bits) ? std::clamp(std::ceil(bits), 6.0, 32.0) : 32.0;
    return std::ldexp(1.0, int(whole) - 1);
  }
  // From frame on, the grid scale was scale (events may come in any order of time).
  void NoteGrid(std::uint64_t frame, double scale)
  {
    const auto later = std::upper_bound(grids.begin(), grids.end(), frame,
                                        [](std::uint64_t at, const auto& grid) { return at < grid.first; });
    grids.emplace(later, frame, scale);
  }
  // The finest grid in force at any frame from frame on; what came before it is let go.
  double FinestGridSince(std::uint64_t frame)
  {
    std::size_t first = 0;
    while (first + 1 < grids.size() && grids[first + 1].first <= frame) ++first;
    grids.erase(grids.begin(), grids.begin() + std::ptrdiff_t(first));
    double finest = 0.0;
    for (const auto& grid : grids) finest = std::max(finest, grid.second);
    return finest;
  }

  FuzzPlugin()
  {
    discard.try_push = [](const clap_output_events*, const clap_event_header*) { return true; };
    Require(host.EntryReady(), "the entry initialises");
    plugin = host.CreatePlugin();
    Require(plugin && plugin->init(plugin), "an instance is made");
    params = static_cast<const clap_plugin_params*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
    state = static_cast<const clap_plugin_state*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
    Require(params && state, "params and state are offered");
    defaults = SaveState();
    Require(plugin->activate(plugin, 48000.0, 1, kMaxFrames) && plugin->start_processing(plugin), "it activates");
  }

  // Ends the run's instance before its host deinitialises the entry.
  ~FuzzPlugin()
  {
    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
  }

  test::InProcessHost host { "Ombrix fuzzer" };
  const clap_plugin* plugin = nullptr;
  const clap_plugin_params* params = nullptr;
  const clap_plugin_state* state = nullptr;
  clap_output_events discard {};
  std::vector<std::uint8_t> defaults;
  std::vector<double> inLeft = std::vector<double>(kMaxFrames);
  std::vector<double> inRight = std::vector<double>(kMaxFrames);
  std::vector<double> outLeft = std::vector<double>(kMaxFrames);
  std::vector<double> outRight = std::vector<double>(kMaxFrames);
  std::uint64_t framesDone = 0;                          // by every block so far
  std::vector<std::pair<std::uint64_t, double>> grids; // (from frame, grid scale), in frame order
};

// Input samples for a block: fuzzed doubles, or a quiet constant when the input has run out.
inline void TakeSamples(FuzzInput& input, std::vector<double>& channel, std::uint32_t frames)
{
  for (std::uint32_t i = 0; i < frames; ++i) channel[i] = input.Empty() ? 0.125 : input.Take<double>();
}

} // namespace kit::fuzz
