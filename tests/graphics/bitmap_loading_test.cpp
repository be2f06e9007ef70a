/*
 * Exercises name-based bitmap loading against a recording draw context whose decoder logs each
 * decode, so the tests can check which scale variant of a resource is chosen for a zoom and screen
 * scale, when a picture is rescaled through a layer, and what ends up in the shared BitmapCache.
 * Each test builds a LoadFixture, calls LoadBitmapByName, ReloadBitmap or LoadBitmapFromMemory,
 * then compares log lines, the returned IBitmapRef's pixel and logical sizes, and cache lookups by
 * name and scale. Pictures on disk or in memory are minimal PNG headers, enough for the fake
 * decoder to report a size.
 */
#include "graphics/draw_context.h"

#include "graphics/bitmap_cache.h"
#include "input_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kit::ui::test
{
namespace
{

using kit::test::FakeBitmap;

struct LoadFixture
{
  // The screen scale is applied after construction and the log is then cleared, so the lines a
  // test compares hold only what its own calls recorded, not what construction and
  // ApplyScreenScale logged.
  explicit LoadFixture(float zoom = 1.0f, float screenScale = 1.0f)
      : graphics(delegate, 500, 525, zoom)
  {
    graphics.ApplyScreenScale(screenScale);
    graphics.log.clear();
  }

  // Looks straight into the process cache, bypassing the context, so a test can tell under which
  // scale a picture was stored; null means nothing is stored for that name at that scale.
  [[nodiscard]] static APIBitmap* Cached(std::string_view name, float scale)
  {
    return BitmapCache::Process().Find(name, scale);
  }
  // Keeps only the log lines that Lines selects with the "decode" tag, so layer, clip and blit
  // lines do not disturb comparisons of what was decoded.
  [[nodiscard]] std::vector<std::string> Decodes() const { return graphics.Lines("decode"); }

  EditorParams delegate;
  RecordingDrawContext graphics;
};

// The smallest bytes the fake decoder takes: a PNG signature and an IHDR of that size.
std::vector<std::uint8_t> PngHeader(std::uint32_t width, std::uint32_t height)
{
  std::vector<std::uint8_t> bytes = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R' };
  for (const std::uint32_t value : { width, height })
  {
    // Each dimension is appended most significant byte first: a width of 40 adds 0, 0, 0, 40.
    for (const int shift : { 24, 16, 8, 0 }) bytes.push_back(std::uint8_t(value >> shift));
  }
  bytes.insert(bytes.end(), { 8, 6, 0, 0, 0 });
  return bytes;
}

TEST(BitmapLoading, EachTotalScaleGetsTheVariantThatSuitsIt)
{
  struct Case
  {
    float zoom;
    float screenScale;
    const char* decoded;
    int pixelWidth;
    int pixelHeight;
    float cachedUnder;
  };
  const Case cases[] = {
    { 1.0f, 1.0f, "decode bg.png at 1", 500, 1050, 1.0f },
    { 0.5f, 1.0f, "decode bg.png at 1", 500, 1050, 1.0f },     // ceil(0.5) = 1
    { 1.5f, 1.0f, "decode bg@2x.png at 2", 1000, 2100, 2.0f }, // ceil(1.5) = 2
    { 1.0f, 2.0f, "decode bg@2x.png at 2", 1000, 2100, 2.0f },
    { 1.0f, 3.0f, "decode bg@3x.png at 3", 1500, 3150, 3.0f },
    { 1.25f, 2.0f, "decode bg@3x.png at 3", 1500, 3150, 3.0f }, // ceil(2.5) = 3
    { 2.0f, 2.0f, "decode bg@4x.png at 4", 2000, 4200, 4.0f },
    { 4.0f, 1.0f, "decode bg@4x.png at 4", 2000, 4200, 4.0f },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.zoom) + " × " + std::to_string(c.screenScale));
    LoadFixture f(c.zoom, c.screenScale);
    // The 2 is the frame count, carried into frameCount; framesHorizontal stays false, so the two
    // frames are stacked.
    const IBitmapRef bg = f.graphics.LoadBitmapByName("bg.png", 2);
    ASSERT_TRUE(bg.IsValid());
    EXPECT_EQ(f.Decodes(), Lines({ c.decoded }));
    EXPECT_EQ(bg.bitmap->Width(), c.pixelWidth);
    EXPECT_EQ(bg.bitmap->Height(), c.pixelHeight);
    EXPECT_EQ(bg.width, 500); // logical units, whatever the variant
    EXPECT_EQ(bg.height, 1050);
    EXPECT_EQ(bg.frameCount, 2);
    EXPECT_FALSE(bg.framesHorizontal);
    EXPECT_EQ(bg.resourceName, "bg.png");
    // The picture is cached under the scale of the variant decoded, not the raw total: at 0.5 × 1
    // it sits under 1; each case expects the cache to hold this case's picture alone.
    EXPECT_EQ(f.Cached("bg.png", c.cachedUnder), bg.bitmap);
    EXPECT_EQ(BitmapCache::Process().Size(), 1u);
  }
}

