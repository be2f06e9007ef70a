/*
 * Tests WriteArtwork. The suite draws every picture once into a temporary folder, and the tests
 * read them back through Cairo's PNG reader. They check sizes, colours at chosen points, clear and
 * opaque regions, ticks on the knob scales, byte-identical output from a second run, and how
 * failures are reported. Picture unpremultiplies Cairo's pixels, and AtPoint maps a point of the
 * drawing to a pixel at a given scale in a frame stacked below the first. Backgrounds hold two
 * frames of 525 points, one for each look, and the display button holds two frames of 8 points.
 */
#include "tools/artwork/artwork.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <unistd.h>

namespace kit::artwork
{
namespace
{

namespace fs = std::filesystem;

// Channels run from 0 to 255, with the colours already divided by alpha.
struct Pixel
{
  int alpha;
  int red;
  int green;
  int blue;
};

// A PNG read back through Cairo's own reader, pixels unpremultiplied for colour checks.
class Picture
{
public:
  // Cairo returns a surface in an error state rather than null for a missing or unreadable file,
  // so Loaded reports the failure and the deleter still runs.
  explicit Picture(const fs::path& path)
      : surface(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy)
  {
  }

  [[nodiscard]] bool Loaded() const { return cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS; }
  [[nodiscard]] int Width() const { return cairo_image_surface_get_width(surface.get()); }
  [[nodiscard]] int Height() const { return cairo_image_surface_get_height(surface.get()); }

  [[nodiscard]] Pixel At(int x, int y) const
  {
    // Rows lie stride bytes apart, and the stride may exceed width × 4.
    const unsigned char* row =
        cairo_image_surface_get_data(surface.get()) + std::ptrdiff_t(y) * cairo_image_surface_get_stride(surface.get());
    std::uint32_t word = 0;
    // Cairo's ARGB32 keeps each pixel as a native-endian 32-bit word with alpha in the top byte,
    // and memcpy reads that word without assuming alignment.
    std::memcpy(&word, row + std::ptrdiff_t(x) * 4, sizeof word);
    const int alpha = int(word >> 24);
    const auto channel = [&](int shift)
    { return alpha == 0 ? 0 : int(std::lround(double((word >> shift) & 0xFF) * 255.0 / alpha)); };
    return { alpha, channel(16), channel(8), channel(0) };
  }

