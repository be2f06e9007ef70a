/*
 * Keeps the parameter state as one 8-byte double per parameter, appended in index order, and reads
 * it back conformed to each parameter. Parameters past originalParamCount take their defaults when
 * a state ends just before them. Preset slots start named "empty" and uninitialised;
 * FillDefaultPresets writes the current state into the next free ones.
 */
#include "delegate/plugin_base.h"

#include <algorithm>
#include <bit>

namespace kit
{

// The values are copied byte for byte, so only a little-endian machine keeps the saved layout.
static_assert(std::endian::native == std::endian::little, "the state chunk holds little-endian doubles");

IPluginBase::IPluginBase(int paramCount, int presetCount, int originalCount)
    : IDrawEditorDelegate(paramCount)
    , originalParamCount(originalCount > 0 && originalCount < paramCount ? originalCount : std::max(paramCount, 0))
    , presets(std::size_t(std::max(presetCount, 0)))
{
  for (Preset& preset : presets) preset.name.Set("empty");
}

bool IPluginBase::WriteStateChunk(StateChunk& chunk)
{
  return SerializeParams(chunk);
}

int IPluginBase::ReadStateChunk(const StateChunk& chunk, int position)
{
  return UnserializeParams(chunk, position);
}

double IPluginBase::SavedParamValue(int index) const
{
  return GetParam(index)->Value();
}

bool IPluginBase::SerializeParams(StateChunk& chunk) const
{
  for (int i = 0; i < NParams(); ++i)
  {
    const double value = SavedParamValue(i);
    if (!chunk.Append(&value, sizeof value)) return false;
  }
  return true;
}

int IPluginBase::UnserializeParams(const StateChunk& chunk, int position)
{
  // With 3 parameters, originalParamCount 2 and a 16-byte chunk read from 0, the third parameter
  // finds position 16 equal to the size, takes its default, and 16 is returned.
  for (int i = 0; i < NParams() && position >= 0; ++i)
  {
    IParam& param = *GetParam(i);
    // A state saved before this parameter was appended ends where its value would begin.
    if (i >= originalParamCount && position == chunk.Size())
    {
      param.Set(param.DefaultValue());
      continue;
    }
    double value = 0.0;
    position = chunk.Read(&value, sizeof value, position);
    // A short read leaves the remaining parameters unchanged; the reset announcement below still
    // runs.
    if (position < 0) break;
    param.Set(param.Conform(value));
  }
  OnAllParamsReset(ChangeSource::kPreset);
  return position;
}

void IPluginBase::FillDefaultPresets(const char* name, int count)
{
  for (int n = 0; n < count; ++n)
  {
    // Each pass takes the first free slot, so repeated calls fill the slots in order.
    auto slot = std::find_if(presets.begin(), presets.end(), [](const Preset& p) { return !p.initialised; });
    if (slot == presets.end()) return;
    slot->initialised = true;
    slot->name.Set(name ? name : "Empty");
    (void)WriteStateChunk(slot->chunk);
  }
}

const Preset* IPluginBase::GetPreset(int index) const noexcept
{
  return index >= 0 && index < NPresets() ? &presets[std::size_t(index)] : nullptr;
}

} // namespace kit
