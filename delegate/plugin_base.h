// The plug-in's persistent state: its parameter values as consecutive little-endian doubles,
// written to and read from a state chunk, and the preset slots filled from them. Main thread.
#pragma once

#include "delegate/draw_editor_delegate.h"
#include "framework/fixed_text.h"
#include "framework/state_chunk.h"

#include <vector>

namespace kit
{

struct Preset
{
  bool initialised = false;
  FixedText<256> name;
  StateChunk chunk;
};

class IPluginBase : public IDrawEditorDelegate
{
public:
  // originalParamCount: the parameters every saved state holds (0 or more than paramCount: all).
  IPluginBase(int paramCount, int presetCount, int originalParamCount);

  // Virtual operations that IPluginBase adds to the delegate's.

  // The state the host stores; false when the chunk cannot grow.
  [[nodiscard]] virtual bool WriteStateChunk(StateChunk& chunk);
  // Restores a state from position; the position after it, or -1 when the chunk ran out.
  [[nodiscard]] virtual int ReadStateChunk(const StateChunk& chunk, int position);
  // The real value a state written now holds for the parameter: by default its value.
  [[nodiscard]] virtual double SavedParamValue(int index) const;

  // Appends every parameter's saved value, 8 bytes each, in index order.
  [[nodiscard]] bool SerializeParams(StateChunk& chunk) const;
  // Sets parameters in index order while 8 bytes remain, conformed; a state that ends just
  // before a parameter appended after the original ones sets that one and the rest to their
  // defaults. Then announces all of them with the source Preset. The position after the last
  // value read, or -1 when the data ran out first (the parameters read so far keep their new
  // values).
  [[nodiscard]] int UnserializeParams(const StateChunk& chunk, int position);
  // Fills up to count uninitialised slots with the current values, named name or "Empty".
  void FillDefaultPresets(const char* name, int count);

  [[nodiscard]] int NPresets() const noexcept { return int(presets.size()); }
  [[nodiscard]] const Preset* GetPreset(int index) const noexcept;
  // The parameters every saved state holds; those after them were appended later.
  [[nodiscard]] int OriginalParamCount() const noexcept { return originalParamCount; }

private:
  const int originalParamCount;
  std::vector<Preset> presets;
};

} // namespace kit