  // The pixel under a point of the drawing, in the frame counted from 0.
  [[nodiscard]] Pixel AtPoint(double x, double y, int scale, int frame, int frameHeightPoints) const
  {
    // For example, at scale 2, point (199, 467) in frame 1 of a 525-point frame lands on pixel
    // (398, (467 + 525) × 2) = (398, 1984).
    return At(int(std::floor(x * scale)), int(std::floor((y + frame * frameHeightPoints) * scale)));
  }

private:
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface;
};

std::string ReadBytes(const fs::path& path)
{
  std::ifstream file(path, std::ios::binary);
  // Gives an empty string when the file cannot be opened.
  return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

fs::path FreshFolder(const std::string& name)
{
  // The process id keeps concurrent runs apart, and removing the folder first clears what an
  // earlier run with the same id left.
  const fs::path folder = fs::temp_directory_path() / ("ombrix-artwork-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// The six pictures are drawn once for the whole suite; every test only reads them.
class ArtworkTest : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // Runs once before any test; a failure is stored rather than asserted, so that each test
    // reports it in SetUp.
    folder = FreshFolder("suite");
    written = WriteArtwork(folder, BuildFontPath(), writeError);
  }
  static void TearDownTestSuite() { fs::remove_all(folder); }

  // A failed assertion in SetUp skips the test body, so no test reads pictures that were never
  // written.
  void SetUp() override { ASSERT_TRUE(written) << writeError; }

  static inline fs::path folder;
  static inline bool written = false;
  static inline std::string writeError;
};

struct PictureCase
{
  const char* file;
  int scale;
};
// Each entry pairs a file name with its factor from points to pixels.
constexpr PictureCase kBackgrounds[] = { { "bg.png", 1 }, { "bg@2x.png", 2 }, { "bg@3x.png", 3 }, { "bg@4x.png", 4 } };
constexpr PictureCase kKnobLines[] = {
  { "knob_line.png", 1 }, { "knob_line@2x.png", 2 }, { "knob_line@3x.png", 3 }, { "knob_line@4x.png", 4 }
};
constexpr PictureCase kButtons[] = { { "display_button.png", 1 },
                                     { "display_button@2x.png", 2 },
                                     { "display_button@3x.png", 3 },
                                     { "display_button@4x.png", 4 } };

TEST_F(ArtworkTest, EveryPictureHasItsPointSizeTimesItsScale)
{
  struct Case
  {
    const char* file;
    int width;
    int height;
  };
  // Point sizes are 500 × 1050 for the background (two frames of 525), 31 × 31 for the knob line
  // and 8 × 16 for the button (two frames of 8).
  const Case cases[] = { { "bg.png", 500, 1050 },
                         { "bg@2x.png", 1000, 2100 },
                         { "bg@3x.png", 1500, 3150 },
                         { "bg@4x.png", 2000, 4200 },
                         { "knob_line.png", 31, 31 },
                         { "knob_line@2x.png", 62, 62 },
                         { "knob_line@3x.png", 93, 93 },
                         { "knob_line@4x.png", 124, 124 },
                         { "display_button.png", 8, 16 },
                         { "display_button@2x.png", 16, 32 },
                         { "display_button@3x.png", 24, 48 },
                         { "display_button@4x.png", 32, 64 } };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.file);
    const Picture picture(folder / c.file);
    ASSERT_TRUE(picture.Loaded());
    EXPECT_EQ(picture.Width(), c.width);
    EXPECT_EQ(picture.Height(), c.height);
  }
  // Exactly the twelve pictures, so any other file left by the writer shows up here.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 12) << "no temporary file left";
}

TEST_F(ArtworkTest, BackgroundTintFollowsTheDitherLook)
{
  // Points inside the dither lamp's lens, the graph lamp's lens and the middle of the screen.
  struct Spot
  {
    const char* name;
    double x;
    double y;
  };
  const Spot spots[] = { { "dither lamp", 199, 467 }, { "graph lamp", 245.5, 467 }, { "screen", 260, 212 } };
  for (const PictureCase& background : kBackgrounds)
  {
    const Picture picture(folder / background.file);
    ASSERT_TRUE(picture.Loaded());
    for (const Spot& spot : spots)
    {
      SCOPED_TRACE(std::string(background.file) + " " + spot.name);
      // Frame 0 holds the first look and frame 1 the second, each 525 points tall.
      const Pixel off = picture.AtPoint(spot.x, spot.y, background.scale, 0, 525);
      const Pixel on = picture.AtPoint(spot.x, spot.y, background.scale, 1, 525);
      // Dominant: the look's channel at least half as strong again as either other channel.
      EXPECT_EQ(off.alpha, 255);
      // This is the integer form of red > 1.5 × green: red 200 against green 133 passes (400 >
      // 399), while against green 134 it fails (400 < 402).
      EXPECT_GT(2 * off.red, 3 * off.green);
      EXPECT_GT(2 * off.red, 3 * off.blue);
      EXPECT_EQ(on.alpha, 255);
      EXPECT_GT(2 * on.green, 3 * on.red);
      EXPECT_GT(2 * on.green, 3 * on.blue);
    }
  }
}

TEST_F(ArtworkTest, BothLooksShareTheOpaquePlate)
{
  // The header, a knob body and the footer do not change with the look; every pixel is opaque.
  struct Spot
  {
    double x;
    double y;
  };
  // (499, 524) is the bottom-right point of the first frame.
  const Spot spots[] = { { 10, 10 }, { 40, 30 }, { 360.5, 429.5 }, { 427.5, 420 }, { 120, 500 }, { 499, 524 } };
  for (const PictureCase& background : kBackgrounds)
  {
    const Picture picture(folder / background.file);
    ASSERT_TRUE(picture.Loaded());
    for (const Spot& spot : spots)
    {
      SCOPED_TRACE(std::string(background.file) + " at " + std::to_string(spot.x) + "," + std::to_string(spot.y));
      const Pixel off = picture.AtPoint(spot.x, spot.y, background.scale, 0, 525);
      const Pixel on = picture.AtPoint(spot.x, spot.y, background.scale, 1, 525);
      EXPECT_EQ(off.alpha, 255);
      // Both frames must hold exactly the same colour at each of these points.
      EXPECT_EQ(off.red, on.red);
      EXPECT_EQ(off.green, on.green);
      EXPECT_EQ(off.blue, on.blue);
    }
  }
}

TEST_F(ArtworkTest, DisplayButtonCoversWithCutCornersThenShowsNothing)
{
  for (const PictureCase& button : kButtons)
  {
    SCOPED_TRACE(button.file);
    const Picture picture(folder / button.file);
    ASSERT_TRUE(picture.Loaded());
    // The button frame is 8 points square, so side is its size in pixels, and the second frame
    // starts side rows lower.
    const int side = 8 * button.scale;
    // One point square is cut from each corner: one pixel at 1x, two by two at 2x, and so on.
    const auto inCorner = [&](int x, int y)
    { return (x < button.scale || x >= side - button.scale) && (y < button.scale || y >= side - button.scale); };
    int wrong = 0;
    for (int y = 0; y < side; ++y)
    {
      for (int x = 0; x < side; ++x)
      {
        const Pixel cover = picture.At(x, y);
        const Pixel empty = picture.At(x, y + side);
        // Corner pixels must be fully clear, and every other cover pixel must be opaque in exactly
        // 0x23, 0x1F, 0x20.
        if (inCorner(x, y) ? cover.alpha != 0
                           : cover.alpha != 255 || cover.red != 0x23 || cover.green != 0x1F || cover.blue != 0x20)
        {
          ++wrong;
          ADD_FAILURE() << "cover pixel " << x << "," << y << " alpha " << cover.alpha << " rgb " << cover.red << ","
                        << cover.green << "," << cover.blue;
        }
        if (empty.alpha != 0)
        {
          ++wrong;
          ADD_FAILURE() << "second frame pixel " << x << "," << y << " alpha " << empty.alpha;
        }
        // Ends the test at the ninth bad pixel, so that a wrong picture reports a handful of
        // failures instead of every pixel.
        if (wrong > 8) return;
      }
    }
  }
}

TEST_F(ArtworkTest, KnobLineIsAnUprightPointerOnAClearGround)
{
  struct Spot
  {
    const char* name;
    double x;
    double y;
    bool opaque;
  };
  // Points in the 31-point frame: the four corners and both flanks must be clear, the line must be
  // opaque from 6.5 down to 14.5, and nothing may show below the centre.
  const Spot spots[] = { { "top left corner", 0, 0, false },           { "top right corner", 30.5, 0, false },
                         { "bottom left corner", 0, 30.5, false },     { "bottom right corner", 30.5, 30.5, false },
                         { "line near its tip", 15.5, 6.5, true },     { "line half way up", 15.5, 10.5, true },
                         { "line near the centre", 15.5, 14.5, true }, { "below the centre", 15.5, 24, false },
                         { "left of the line", 9, 10, false },         { "right of the line", 22, 10, false } };
  for (const PictureCase& line : kKnobLines)
  {
    const Picture picture(folder / line.file);
    ASSERT_TRUE(picture.Loaded());
    for (const Spot& spot : spots)
    {
      SCOPED_TRACE(std::string(line.file) + " " + spot.name);
      // The knob line has a single frame, so frame 0 is read with a height of 31.
      const Pixel pixel = picture.AtPoint(spot.x, spot.y, line.scale, 0, 31);
      if (spot.opaque)
      {
        EXPECT_EQ(pixel.alpha, 255);
        EXPECT_GT(pixel.red, 200) << "a light line on the dark knob";
      }
      else
        EXPECT_EQ(pixel.alpha, 0);
    }
  }
}

// How bright the scale around a knob is at an angle (degrees clockwise from upright): the most
// light found on the ray between the tick ring's inner and outer radius, above the panel's own.
int ScaleLightAt(const Picture& picture, int scale, double centreX, double centreY, double degrees)
{
  const double radians = degrees * std::numbers::pi / 180.0;
  int brightest = 0;
  // Five samples are taken, at radii 18, 18.25, 18.5, 18.75 and 19 points, with red standing for
  // brightness.
  for (double radius = 18.0; radius <= 19.0; radius += 0.25)
  {
    const Pixel pixel =
        picture.AtPoint(centreX + std::sin(radians) * radius, centreY - std::cos(radians) * radius, scale, 0, 525);
    brightest = std::max(brightest, pixel.red);
  }
  return brightest;
}

TEST_F(ArtworkTest, EachKnobsScaleHasATickWhereItsPointerRests)
{
  // The pointer turns value × 260 − 130 degrees for the parameter's normalised value: a tick for
  // every setting of the power (0 … 12), and for every even depth of the bits (6 … 32); half-way
  // between two ticks the panel shows through.
  struct Knob
  {
    const char* name;
    double x;
    double y;
    int minimum;
    int maximum;
    int step;
  };
  const Knob knobs[] = { { "power", 360.5, 429.5, 0, 12, 1 }, { "bits", 427.5, 429.5, 6, 32, 2 } };
  for (const PictureCase& background : kBackgrounds)
  {
    const Picture picture(folder / background.file);
    ASSERT_TRUE(picture.Loaded());
    for (const Knob& knob : knobs)
    {
      const auto angleOf = [&](double value)
      { return (value - knob.minimum) / (knob.maximum - knob.minimum) * 260.0 - 130.0; };
      for (int value = knob.minimum; value <= knob.maximum; value += knob.step)
      {
        SCOPED_TRACE(std::string(background.file) + " " + knob.name + " " + std::to_string(value));
        const int onTick = ScaleLightAt(picture, background.scale, knob.x, knob.y, angleOf(value));
        // A tick must lift the ray's red above 85, and half a step away the ray must stay below
        // 60.
        EXPECT_GT(onTick, 85);
        // The top value has no next tick, so it gets no half-way check.
        if (value == knob.maximum) continue;
        // Half a step: between bits 16 and 18 lies 17, at −20 degrees.
        const int between = ScaleLightAt(picture, background.scale, knob.x, knob.y, angleOf(value + knob.step / 2.0));
        EXPECT_LT(between, 60);
      }
    }
  }
}

TEST_F(ArtworkTest, ASecondRunWritesIdenticalBytes)
{
  // A separate folder keeps the suite's first output for the comparison.
  const fs::path again = FreshFolder("again");
  std::string error;
  ASSERT_TRUE(WriteArtwork(again, BuildFontPath(), error)) << error;
  for (const char* file : { "bg.png", "bg@2x.png", "bg@3x.png", "bg@4x.png", "knob_line.png", "knob_line@2x.png",
                            "knob_line@3x.png", "knob_line@4x.png", "display_button.png", "display_button@2x.png",
                            "display_button@3x.png", "display_button@4x.png" })
  {
    SCOPED_TRACE(file);
    const std::string first = ReadBytes(folder / file);
    EXPECT_FALSE(first.empty());
    // Putting == inside EXPECT_TRUE reports only the file name on a mismatch, not the bytes of
    // both pictures.
    EXPECT_TRUE(first == ReadBytes(again / file));
  }
  fs::remove_all(again);
}

TEST(ArtworkFailureTest, FailsWithAReasonAndLeavesNoPicture)
{
  // The target starts empty, so is_empty catches any file that a failing call leaves behind.
  const fs::path folder = FreshFolder("failure");
  // The fake font lives in a folder of its own, so it never counts against the target's emptiness.
  const fs::path notAFont = FreshFolder("failure-font") / "notes.ttf";
  std::ofstream(notAFont) << "plain text, not a font\n";
  struct Case
  {
    const char* name;
    fs::path target;
    fs::path font;
    std::string reasonMentions;
  };
  const Case cases[] = {
    { "missing font", folder, folder / "no-such-font.ttf", "no-such-font.ttf" },
    { "a file that is no font", folder, notAFont, "notes.ttf" },
    { "missing folder", folder / "absent", BuildFontPath(), "absent" },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(WriteArtwork(c.target, c.font, error));
    EXPECT_NE(error.find(c.reasonMentions), std::string::npos) << error;
    // The reason must fit on one line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    // Checked after every case, so no failing call may leave even a partial picture.
    EXPECT_TRUE(fs::is_empty(folder));
  }
  fs::remove_all(folder);
  // Removes the fake font's folder along with it.
  fs::remove_all(notAFont.parent_path());
}

} // namespace
} // namespace kit::artwork
