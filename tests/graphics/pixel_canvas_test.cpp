// The pixel canvas blends each box and quadrilateral over what is there with the exact share of
// every pixel it covers: the expected pixels come from the covered areas computed here in
// double precision (boxes by their overlaps, quadrilaterals clipped to each pixel's square),
// the colour weighted by the share rounded to a byte and laid over the pixel below, at several
// scales, over a transparent and over a tinted ground, with rows limited and parts off the canvas.
#include "graphics/pixel_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kit::ui
{
namespace
{

// The canvas covers logical (10, 20)–(30, 36); the scales keep its corner on whole pixels.
const IBounds kArea(10.0f, 20.0f, 30.0f, 36.0f);
const IRgba kInk(154, 128, 255, 40); // A, R, G, B
const IRgba kGround(128, 40, 200, 90);

struct Channels
{
  int a = 0, r = 0, g = 0, b = 0;
};

Channels Split(std::uint32_t pixel)
{
  return { int(pixel >> 24), int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF) };
}

int Round255(double v)
{
  return int(std::lround(v / 255.0));
}

// colour (straight alpha) covering share of a pixel, laid over the premultiplied pixel below.
Channels Expected(const IRgba& colour, double share, const Channels& below)
{
  const int weight = int(std::floor(std::clamp(share, 0.0, 1.0) * 255.0 + 0.5));
  const int alpha = Round255(double(colour.A) * weight);
  const auto premultiplied = [&](int c) { return Round255(double(Round255(double(c) * colour.A)) * weight); };
  const int keep = 255 - alpha;
  return { alpha + Round255(double(below.a) * keep), premultiplied(colour.R) + Round255(double(below.r) * keep),
           premultiplied(colour.G) + Round255(double(below.g) * keep),
           premultiplied(colour.B) + Round255(double(below.b) * keep) };
}

Channels GroundOf(bool tinted)
{
  return tinted ? Expected(kGround, 1.0, {}) : Channels {};
}

// A canvas at the scale, transparent or covered whole with the ground colour.
void Prepare(PixelCanvas& canvas, float scale, bool tinted)
{
  canvas.Resize(kArea, scale);
  canvas.ClearRows(0, canvas.Height());
  if (tinted) canvas.FillBox(PixelCanvas::Premultiply(kGround), kArea.left, kArea.top, kArea.right, kArea.bottom);
}

struct Point
{
  double x, y;
};

// The area of a convex polygon inside the pixel square x … x + 1, y … y + 1 (Sutherland–Hodgman).
double AreaInPixel(std::vector<Point> polygon, int x, int y)
{
  const auto clip = [&polygon](auto inside, auto cross)
  {
    std::vector<Point> kept;
    for (std::size_t i = 0; i < polygon.size(); ++i)
    {
      const Point& p = polygon[i];
      const Point& q = polygon[(i + 1) % polygon.size()];
      if (inside(p)) kept.push_back(p);
      if (inside(p) != inside(q)) kept.push_back(cross(p, q));
    }
    polygon = kept;
  };
  const auto atX = [](double edge) {
    return [edge](Point p, Point q) { return Point { edge, p.y + (q.y - p.y) * (edge - p.x) / (q.x - p.x) }; };
  };
  const auto atY = [](double edge) {
    return [edge](Point p, Point q) { return Point { p.x + (q.x - p.x) * (edge - p.y) / (q.y - p.y), edge }; };
  };
  clip([&](Point p) { return p.x >= x; }, atX(x));
  clip([&](Point p) { return p.x <= x + 1; }, atX(x + 1));
  clip([&](Point p) { return p.y >= y; }, atY(y));
  clip([&](Point p) { return p.y <= y + 1; }, atY(y + 1));
  double twice = 0.0;
  for (std::size_t i = 0; i < polygon.size(); ++i)
  {
    const Point& p = polygon[i];
    const Point& q = polygon[(i + 1) % polygon.size()];
    twice += p.x * q.y - q.x * p.y;
  }
  return std::fabs(twice) / 2.0;
}

TEST(PixelCanvas, ABoxBlendsEveryPixelWithTheShareItCovers)
{
  struct Case
  {
    const char* what;
    float left, top, right, bottom; // logical units
    int limitFirst = 0, limitEnd = 1000;
  };
  const Case cases[] = {
    { "on whole units", 12.0f, 22.0f, 15.0f, 30.0f },
    { "a column line half a unit either side", 14.5f, 21.25f, 15.5f, 34.625f },
    { "inside one pixel", 16.125f, 23.25f, 16.5f, 23.75f },
    { "one row, many columns", 11.375f, 25.5f, 28.875f, 26.5f },
    { "beyond the canvas's edges", 5.0f, 15.0f, 12.5f, 22.25f },
    { "reaching past the right and bottom", 28.25f, 33.5f, 40.0f, 50.0f },
    { "rows limited", 12.5f, 21.5f, 20.25f, 35.75f, 6, 11 },
  };
  for (const float scale : { 1.0f, 1.5f, 2.0f })
  {
    for (const bool tinted : { false, true })
    {
      for (const Case& c : cases)
      {
        SCOPED_TRACE(std::string(c.what) + ", scale " + std::to_string(scale) + (tinted ? ", tinted" : ", clear"));
        PixelCanvas canvas;
        Prepare(canvas, scale, tinted);
        canvas.LimitRows(c.limitFirst, c.limitEnd);
        canvas.FillBox(PixelCanvas::Premultiply(kInk), c.left, c.top, c.right, c.bottom);
        const double left = double(c.left - kArea.left) * scale;
        const double right = double(c.right - kArea.left) * scale;
        const double top = double(c.top - kArea.top) * scale;
        const double bottom = double(c.bottom - kArea.top) * scale;
        int touched = 0;
        for (int y = 0; y < canvas.Height(); ++y)
        {
          for (int x = 0; x < int(std::lround(double(kArea.W()) * scale)); ++x)
          {
            const double across = std::max(0.0, std::min(right, x + 1.0) - std::max(left, double(x)));
            const double down = std::max(0.0, std::min(bottom, y + 1.0) - std::max(top, double(y)));
            const bool limited = y < c.limitFirst || y >= c.limitEnd;
            const double share = limited ? 0.0 : across * down;
            const Channels expected = share > 0.0 ? Expected(kInk, share, GroundOf(tinted)) : GroundOf(tinted);
            const Channels got = Split(canvas.PixelAt(x, y));
            ASSERT_EQ(got.a, expected.a) << x << ", " << y;
            ASSERT_EQ(got.r, expected.r) << x << ", " << y;
            ASSERT_EQ(got.g, expected.g) << x << ", " << y;
            ASSERT_EQ(got.b, expected.b) << x << ", " << y;
            touched += share > 0.0 ? 1 : 0;
          }
        }
        EXPECT_GT(touched, 0);
      }
    }
  }
}

TEST(PixelCanvas, AQuadrilateralBlendsEveryPixelWithTheShareItCovers)
{
  struct Case
  {
    const char* what;
    std::array<float, 4> xs, ys; // logical units, in order round it
  };
  // Bands one unit wide round segments as the spectrum's outline draws them, and a tilted square.
  const auto band = [](float x0, float y0, float x1, float y1)
  {
    const float length = std::hypot(x1 - x0, y1 - y0);
    const float nx = -(y1 - y0) / length * 0.5f;
    const float ny = (x1 - x0) / length * 0.5f;
    return Case { "", { x0 + nx, x1 + nx, x1 - nx, x0 - nx }, { y0 + ny, y1 + ny, y1 - ny, y0 - ny } };
  };
  std::vector<Case> cases;
  const auto add = [&cases](const char* what, Case c)
  {
    c.what = what;
    cases.push_back(c);
  };
  add("a steep rise", band(15.0f, 33.0f, 16.0f, 22.3f));
  add("a steep fall", band(20.0f, 24.7f, 21.0f, 35.1f));
  add("a shallow slope", band(17.0f, 28.2f, 18.0f, 28.9f));
  add("across the canvas's left and top edges", band(9.5f, 19.0f, 10.5f, 23.0f));
  add("a tilted square", Case { "", { 20.0f, 23.0f, 20.0f, 17.0f }, { 25.0f, 28.0f, 31.0f, 28.0f } });
  for (const float scale : { 1.0f, 1.5f, 2.0f })
  {
    for (const bool tinted : { false, true })
    {
      for (const Case& c : cases)
      {
        SCOPED_TRACE(std::string(c.what) + ", scale " + std::to_string(scale) + (tinted ? ", tinted" : ", clear"));
        PixelCanvas canvas;
        Prepare(canvas, scale, tinted);
        canvas.FillQuad(PixelCanvas::Premultiply(kInk), c.xs, c.ys);
        std::vector<Point> polygon;
        for (std::size_t i = 0; i < 4; ++i)
          polygon.push_back({ double(c.xs[i] * scale) - double(kArea.left * scale),
                              double(c.ys[i] * scale) - double(kArea.top * scale) });
        double covered = 0.0;
        int worst = 0;
        for (int y = 0; y < canvas.Height(); ++y)
        {
          for (int x = 0; x < int(std::lround(double(kArea.W()) * scale)); ++x)
          {
            const double share = AreaInPixel(polygon, x, y);
            covered += share;
            // The canvas sums its areas in single precision: a share on a rounding edge may
            // weigh one step more or less, which moves a channel by at most two.
            const Channels expected = Expected(kInk, share, GroundOf(tinted));
            const Channels got = Split(canvas.PixelAt(x, y));
            worst = std::max({ worst, std::abs(got.a - expected.a), std::abs(got.r - expected.r),
                               std::abs(got.g - expected.g), std::abs(got.b - expected.b) });
          }
        }
        EXPECT_LE(worst, 2);
        EXPECT_GT(covered, 0.5 * scale * scale) << "the shape lies on the canvas";
      }
    }
  }
}

} // namespace
} // namespace kit::ui
