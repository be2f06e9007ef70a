// "com.felgard.ombrix.editor-picture": an Ombrix drawing without a window opens its editor off
// screen at a zoom, answers the picture's size, steps display ticks and paints the whole editor
// into the host's pixels; a wrong size, a second opening and Ombrix.clap, which draws only into
// its host's window, are refused.
#include "plugin/ombrix_editor_picture.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/hosted_plugin.h"
#include "tests/support/preference_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kit::test
{
namespace
{

const clap_plugin_ombrix_editor_picture* PictureOf(const host::PluginInstance& instance)
{
  return instance.Extension<clap_plugin_ombrix_editor_picture>(CLAP_EXT_OMBRIX_EDITOR_PICTURE);
}

TEST(EditorPictureExtension, PaintsTheWholeEditorAtTheZoomIntoTheHostsPixels)
{
  PreferenceFolder preferences;
  struct Case
  {
    double scale;
    std::uint32_t width;
    std::uint32_t height;
  };
  for (const Case c : { Case { 1.0, 500, 525 }, Case { 2.0, 1000, 1050 }, Case { 0.5, 250, 262 } })
  {
    SCOPED_TRACE(c.scale);
    HostedPlugin p;
    ASSERT_NE(p.instance, nullptr);
    const clap_plugin_ombrix_editor_picture* picture = PictureOf(*p.instance);
    ASSERT_NE(picture, nullptr);
    const clap_plugin* plugin = p.instance->Plugin();
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ASSERT_TRUE(picture->open(plugin, c.scale, &width, &height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    picture->tick(plugin);

    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4u, 7);
    ASSERT_TRUE(picture->paint(plugin, pixels.data(), width, height));
    // The panel is opaque everywhere, and not one colour.
    for (std::size_t at = 3; at < pixels.size(); at += 4) ASSERT_EQ(pixels[at], 255u) << at;
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), pixels[0]), std::ptrdiff_t(pixels.size()));

    // Two paints of an unchanged editor agree.
    std::vector<std::uint8_t> again(pixels.size());
    ASSERT_TRUE(picture->paint(plugin, again.data(), width, height));
    EXPECT_EQ(again, pixels);
  }
}

TEST(EditorPictureExtension, RefusesAWrongSizeASecondOpeningAndPixelsBeforeOpening)
{
  PreferenceFolder preferences;
  HostedPlugin p;
  ASSERT_NE(p.instance, nullptr);
  const clap_plugin_ombrix_editor_picture* picture = PictureOf(*p.instance);
  ASSERT_NE(picture, nullptr);
  const clap_plugin* plugin = p.instance->Plugin();
  std::vector<std::uint8_t> pixels(500u * 525u * 4u, 7);
  EXPECT_FALSE(picture->paint(plugin, pixels.data(), 500, 525));
  picture->tick(plugin); // nothing to step, and no harm

  std::uint32_t width = 0;
  std::uint32_t height = 0;
  ASSERT_TRUE(picture->open(plugin, 1.0, &width, &height));
  std::uint32_t again = 0;
  EXPECT_FALSE(picture->open(plugin, 2.0, &again, &again));
  EXPECT_FALSE(picture->paint(plugin, pixels.data(), width - 1, height));
  EXPECT_FALSE(picture->paint(plugin, pixels.data(), width, height + 1));
  EXPECT_FALSE(picture->paint(plugin, nullptr, width, height));
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t b) { return b == 7; }));
  EXPECT_FALSE(picture->open(plugin, 1.0, nullptr, &height));
}

TEST(EditorPictureExtension, OmbrixClapDrawsOnlyIntoItsHostsWindow)
{
  PreferenceFolder preferences;
  LoadedPlugin p;
  ASSERT_TRUE(p.Ready());
  const clap_plugin_ombrix_editor_picture& picture =
      p.Extension<clap_plugin_ombrix_editor_picture>(CLAP_EXT_OMBRIX_EDITOR_PICTURE);
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  EXPECT_FALSE(picture.open(p.Plugin(), 1.0, &width, &height));
  std::vector<std::uint8_t> pixels(500u * 525u * 4u);
  EXPECT_FALSE(picture.paint(p.Plugin(), pixels.data(), 500, 525));
}

} // namespace
} // namespace kit::test
