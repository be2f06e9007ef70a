/*
 * Builds the editor's controls at fixed logical positions and offers the helpers that later reach
 * them: the two graphs and the meter by tag, the untagged grid by walking every control. The
 * helpers pass on visibility, sample rate, target bits and dither state, each skipping a control
 * that is absent. The graphs and the grid share one screen rectangle, so the grid's marks follow
 * the same frequency axis as the graphs' columns. The zoom is read and written under the product
 * name.
 */
#include "editor/ombrix_layout.h"

#include "editor/background_switch_control.h"
#include "editor/caption_control.h"
#include "editor/curve_selector_control.h"
#include "editor/display_scale_file.h"
#include "editor/grid_control.h"
#include "editor/knob_control.h"
#include "editor/meter_control.h"
#include "editor/ombrix_graph.h"
#include "editor/scale_corner_control.h"
#include "editor/text_control.h"
#include "engine/ombrix_params.h"
#include "graphics/control.h"
#include "graphics/draw_context.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit::ui
{

namespace
{

// SavedOmbrixZoom and SaveOmbrixZoom use this same name, so they meet on the same saved value.
constexpr std::string_view kProductName = "Ombrix";

// The noise graph's gain at 16 bits: flat TPDF dither and its rounding (a quarter of a step
// squared in power, in each channel) on silence puts the median column at a quarter of the
// screen's height, and the steepest shaping (power 12) peaks near half of it.
constexpr double kNoiseGainAt16Bits = 143360.0;

ITextStyle MakeStyle(float size, const IRgba& colour, EAlign align)
{
  ITextStyle style;
  style.SetFont("Roboto-Regular");
  style.size = size;
  style.colour = colour;
  style.entryBackground = IRgba(0, 0, 0, 0);
  style.entryForeground = IRgba(0, 0, 0, 0);
  style.angle = 0.0f;
  style.align = align;
  style.valign = EVAlign::kMiddle;
  return style;
}

// One frame of the picture placed with its top-left corner at (left, top).
IBounds FrameAt(float left, float top, const IBitmapRef& bitmap)
{
  // Frame size rather than the whole bitmap's, so a multi-frame picture gets bounds for just one
  // frame.
  return IBounds(left, top, left + float(bitmap.FrameWidth()), top + float(bitmap.FrameHeight()));
}

} // namespace

float SavedOmbrixZoom()
{
  float saved = 0.0f;
  // No saved scale gives 1; a saved one is clamped to the context's allowed range.
  return ReadSavedScale(kProductName, saved) ? std::clamp(saved, IDrawContext::kMinScale, IDrawContext::kMaxScale)
                                             : 1.0f;
}

void LayoutOmbrixEditor(IDrawContext& graphics, std::string_view versionText)
{
  graphics.EnableHover(true);
  (void)graphics.LoadFontByName("Roboto-Regular", "Roboto-Regular.ttf");
  const IBitmapRef background = graphics.LoadBitmapByName("bg.png", 2, false, 0);
  const IBitmapRef knobLine = graphics.LoadBitmapByName("knob_line.png", 1, false, 0);
  const IBitmapRef lampCover = graphics.LoadBitmapByName("display_button.png", 2, false, 0);

  const ITextStyle captionStyle = MakeStyle(12.0f, IRgba(255, 255, 255, 255), EAlign::kCenter);
  const ITextStyle versionStyle = MakeStyle(13.0f, IRgba(255, 120, 120, 120), EAlign::kFar);
  const ITextStyle cornerStyle = MakeStyle(12.0f, IRgba(255, 255, 255, 255), EAlign::kCenter);
  const IRgba clear(0, 0, 0, 0);
  // Shared by both graphs and the grid; the grid's labels draw in the 16 units above it, from 64
  // to 80.
  const IBounds screen(86.0f, 80.0f, 434.0f, 345.0f);

  // The whole panel is painted, but only its small hit area toggles the dither parameter.
  auto panel = std::make_unique<BackgroundSwitchControl>(IBounds(0.0f, 0.0f, 500.0f, 525.0f), background, kParamDither);
  panel->SetHitArea(IBounds(180.0f, 445.0f, 215.0f, 475.0f));
  graphics.AddControl(std::move(panel));

  // Starts at the 16-bit gain until FollowOmbrixTargetBits; the signal graph's gain of 3 is scaled
  // by half its height, 132.5 units.
  graphics.AddControl(std::make_unique<OmbrixGraph>(screen, NoiseGraphGain(16.0), false), kNoiseGraphTag);
  graphics.AddControl(std::make_unique<OmbrixGraph>(screen, 3.0f, true), kSignalGraphTag);

  auto grid = std::make_unique<GridControl>(screen);
  grid->SetLineColour(IRgba(255, 128, 128, 128));
  graphics.AddControl(std::move(grid));

  auto meter = std::make_unique<MeterControl>(IBounds(50.0f, 462.0f, 140.0f, 469.0f));
  meter->SetBarColour(IRgba(255, 255, 255, 255));
  // Starts empty, before any packet arrives.
  meter->SetLevel(0.0);
  graphics.AddControl(std::move(meter), kMeterTag);

  auto lamp = std::make_unique<BackgroundSwitchControl>(FrameAt(240.0f, 462.0f, lampCover), lampCover, kParamShowGraph);
  lamp->SetHitArea(IBounds(232.0f, 454.0f, 256.0f, 478.0f));
  graphics.AddControl(std::move(lamp));

  // "Auto Blank" under BLANK, lit like the graph lamp; its area stops where the dither lamp's begins.
  auto blankLamp =
      std::make_unique<BackgroundSwitchControl>(FrameAt(159.0f, 462.0f, lampCover), lampCover, kParamAutoBlank);
  blankLamp->SetHitArea(IBounds(151.0f, 454.0f, 180.0f, 478.0f));
  graphics.AddControl(std::move(blankLamp));

  graphics.AddControl(std::make_unique<IBKnobRotaterControl>(FrameAt(345.0f, 414.0f, knobLine), knobLine,
                                                             kParamPsychoacousticPower, 0, 4.0));
  graphics.AddControl(std::make_unique<ICaptionControl>(IBounds(350.0f, 460.0f, 370.0f, 470.0f),
                                                        kParamPsychoacousticPower, captionStyle, clear, true));
  graphics.AddControl(
      std::make_unique<IBKnobRotaterControl>(FrameAt(412.0f, 414.0f, knobLine), knobLine, kParamTargetBits, 0, 4.0));
  graphics.AddControl(std::make_unique<ICaptionControl>(IBounds(417.0f, 460.0f, 437.0f, 470.0f), kParamTargetBits,
                                                        captionStyle, clear, true));
  graphics.AddControl(std::make_unique<CurveSelectorControl>(IBounds(263.0f, 460.0f, 333.0f, 472.0f),
                                                             kParamShapingCurve, captionStyle));
  graphics.AddControl(
      std::make_unique<ITextControl>(IBounds(384.0f, 490.0f, 458.0f, 502.0f), versionText, versionStyle, clear, false));
  // Covers the whole editor, with a 20-unit corner and five scale steps from 1 to 2.
  graphics.AddControl(std::make_unique<IRasterScaleCornerDragControl>(
      IBounds(0.0f, 0.0f, float(graphics.Width()), float(graphics.Height())), 20.0f,
      std::vector<float> { 1.0f, 1.25f, 1.5f, 1.75f, 2.0f }, IRgba(10, 0, 0, 0), IRgba(255, 0, 0, 0),
      IRgba(255, 0, 0, 0), cornerStyle));
}

void ShowOmbrixAnalysis(IDrawContext& graphics, bool show)
{
  // The meter is hidden along with both graphs; a tag with no control is skipped.
  for (const int tag : { kSignalGraphTag, kNoiseGraphTag, kMeterTag })
    if (IControl* control = graphics.ControlWithTag(tag)) control->SetHidden(!show);
}

void SetOmbrixSampleRate(IDrawContext& graphics, double sampleRate)
{
  // The graphs are found by tag; the grid has none, so every control is checked by type.
  for (const int tag : { kSignalGraphTag, kNoiseGraphTag })
    if (auto* graph = dynamic_cast<OmbrixGraph*>(graphics.ControlWithTag(tag))) graph->SetSampleRate(sampleRate);
  graphics.ForEachControl(
      [sampleRate](IControl& control)
      {
        if (auto* grid = dynamic_cast<GridControl*>(&control)) grid->SetSampleRate(sampleRate);
      });
}

float NoiseGraphGain(double targetBits) noexcept
{
  // The noise's magnitude is proportional to the step, 2^(1 − bits), and a column's height to
  // the square root of its magnitude: a gain growing as 2^(bits / 2) keeps the height.
  const double bits = std::isfinite(targetBits) ? std::clamp(targetBits, 6.0, 32.0) : 16.0;
  return float(kNoiseGainAt16Bits * std::exp2((bits - 16.0) / 2.0));
}

void FollowOmbrixTargetBits(IDrawContext& graphics, double targetBits)
{
  // Only the noise graph follows the target bits; the signal graph keeps its gain.
  if (auto* graph = dynamic_cast<OmbrixGraph*>(graphics.ControlWithTag(kNoiseGraphTag)))
    graph->SetGain(NoiseGraphGain(targetBits));
}

void ShowOmbrixDither(IDrawContext& graphics, bool ditherOn)
{
  // Dither off makes the meter idle, emptying it until dither returns.
  if (auto* meter = dynamic_cast<MeterControl*>(graphics.ControlWithTag(kMeterTag))) meter->SetIdle(!ditherOn);
}

// The write's result is discarded; a failed save goes unreported.
void SaveOmbrixZoom(const IDrawContext& graphics)
{
  (void)WriteSavedScale(kProductName, graphics.DrawScale());
}

} // namespace kit::ui