// Pictures come at one to four pixels a unit. At five (a display of five times the density, or
// more), the scale order tries 5, then 3: the three-times picture is rescaled.
TEST(BitmapLoading, WithoutAVariantOfItsScaleTheThreeTimesOneIsRescaledThroughALayer)
{
  // A total of 5 has no file, so the @3x picture (1500 × 3150) is drawn into a layer of 500 × 5 by
  // 1050 × 5 = 2500 × 5250 pixels; the blit is logged in logical units, 0 0 500 1050.
  LoadFixture f(1.0f, 5.0f);
  const IBitmapRef bg = f.graphics.LoadBitmapByName("bg.png", 2);
  ASSERT_TRUE(bg.IsValid());
  EXPECT_EQ(f.graphics.log,
            Lines({ "decode bg@3x.png at 3", "layer bitmap 2500 x 5250", "layer 1", "matrix 1 0 0 1 0 0",
                    "clip 0 0 500 1050", "blit bg@3x.png 0 0 500 1050 from 0 0", "layer 0", "matrix 1 0 0 1 0 0" }));
  EXPECT_EQ(bg.bitmap->Width(), 2500);
  EXPECT_EQ(bg.bitmap->Height(), 5250);
  EXPECT_EQ(bg.bitmap->Scale(), 5.0f);
  EXPECT_EQ(bg.width, 500);
  EXPECT_EQ(bg.height, 1050);
  EXPECT_EQ(bg.frameCount, 2);
  EXPECT_EQ(f.Cached("bg.png", 5), bg.bitmap);
  // A source decoded only to feed the rescale is dropped afterwards, leaving one cache entry.
  EXPECT_EQ(f.Cached("bg.png", 3), nullptr); // the source served once and went
  EXPECT_EQ(BitmapCache::Process().Size(), 1u);
  // The rescale borrowed the scales; the context has its own back.
  EXPECT_EQ(f.graphics.DrawScale(), 1.0f);
  EXPECT_EQ(f.graphics.ScreenScale(), 5.0f);
}

TEST(BitmapLoading, ARescaleUsesACachedSourceAndKeepsIt)
{
  LoadFixture f(1.0f, 5.0f);
  // The fourth argument asks for scale 3, so this load decodes and caches the @3x picture; the
  // next load at the context's scale 5 finds it and rescales it without decoding again, giving one
  // decode line, one blit and a width of 31 × 5 = 155.
  const IBitmapRef source = f.graphics.LoadBitmapByName("knob_line.png", 1, false, 3);
  const IBitmapRef rescaled = f.graphics.LoadBitmapByName("knob_line.png");
  EXPECT_EQ(f.Decodes(), Lines({ "decode knob_line@3x.png at 3" }));
  EXPECT_EQ(f.graphics.Lines("blit"), Lines({ "blit knob_line@3x.png 0 0 31 31 from 0 0" }));
  EXPECT_EQ(rescaled.bitmap->Width(), 155);
  // A source that was cached before the rescale stays cached beside the result.
  EXPECT_EQ(f.Cached("knob_line.png", 3), source.bitmap);
  EXPECT_EQ(f.Cached("knob_line.png", 5), rescaled.bitmap);
}

TEST(BitmapLoading, ARescaleKeepsTheCallersTransform)
{
  LoadFixture f(1.0f, 5.0f);
  // The rescale logs the identity matrix for its layer; afterwards the last matrix logged must be
  // the caller's translation by 4, 5 again.
  f.graphics.PathTransformTranslate(4, 5);
  const ITransform2D before = f.graphics.Transform();
  (void)f.graphics.LoadBitmapByName("display_button.png", 2);
  EXPECT_EQ(f.graphics.Transform(), before);
  EXPECT_EQ(f.graphics.log.back(), "matrix 1 0 0 1 4 5");
}

