#pragma once
// Where tests press Ombrix's panel, in logical units at zoom 1: a point inside each control's
// hit area as the editor's layout places it, so that a moved control moves every test's click.

namespace kit::test
{

inline constexpr int kDitherSwitchX = 197; // the "Dither" lamp's hit area on the panel
inline constexpr int kDitherSwitchY = 460;
inline constexpr int kBlankLampX = 163; // the "Auto Blank" lamp
inline constexpr int kBlankLampY = 466;
inline constexpr int kGraphLampX = 244; // the "Show Graph" lamp
inline constexpr int kGraphLampY = 466;
inline constexpr int kPowerKnobX = 360; // the centre of the "Psychoacoustic Power" knob
inline constexpr int kPowerKnobY = 429;
inline constexpr int kBitsKnobX = 427; // the "Target Bits" knob
inline constexpr int kBitsKnobY = 429;
inline constexpr int kBitsCaptionX = 427; // the "Target Bits" caption
inline constexpr int kBitsCaptionY = 465;
inline constexpr int kCurveSelectorX = 290; // the name in the "Shaping Curve" selector
inline constexpr int kCurveSelectorY = 466;
inline constexpr int kScaleCornerX = 490; // the zoom corner, bottom right
inline constexpr int kScaleCornerY = 515;

} // namespace kit::test
