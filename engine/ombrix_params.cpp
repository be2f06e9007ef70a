#include "engine/ombrix_params.h"

namespace kit
{

void SetupOmbrixParam(int index, IParam& param)
{
  switch (index)
  {
  case kParamDither:
    param.SetupBool("Dither", false, "", 0, "", "off", "on");
    break;
  case kParamPsychoacousticPower:
    param.SetupInt("Psychoacoustic Power", 9, 0, 12, "", 0, "");
    param.AddDisplayText(0.0, "off");
    break;
  case kParamTargetBits:
    param.SetupInt("Target Bits", 16, 6, 32, "", 0, "");
    break;
  case kParamShowGraph:
    param.SetupBool("Show Graph", true, "", 0, "", "off", "on");
    break;
  case kParamShapingCurve:
    // "Classic" first and the default: the curve of every state saved before this parameter.
    param.SetupEnum("Shaping Curve", 0, 2, "", 0, "", { "Classic", "ITU-R 468" });
    break;
  case kParamAutoBlank:
    // Off first and the default: the behaviour of every state saved before this parameter.
    param.SetupBool("Auto Blank", false, "", 0, "", "off", "on");
    break;
  default:
    break;
  }
}

} // namespace kit