TEST(BitmapLoading, ASecondLoadComesFromTheCache)
{
  LoadFixture f;
  const IBitmapRef first = f.graphics.LoadBitmapByName("knob_line.png");
  // Frame count and direction belong to the reference, not the bitmap: the same cached bitmap
  // comes back with 3 horizontal frames, and only one bitmap is ever created.
  const IBitmapRef second = f.graphics.LoadBitmapByName("knob_line.png", 3, true);
  EXPECT_EQ(second.bitmap, first.bitmap);
  EXPECT_EQ(second.frameCount, 3);
  EXPECT_TRUE(second.framesHorizontal);
  EXPECT_EQ(f.graphics.bitmapsCreated, 1);

  // A second editor shares the cache.
  RecordingDrawContext other(f.delegate);
  EXPECT_EQ(other.LoadBitmapByName("knob_line.png").bitmap, first.bitmap);
  EXPECT_EQ(other.bitmapsCreated, 0);
}

TEST(BitmapLoading, NamesAreFoundWhateverTheirLetterCase)
{
  for (const char* name : { "BG.PNG", "Bg.Png", "bg.PNG" })
  {
    SCOPED_TRACE(name);
    LoadFixture f;
    // The decoded file is the lower-case bg.png, while resourceName keeps the caller's spelling.
    const IBitmapRef bg = f.graphics.LoadBitmapByName(name);
    ASSERT_TRUE(bg.IsValid());
    EXPECT_EQ(bg.width, 500);
    EXPECT_EQ(bg.resourceName, name);
    EXPECT_EQ(f.Decodes(), Lines({ "decode bg.png at 1" }));
  }
}

TEST(BitmapLoading, UnsupportedExtensionsGiveNothingBeforeAnyLookup)
{
  // Rejected are another extension, no extension, an extension after .png, and the empty name.
  for (const char* name : { "bg.gif", "bg", "notes.txt", "bg.png.bak", "" })
  {
    SCOPED_TRACE(name);
    LoadFixture f;
    // Cached at another scale: a lookup that went on to search the cache would find it.
    f.graphics.RetainBitmap(std::make_unique<FakeBitmap>(10, 10, 1.0f, 1.0f, "kept"), name);
    // The request is for scale 2, the retained picture sits at another; an empty log shows neither
    // a decode nor a rescale layer was attempted.
    const IBitmapRef bitmap = f.graphics.LoadBitmapByName(name, 1, false, 2);
    EXPECT_FALSE(bitmap.IsValid());
    EXPECT_TRUE(f.graphics.log.empty());
  }
}

TEST(BitmapLoading, AMissingPictureGivesTheEmptyReference)
{
  LoadFixture f;
  // Failure gives an invalid reference with width 0 and creates no bitmap.
  const IBitmapRef missing = f.graphics.LoadBitmapByName("missing.png");
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(missing.width, 0);
  EXPECT_EQ(f.graphics.bitmapsCreated, 0);
}

TEST(BitmapLoading, WithoutAnyFileACachedPictureOfTheNameAtAnotherScaleServes)
{
  LoadFixture f;
  // A 100 × 60 pixel picture retained under scale 2; loading at scale 1 rescales it through a
  // layer of 100 / 2 × 60 / 2 = 50 × 30, and unlike a decoded source the retained picture stays
  // under 2.
  f.graphics.RetainBitmap(std::make_unique<FakeBitmap>(100, 60, 2.0f, 1.0f, "made"), "made.png");
  const IBitmapRef made = f.graphics.LoadBitmapByName("made.png");
  ASSERT_TRUE(made.IsValid());
  EXPECT_EQ(f.graphics.Lines("layer bitmap"), Lines({ "layer bitmap 50 x 30" }));
  EXPECT_EQ(f.Cached("made.png", 1), made.bitmap);
  EXPECT_NE(f.Cached("made.png", 2), nullptr);
}

