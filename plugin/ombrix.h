// Ombrix, the plug-in class the factory creates: its construction record, its
// parameters and the dither engine it owns. Reacts to parameter changes on the thread that
// makes them and forwards analysis packets to the editor on every main-thread tick.
#pragma once

// The binding the plug-in sits on: the CLAP one, or the LV2 one in the Ombrix.lv2 bundle. The
// class body is the same on both.
#if defined(OMBRIX_LV2)
#include "lv2/plugin.h"
#else
#include "clap/plugin.h"
#endif
#include "engine/dither_processor.h"

namespace kit::ui
{

class Ombrix final : public Plugin
{
public:
  // Seeds the dither from the platform's random source.
  explicit Ombrix(const PluginCreateInfo& info);
  // The same with a fixed dither seed, so that tests reproduce the output bit for bit.
  Ombrix(const PluginCreateInfo& info, std::uint32_t seed);

  // The construction record of this plug-in.
  [[nodiscard]] static PluginConfig Config() noexcept;

  // Audio thread.
  void RenderBlock(double** inputs, double** outputs, int frames) noexcept override;
  // Main thread, when the host activates the plug-in: sizes the engine and designs the
  // shaping filter of every power for the activated sample rate; an open editor takes that rate.
  void OnActivate(bool becomingActive) override;
  // Main thread at activation, audio thread when the host resets: clears the engine's state.
  void ResetProcessing() override;
  // Any thread: the one that changed the parameter. Touches only atomics.
  void OnParamValueChanged(int index) override;
  // The engine notes a host's change at a frame of the coming block, so that it lands on the
  // first period starting at or after that frame.
  void OnParamChange(int index, ChangeSource source, int sampleOffset) override;
  void OnParamChangeEditor(int index, ChangeSource source) override;
  void OnIdleTick() override;
  // The engine gathers the spectra and the meter only while the editor is open.
  void OnEditorOpened() override;
  // Keeps the editor's zoom for the next session.
  void OnEditorClosed() override;

  // Main thread, while inactive: the seed extension's set. False while active.
  [[nodiscard]] bool SetDitherSeed(std::uint32_t seed);

  [[nodiscard]] const DitherProcessor& Processor() const noexcept { return processor; }

#if defined(OMBRIX_LV2)
protected:
  // Audio thread: the analysis as messages for a UI that cannot reach this instance.
  void TransmitAnalysis(Lv2AnalysisWriter& writer) noexcept override;
  void GatherAnalysis(bool wanted) noexcept override;

public:
#else
  // Offers "com.felgard.ombrix.seed" (plugin/ombrix_seed.h) and
  // "com.felgard.ombrix.editor-picture" (plugin/ombrix_editor_picture.h). LV2 asks the
  // descriptor for the seed instead (plugin/lv2/ombrix_lv2_seed.h).
  [[nodiscard]] const void* PluginSpecificExtension(std::string_view id) override;
#endif

private:
  DitherProcessor processor;
};

} // namespace kit::ui
