#pragma once
// The parameters of Ombrix: their indices (also their order in a saved state) and their
// set-up. Called once for each parameter while the plug-in is constructed, on the main thread.

#include "framework/param.h"

namespace kit
{

enum EOmbrixParam
{
  kParamDither = 0,
  kParamPsychoacousticPower = 1,
  kParamTargetBits = 2,
  kParamShowGraph = 3,
  // Appended after the first four: a state saved before it loads as "Classic".
  kParamShapingCurve = 4,
  // Appended next: a state saved before it loads with it off.
  kParamAutoBlank = 5,
  kOmbrixParamCount = 6
};

// The parameters every saved state holds; the ones after them were appended later.
inline constexpr int kOmbrixOriginalParamCount = 4;

// Sets up parameter index (an EOmbrixParam) on param; an index out of range sets up nothing.
void SetupOmbrixParam(int index, IParam& param);

} // namespace kit