TEST(BitmapLoading, FilesOnDiskAreAcceptedWithTheirVariants)
{
  // The folder name carries the process id so runs at the same time do not write into each other's
  // folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ombrix-bitmap-loading-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (const auto& [file, size] : { std::pair { "picture.png", 40u }, std::pair { "picture@2x.png", 80u } })
  {
    // Heights are half the widths: 40 × 20 for the plain file, 80 × 40 for the @2x file beside it.
    const std::vector<std::uint8_t> bytes = PngHeader(size, size / 2);
    std::ofstream(folder / file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  const std::string path = (folder / "picture.png").string();
  {
    LoadFixture f;
    const IBitmapRef one = f.graphics.LoadBitmapByName(path);
    // At scale 2 the @2x file next to the given path is used: 80 pixels over scale 2 give 40
    // units, and 40 / 2 = 20 high.
    const IBitmapRef two = f.graphics.LoadBitmapByName(path, 1, false, 2);
    ASSERT_TRUE(one.IsValid());
    ASSERT_TRUE(two.IsValid());
    EXPECT_EQ(one.bitmap->Width(), 40);
    EXPECT_EQ(two.bitmap->Width(), 80);
    EXPECT_EQ(two.width, 40);
    EXPECT_EQ(two.height, 20);
  }
  // The fixture's block has closed by now, so the folder goes after every reference to its files.
  std::filesystem::remove_all(folder);
}

TEST(BitmapLoading, AReloadFollowsTheNewScaleAndKeepsTheFrames)
{
  LoadFixture f;
  const IBitmapRef small = f.graphics.LoadBitmapByName("display_button.png", 2);
  // Moving the total scale to 2 makes ReloadBitmap decode the 2x variant: 16 × 32 pixels are 8 ×
  // 16 units, and two stacked frames make each 8 high.
  f.graphics.ApplySize(500, 525, 2.0f, true);
  const IBitmapRef large = f.graphics.ReloadBitmap(small);
  ASSERT_TRUE(large.IsValid());
  EXPECT_EQ(large.bitmap->Width(), 16);
  EXPECT_EQ(large.bitmap->Height(), 32);
  EXPECT_EQ(large.width, 8);
  EXPECT_EQ(large.frameCount, 2);
  EXPECT_EQ(large.FrameHeight(), 8);
  EXPECT_EQ(large.resourceName, "display_button.png");
}

TEST(BitmapLoading, BytesInMemoryAreDecodedOnceUnderTheirName)
{
  LoadFixture f;
  const std::vector<std::uint8_t> bytes = PngHeader(64, 32);
  // The 64 × 32 pixels at scale 2 are 32 units wide, and two horizontal frames make each 16; the
  // second call is served by name, so only one decode is logged.
  const IBitmapRef first = f.graphics.LoadBitmapFromMemory("generated", bytes, 2, true, 2);
  const IBitmapRef again = f.graphics.LoadBitmapFromMemory("generated", bytes, 2, true, 2);
  ASSERT_TRUE(first.IsValid());
  EXPECT_EQ(again.bitmap, first.bitmap);
  EXPECT_EQ(first.width, 32);
  EXPECT_EQ(first.FrameWidth(), 16);
  EXPECT_EQ(f.Decodes(), Lines({ "decode memory@2 at 2" }));
  const std::array<std::uint8_t, 4> junk { 1, 2, 3, 4 };
  // Four bytes that are no picture give an invalid reference.
  EXPECT_FALSE(f.graphics.LoadBitmapFromMemory("junk", junk).IsValid());
}

TEST(BitmapLoading, RetainedPicturesStayUntilReleased)
{
  LoadFixture f;
  auto bitmap = std::make_unique<FakeBitmap>(4, 4, 2.0f, 1.0f, "kept");
  const APIBitmap* kept = bitmap.get();
  f.graphics.RetainBitmap(std::move(bitmap), "kept.png");
  EXPECT_EQ(f.Cached("kept.png", 2), kept);
  // Release removes the picture from the cache altogether; releasing null afterwards must be
  // accepted.
  f.graphics.ReleaseBitmap(kept);
  EXPECT_EQ(f.Cached("kept.png", 2), nullptr);
  EXPECT_EQ(BitmapCache::Process().Size(), 0u);
  f.graphics.ReleaseBitmap(nullptr);
}

TEST(BitmapLoading, ResourceBytesComeFromTheBuiltInTable)
{
  LoadFixture f;
  // The type is given in upper case and the font is still found with at least 8 bytes; an unknown
  // name gives an empty result.
  EXPECT_GE(f.graphics.LoadResourceBytes("roboto-regular.ttf", "TTF").size(), 8u);
  EXPECT_TRUE(f.graphics.LoadResourceBytes("missing.ttf", "ttf").empty());
}

} // namespace
} // namespace kit::ui::test
