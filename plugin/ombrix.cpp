/*
 * Ombrix's plug-in class: its configuration, its construction around a DitherProcessor, and the
 * handlers the base class calls, which pass parameter changes, activation, editor events and idle
 * ticks on to the processor or to the editor's controls. The processor is built from three of the
 * plug-in's own parameters, so it can only come after the Plugin base. Analysis is gathered only
 * while an editor is open, or, in LV2, while GatherAnalysis switches it on.
 */
#include "plugin/ombrix.h"

#include "editor/ombrix_layout.h"
#include "engine/ombrix_params.h"
#include "graphics/draw_context.h"
#include "graphics/platform/platform_draw_context.h"

#include <algorithm>
#include <random>

namespace kit::ui
{

// The editor's controls and the processor's packets must name the two graphs and the meter by the
// same tags; a mismatch fails the build rather than misrouting packets.
static_assert(kSignalGraphTag == DitherProcessor::kTagSignalGraph &&
              kNoiseGraphTag == DitherProcessor::kTagNoiseGraph && kMeterTag == DitherProcessor::kTagMeter);

PluginConfig Ombrix::Config() noexcept
{
  PluginConfig config;
  config.paramCount = kOmbrixParamCount;
  config.originalParamCount = kOmbrixOriginalParamCount;
  config.presetCount = 1;
  config.channelIO = "1-1 2-2";
  config.pluginName = "Ombrix";
  config.productName = "Ombrix";
  config.makerName = "Felgard";
  config.version = 0x00040100;
  config.pluginId = PackFourCharCode("Ombx");
  config.makerId = PackFourCharCode("Fgrd");
  config.latency = 0;
  config.midiIn = false;
  config.midiOut = false;
  config.mpe = false;
  config.reservedFlag = false;
  config.pluginKind = 0;
  config.hasEditor = true;
  config.editorWidth = 500;
  config.editorHeight = 525;
  config.minWidth = 166;
  config.maxWidth = 1500;
  config.minHeight = 175;
  config.maxHeight = 1575;
  config.hostMayResize = false;
  return config;
}

// Each instance seeds its dither from std::random_device, so two instances dither differently
// unless a host reseeds one through SetDitherSeed before activation.
Ombrix::Ombrix(const PluginCreateInfo& info)
    : Ombrix(info, std::random_device {}())
{
}

Ombrix::Ombrix(const PluginCreateInfo& info, std::uint32_t seed)
    : Plugin(Config(), info)
    , processor(*GetParam(kParamPsychoacousticPower), *GetParam(kParamTargetBits), *GetParam(kParamShapingCurve), seed)
{
  for (int i = 0; i < kOmbrixParamCount; ++i) SetupOmbrixParam(i, *GetParam(i));
  FillDefaultPresets(nullptr, 1);
  // Nothing shows the analysis until an editor opens.
  processor.SetAnalysisWanted(false);
  SetEditorGraphicsFactory(
      [this]
      { return MakePlatformDrawContext(*this, EditorWidth(), EditorHeight(), kOmbrixEditorFps, SavedOmbrixZoom()); });
  SetEditorLayoutFunction(
      [this](IDrawContext& editor)
      {
        LayoutOmbrixEditor(editor, VersionText(Config().version));
        SetOmbrixSampleRate(editor, SampleRate());
      });
}

void Ombrix::RenderBlock(double** inputs, double** outputs, int frames) noexcept
{
  const int connectedInputs = CountConnected(kInput);
  processor.RenderBlock(inputs, outputs, frames, connectedInputs);
  // Outputs without an input to requantise carry silence.
  const int processed = std::min(connectedInputs, DitherProcessor::kMaxChannels);
  for (int c = processed; c < ChannelRecordCount(kOutput); ++c)
    if (IsConnected(kOutput, c)) std::fill_n(outputs[c], std::max(frames, 0), 0.0);
}

void Ombrix::OnActivate(bool becomingActive)
{
  if (!becomingActive) return;
  // Deactivation leaves the processor as it is; only becoming active prepares it for the rate and
  // block size.
  processor.Activate(SampleRate(), MaxBlockSize());
  // An editor open across a re-activation follows the new rate.
  if (EditorGraphics()) SetOmbrixSampleRate(*EditorGraphics(), SampleRate());
}

void Ombrix::ResetProcessing()
{
  processor.ResetProcessing();
}

void Ombrix::OnParamValueChanged(int index)
{
  // "Psychoacoustic Power", "Target Bits" and "Shaping Curve" need nothing here: each period
  // reads them.
  if (index == kParamDither) processor.SetDitherOn(GetParam(kParamDither)->Value() >= 0.5);
  if (index == kParamAutoBlank) processor.SetAutoBlank(GetParam(kParamAutoBlank)->Value() >= 0.5);
}

void Ombrix::OnParamChange(int index, ChangeSource source, int sampleOffset)
{
  using Setting = DitherProcessor::Setting;
  // Only host changes keep their sample offset; every other source gives -1.
  const int frame = source == ChangeSource::kHost ? sampleOffset : -1;
  const double value = GetParam(index)->Value();
  switch (index)
  {
  case kParamPsychoacousticPower:
    processor.NoteChange(Setting::kPower, value, frame);
    break;
  case kParamTargetBits:
    processor.NoteChange(Setting::kTargetBits, value, frame);
    break;
  case kParamShapingCurve:
    processor.NoteChange(Setting::kCurve, value, frame);
    break;
  case kParamDither:
    // The processor sees the switches only as exactly 0 or 1.
    processor.NoteChange(Setting::kDither, value >= 0.5 ? 1.0 : 0.0, frame);
    break;
  case kParamAutoBlank:
    processor.NoteChange(Setting::kAutoBlank, value >= 0.5 ? 1.0 : 0.0, frame);
    break;
  default:
    break;
  }
  // The base class still handles every change after the processor has noted it.
  Plugin::OnParamChange(index, source, sampleOffset);
}

void Ombrix::OnParamChangeEditor(int index, ChangeSource)
{
  if (index == kParamShowGraph && EditorGraphics())
    ShowOmbrixAnalysis(*EditorGraphics(), GetParam(kParamShowGraph)->Value() >= 0.5);
  if (index == kParamTargetBits && EditorGraphics())
    FollowOmbrixTargetBits(*EditorGraphics(), GetParam(kParamTargetBits)->Value());
  if (index == kParamDither && EditorGraphics())
    ShowOmbrixDither(*EditorGraphics(), GetParam(kParamDither)->Value() >= 0.5);
}

void Ombrix::OnEditorOpened()
{
  // The base handling comes first; only then does the processor begin gathering analysis for the
  // editor.
  Plugin::OnEditorOpened();
  processor.SetAnalysisWanted(true);
}

void Ombrix::OnEditorClosed()
{
  processor.SetAnalysisWanted(false);
  // The zoom is saved while the editor's graphics still exist; the graphics factory reads it back
  // through SavedOmbrixZoom.
  if (EditorGraphics()) SaveOmbrixZoom(*EditorGraphics());
}

void Ombrix::OnIdleTick()
{
  // Each idle tick sends whatever analysis packets the processor has ready to this plug-in's
  // editor.
  processor.TransmitPackets(*this);
}

#if defined(OMBRIX_LV2)
void Ombrix::TransmitAnalysis(Lv2AnalysisWriter& writer) noexcept
{
  // The LV2 path writes the same packets to the analysis port's writer instead.
  processor.TransmitPackets(writer);
}

void Ombrix::GatherAnalysis(bool wanted) noexcept
{
  processor.SetAnalysisWanted(wanted);
}
#endif

} // namespace kit::ui
