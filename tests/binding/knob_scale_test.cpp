// The knobs' pointers rest on their scales' ticks: in the editor's own picture at four times
// (drawn from the four-times artwork), the pointer line's direction, measured from its pixels,
// meets a tick, measured from the scale's pixels, at every setting of "Psychoacoustic Power" and
// every even depth of "Target Bits".
#include "binding/playing_editor.h"

#include "editor/editor_pictures.h"
#include "graphics/cairo_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace kit::test
{
namespace
{

constexpr float kZoom = 4.0f;

// The direction (degrees clockwise from upright) of the light around a knob's centre between two
// radii (logical units), weighed by how much lighter than the panel each pixel is; NaN without.
double LightDirection(const ui::IDrawContextHeadless& editor, double cx, double cy, double inner, double outer,
                      double aroundDegrees, double withinDegrees, int floor)
{
  double sumX = 0.0;
  double sumY = 0.0;
  for (int y = int((cy - outer) * kZoom); y <= int((cy + outer) * kZoom); ++y)
  {
    for (int x = int((cx - outer) * kZoom); x <= int((cx + outer) * kZoom); ++x)
    {
      const double dx = (x + 0.5) / kZoom - cx;
      const double dy = cy - (y + 0.5) / kZoom;
      const double radius = std::hypot(dx, dy);
      if (radius < inner || radius > outer) continue;
      const double degrees = std::atan2(dx, dy) * 180.0 / std::numbers::pi;
      if (std::fabs(std::remainder(degrees - aroundDegrees, 360.0)) > withinDegrees) continue;
      const double weight = std::max(0, PixelAt(editor, x, y).r - floor);
      sumX += weight * dx / radius;
      sumY += weight * dy / radius;
    }
  }
  if (sumX == 0.0 && sumY == 0.0) return std::nan("");
  return std::atan2(sumX, sumY) * 180.0 / std::numbers::pi;
}

TEST(KnobScale, EachPointerRestsOnATickOfItsOwnScale)
{
  struct Knob
  {
    const char* name;
    clap_id param;
    double x;
    double y;
    int minimum;
    int maximum;
    int step;
  };
  const Knob knobs[] = { { "Psychoacoustic Power", kParamPsychoacousticPower, 360.5, 429.5, 0, 12, 1 },
                         { "Target Bits", kParamTargetBits, 427.5, 429.5, 6, 32, 2 } };
  PlayingEditor::Settings settings;
  settings.zoom = kZoom;
  PlayingEditor session(settings);
  ASSERT_TRUE(session.Ready());
  for (const Knob& knob : knobs)
  {
    for (int value = knob.minimum; value <= knob.maximum; value += knob.step)
    {
      SCOPED_TRACE(std::string(knob.name) + " " + std::to_string(value));
      session.Automate(knob.param, double(value));
      session.Play(0.05, [](std::int64_t, int) { return 0.0; });
      session.PaintAll();
      // The pointer line runs from the centre to 11 units out; the cap's rim stays beyond 11.5.
      const double pointer = LightDirection(session.Editor(), knob.x, knob.y, 4.0, 10.0, 0.0, 180.0, 200);
      ASSERT_FALSE(std::isnan(pointer));
      // The tick ring lies between 17.5 and 21 units out; neighbouring ticks are 20 or 21.7
      // degrees apart, so a window of 8 degrees either side holds one.
      const double tick = LightDirection(session.Editor(), knob.x, knob.y, 17.8, 19.2, pointer, 8.0, 75);
      ASSERT_FALSE(std::isnan(tick)) << "a tick near the pointer's direction " << pointer;
      EXPECT_NEAR(pointer, tick, 1.5);
      const double expected = double(value - knob.minimum) / double(knob.maximum - knob.minimum) * 260.0 - 130.0;
      EXPECT_NEAR(pointer, expected, 1.5);
      if (knob.param == kParamTargetBits && (value == 16 || value == 24))
      {
        ASSERT_TRUE(session.Editor().WritePng(ui::test::ArtifactPath("knobs-bits-" + std::to_string(value) + ".png")));
      }
    }
  }
}

} // namespace
} // namespace kit::test
