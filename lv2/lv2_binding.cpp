/*
 * Binds the plug-in to LV2: numbers its ports, takes the buffers the host connects, and runs
 * blocks in pieces no longer than the host's block limit. Each run reads the control ports into
 * parameters first, then renders, then writes the analysis sequence. Port values and parameter
 * values are kept apart through lastControlValues and controlSeen, so a value is applied only when
 * the port itself changes; state restore and save use the same record. State travels as one atom
 * chunk under one key, and messages go to the host's log when it offers one.
 */
#include "lv2/lv2_binding.h"

#include "lv2/lv2_uris.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2_util.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace kit
{

namespace
{

// The host's block length limit from its options, or 0 when it states none usable.
int MaxBlockLengthOption(const LV2_Feature* const* features, const LV2_URID_Map* map) noexcept
{
  // The options array ends at a zero key; the first entry naming the block limit as a 4-byte Int
  // decides, and a zero or negative length reads as none.
  const auto* option = static_cast<const LV2_Options_Option*>(lv2_features_data(features, LV2_OPTIONS__options));
  if (!option || !map) return 0;
  const LV2_URID maxKey = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
  const LV2_URID intType = map->map(map->handle, LV2_ATOM__Int);
  for (; option->key != 0; ++option)
    if (option->key == maxKey && option->type == intType && option->size == sizeof(std::int32_t) && option->value)
    {
      std::int32_t length = 0;
      std::memcpy(&length, option->value, sizeof length);
      return length > 0 ? length : 0;
    }
  return 0;
}

} // namespace

// channelCount is held to 1 or 2 (a request for 6 gives 2), and every per-channel and
// per-parameter vector is sized from it before any port is connected; map and log stay null when
// the host lacks those features.
ILv2Binding::ILv2Binding(const PluginConfig& config, const PluginCreateInfo& info)
    : IHostBase(config, kApiLv2)
    , IProcessor(config)
    , channelCount(std::clamp(info.channelCount, 1, 2))
    , rate(info.sampleRate)
    , map(static_cast<const LV2_URID_Map*>(lv2_features_data(info.features, LV2_URID__map)))
    , log(static_cast<const LV2_Log_Log*>(lv2_features_data(info.features, LV2_LOG__log)))
    , controlPorts(std::size_t(config.paramCount), nullptr)
    , inputPorts(std::size_t(channelCount), nullptr)
    , outputPorts(std::size_t(channelCount), nullptr)
    , lastControlValues(std::size_t(config.paramCount))
    , controlSeen(std::size_t(config.paramCount))
    , pieceInputs(std::size_t(channelCount), nullptr)
    , pieceOutputs(std::size_t(channelCount), nullptr)
{
  // Without a usable host limit, maxBlockLength keeps the value it was initialised with.
  if (const int length = MaxBlockLengthOption(info.features, map); length > 0) maxBlockLength = length;
  // Without a map these URIDs stay 0, which keeps Run from writing any analysis sequence.
  if (map)
  {
    sequenceType = map->map(map->handle, LV2_ATOM__Sequence);
    packetType = map->map(map->handle, kLv2AnalysisPacketUri);
    wantedType = map->map(map->handle, kLv2AnalysisWantedUri);
  }
  // LV2 does not name its host to the plug-in.
  SetHost("", 0);
}

ILv2Binding::~ILv2Binding() = default;

std::uint32_t ILv2Binding::PortCount() const noexcept
{
  // Parameters beyond the original count get ports after the editor input port: with three of them
  // the count is EditorInputPort() + 4.
  return EditorInputPort() + 1 + std::uint32_t(NParams() - OriginalParamCount());
}

std::uint32_t ILv2Binding::ControlPort(int paramIndex) const noexcept
{
  if (paramIndex < OriginalParamCount()) return std::uint32_t(paramIndex);
  // With 10 original parameters, parameter 12 sits on port EditorInputPort() + 3; ParamOfPort maps
  // it back.
  return EditorInputPort() + 1 + std::uint32_t(paramIndex - OriginalParamCount());
}

int ILv2Binding::ParamOfPort(std::uint32_t port) const noexcept
{
  if (port < FirstAudioInputPort()) return int(port);
  // The audio, analysis and editor input ports, and any port past the count, name no parameter.
  if (port <= EditorInputPort() || port >= PortCount()) return -1;
  return OriginalParamCount() + int(port - EditorInputPort() - 1);
}

void ILv2Binding::Activate()
{
  // Both flags are cleared first, so a failure below leaves the instance inactive and Run writes
  // silence.
  active = false;
  deactivated = false;
  if (!std::isfinite(rate) || rate <= 0.0) return;
  // Anything these throw is taken as running out of memory; it is logged and the instance stays
  // inactive.
  try
  {
    ApplyMaxBlockSize(maxBlockLength);
    SetSampleRate(rate);
    OnActivate(true);
    OnAllParamsReset(ChangeSource::kReset);
    ResetProcessing();
  }
  catch (...)
  {
    Log(std::string(PluginName()) + " could not be activated: out of memory");
    return;
  }
  active = true;
}

void ILv2Binding::Deactivate()
{
  // OnActivate(false) follows only an activation that succeeded.
  if (active) OnActivate(false);
  active = false;
  deactivated = true;
}

void ILv2Binding::ConnectPort(std::uint32_t port, void* data) noexcept
{
  // Parameter ports are matched first, then the audio and message ports by range; any other port
  // number is ignored. A null buffer is stored as it is and skipped where it is read.
  if (const int param = ParamOfPort(port); param >= 0)
    controlPorts[std::size_t(param)] = static_cast<const float*>(data);
  else if (port >= FirstAudioInputPort() && port < FirstAudioOutputPort())
    inputPorts[port - FirstAudioInputPort()] = static_cast<const float*>(data);
  else if (port >= FirstAudioOutputPort() && port < AnalysisPort())
    outputPorts[port - FirstAudioOutputPort()] = static_cast<float*>(data);
  else if (port == AnalysisPort())
    analysisPort = static_cast<LV2_Atom_Sequence*>(data);
  else if (port == EditorInputPort())
    editorInputPort = static_cast<const LV2_Atom_Sequence*>(data);
}

void ILv2Binding::Run(std::uint32_t frames) noexcept
{
  // Ports are read even while inactive, so parameters follow the host before activation.
  ApplyControlPorts();
  if (!active)
  {
    // Not activated (or out of memory when it was): silence rather than stale buffers.
    for (float* output : outputPorts)
      if (output) std::fill_n(output, frames, 0.0f);
    // An inactive run still leaves an empty, closed sequence in the analysis port.
    analysisWriter.Begin(sequenceType != 0 ? analysisPort : nullptr, sequenceType, packetType);
    analysisWriter.End();
    return;
  }
  // 1000 frames with a limit of 256 render as pieces of 256, 256, 256 and 232.
  for (std::uint32_t offset = 0; offset < frames;)
  {
    const int piece = int(std::min<std::uint32_t>(frames - offset, std::uint32_t(maxBlockLength)));
    RenderPiece(offset, piece);
    offset += std::uint32_t(piece);
  }
  WriteAnalysisMessages(frames);
}

void ILv2Binding::WriteAnalysisMessages(std::uint32_t frames) noexcept
{
  // Any request in this block restarts the count from zero.
  if (editorInputPort && wantedType != 0)
  {
    LV2_ATOM_SEQUENCE_FOREACH(editorInputPort, event)
    {
      if (event->body.type == wantedType) framesSinceWanted = 0;
    }
  }
  // The all-ones count is left alone, so it never wraps round to look like a fresh request.
  if (framesSinceWanted != ~std::uint64_t(0)) framesSinceWanted += frames;
  // A UI that has not asked for twice its interval is gone (closed, or its host with it).
  const double wantedFrames = 2.0 * 0.001 * double(kLv2AnalysisWantedIntervalMs) * rate;
  const bool wanted = analysisPort && packetType != 0 && double(framesSinceWanted) <= wantedFrames;
  // Every run leaves a sequence in the port, empty while no UI elsewhere asks for the analysis.
  analysisWriter.Begin(sequenceType != 0 ? analysisPort : nullptr, sequenceType, packetType);
  // The flag is raised before editorAttached is read, both sequentially consistent, so these
  // stores and loads fall into one order with those of other threads.
  writingMessages.store(true, std::memory_order_seq_cst);
  if (!editorAttached.load(std::memory_order_seq_cst))
  {
    // Analysis is gathered on every run while no editor is attached, and sent only while a UI
    // elsewhere asks for it.
    GatherAnalysis(wanted);
    if (wanted) TransmitAnalysis(analysisWriter);
  }
  writingMessages.store(false, std::memory_order_seq_cst);
  analysisWriter.End();
}

// Sends nothing here; a plug-in that has analysis to send supplies its own.
void ILv2Binding::TransmitAnalysis(Lv2AnalysisWriter&) noexcept {}

void ILv2Binding::GatherAnalysis(bool) noexcept {}

void ILv2Binding::ApplyControlPorts() noexcept
{
  for (std::size_t i = 0; i < controlPorts.size(); ++i)
  {
    const float* port = controlPorts[i];
    if (!port) continue;
    const float portValue = *port;
    // A NaN names no value: the parameter keeps the one it has.
    if (std::isnan(portValue)) continue;
    // An unchanged port value is skipped, so a parameter the editor or a state set stays until the
    // host moves the port.
    if (!PortChanged(i, portValue)) continue;
    lastControlValues[i].store(portValue, std::memory_order_relaxed);
    controlSeen[i].store(true, std::memory_order_relaxed);
    IParam* param = GetParam(int(i));
    // The port value is conformed to the parameter first; equality is judged on the conformed
    // value.
    const double value = param->Conform(double(portValue));
    // The editor's own write coming back, or the value a restored state already set.
    if (value == param->Value()) continue;
    param->Set(value);
    // The editor hears of the change, and the plug-in learns it came from the host.
    QueueParamForEditor(int(i), value, false);
    OnParamChange(int(i), ChangeSource::kHost, 0);
  }
}

bool ILv2Binding::PortChanged(std::size_t index, float portValue) const noexcept
{
  // A port never seen counts as changed, so its first value is always taken.
  return !controlSeen[index].load(std::memory_order_relaxed) ||
         portValue != lastControlValues[index].load(std::memory_order_relaxed);
}

double ILv2Binding::SavedParamValue(int index) const
{
  const IParam* param = GetParam(index);
  const auto i = std::size_t(index);
  const float* port = i < controlPorts.size() ? controlPorts[i] : nullptr;
  if (!port) return param->Value();
  const float portValue = *port;
  // A host that sets its ports and saves before any audio runs saves what it set.
  if (std::isnan(portValue) || !PortChanged(i, portValue)) return param->Value();
  // A port the host changed after the last run saves its new value, conformed, though no run has
  // applied it yet.
  return param->Conform(double(portValue));
}

void ILv2Binding::RenderPiece(std::uint32_t offset, int frames) noexcept
{
  // Every record of both directions is disconnected first, then only the first channelCount inputs
  // are connected; each piece points channelCount buffers offset frames into the host's input
  // buffers, a null one staying null.
  const int records = std::max(ChannelRecordCount(kInput), ChannelRecordCount(kOutput));
  ConnectChannels(kInput, 0, records, false);
  ConnectChannels(kInput, 0, channelCount, true);
  for (int c = 0; c < channelCount; ++c)
  {
    const float* input = inputPorts[std::size_t(c)];
    pieceInputs[std::size_t(c)] = input ? input + offset : nullptr;
  }
  AttachInputsConverting(0, channelCount, pieceInputs.data(), frames);

  // Each connected output record takes the next buffer: only connected outputs are listed.
  ConnectChannels(kOutput, 0, records, false);
  std::size_t connected = 0;
  for (int c = 0; c < channelCount; ++c)
    if (float* output = outputPorts[std::size_t(c)])
    {
      ConnectChannels(kOutput, c, 1, true);
      // With only the second output connected, record 1 is connected and pieceOutputs[0] points
      // into that output.
      pieceOutputs[connected++] = output + offset;
    }
  AttachOutputsConverting(0, channelCount, pieceOutputs.data());
  RenderConverting(frames);
}

bool ILv2Binding::SendMidiMessage(const MidiMessage&) noexcept
{
  // MIDI output is not supported: every message is refused.
  return false;
}

LV2_State_Status ILv2Binding::SaveState(LV2_State_Store_Function store, LV2_State_Handle handle,
                                        const LV2_Feature* const* features)
{
  // The instance's own map wins; the features passed with this call are used only when the
  // instantiation had none.
  const LV2_URID_Map* stateMap = MapFor(features);
  if (!store || !stateMap) return LV2_STATE_ERR_NO_FEATURE;
  StateChunk chunk;
  if (!WriteStateChunk(chunk)) return LV2_STATE_ERR_NO_SPACE;
  // The whole state is one plain, portable atom chunk under one key.
  return store(handle, stateMap->map(stateMap->handle, kLv2StateKeyUri), chunk.Data(), std::size_t(chunk.Size()),
               stateMap->map(stateMap->handle, LV2_ATOM__Chunk), LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status ILv2Binding::RestoreState(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                           const LV2_Feature* const* features)
{
  const LV2_URID_Map* stateMap = MapFor(features);
  if (!retrieve || !stateMap) return LV2_STATE_ERR_NO_FEATURE;
  std::size_t size = 0;
  std::uint32_t type = 0;
  std::uint32_t flags = 0;
  const void* data = retrieve(handle, stateMap->map(stateMap->handle, kLv2StateKeyUri), &size, &type, &flags);
  if (!data) return LV2_STATE_ERR_NO_PROPERTY;
  // Only a chunk is read; any other type is refused before anything is set.
  if (type != stateMap->map(stateMap->handle, LV2_ATOM__Chunk)) return LV2_STATE_ERR_BAD_TYPE;
  // No state of ours is this large.
  if (size == 0 || size > kMaxStateBytes) return LV2_STATE_ERR_UNKNOWN;
  StateChunk chunk;
  // The data is copied into the chunk before any of it is read.
  if (!chunk.Append(data, int(size))) return LV2_STATE_ERR_NO_SPACE;
  // A state of another length has set what it covers, as a CLAP load does, and fails.
  const int end = ReadStateChunk(chunk, 0);
  // The state stands until the host changes a port: what the ports hold now counts as seen.
  for (std::size_t i = 0; i < controlPorts.size(); ++i)
  {
    const float* port = controlPorts[i];
    // A NaN port stays unseen, so its first real value later is applied.
    if (!port || std::isnan(*port)) continue;
    lastControlValues[i].store(*port, std::memory_order_relaxed);
    controlSeen[i].store(true, std::memory_order_relaxed);
  }
  // The ports count as seen even when reading failed, since a partial state has already set
  // values.
  if (end < 0 || end != chunk.Size()) return LV2_STATE_ERR_UNKNOWN;
  OnStateRestored();
  return LV2_STATE_SUCCESS;
}

const LV2_URID_Map* ILv2Binding::MapFor(const LV2_Feature* const* features) const noexcept
{
  if (map) return map;
  return static_cast<const LV2_URID_Map*>(lv2_features_data(features, LV2_URID__map));
}

void ILv2Binding::Log(std::string_view text) const
{
  // The copy ends in a null byte, which printf's %s needs and a string_view need not have.
  const std::string line(text);
  // The host's log needs both its printf and the map for the Error type; otherwise the line goes
  // to stderr.
  if (log && log->printf && map)
  {
    (void)log->printf(log->handle, map->map(map->handle, LV2_LOG__Error), "%s\n", line.c_str());
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace kit
