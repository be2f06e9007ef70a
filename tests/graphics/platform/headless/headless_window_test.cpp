// The headless platform layer: opening lays the editor out at the chosen density, a tick
// repaints what is dirty, the frame is written as PNG atomically, and cursor and prompt
// requests are recorded for the caller to answer.
#include "graphics/platform/headless/draw_context_headless.h"
#include "tests/graphics/cairo_test_support.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kit::ui
{
namespace
{

using test::LayoutDelegate;
using test::PaintingControl;
using test::Pixel;
using test::PixelAt;

// A control that paints its own colour and remembers what the prompts answered.
class AnsweringControl : public PaintingControl
{
public:
  // The paint function reads the colour through the pointer on every paint, so changing the
  // pointed-to colour changes the next paint without rebuilding the control; the colour must
  // outlive the control.
  explicit AnsweringControl(const IBounds& area, IRgba* colour)
      : PaintingControl(area,
                        [this, colour](IDrawContext& drawing)
                        {
                          // Counts every paint so a test can tell whether a tick repainted this
                          // control.
                          ++paints;
                          drawing.PaintRect(*colour, Bounds());
                        })
  {
  }

  // Assigning the view to a std::string copies the text, so the answer stays readable after the
  // call returns.
  void OnTextCommitted(std::string_view text, int) override { committedText = text; }
  void OnMenuChoice(IMenu* menu, int) override
  {
    menuAnswered = true;
    // A null menu stands for a cancelled prompt and is recorded as -1.
    chosenIndex = menu ? menu->ChosenIndex() : -1;
  }

  int paints = 0;
  std::string committedText;
  bool menuAnswered = false;
  // -2 starts as neither a choice nor the cancelled -1, so an unanswered prompt is told apart from
  // both.
  int chosenIndex = -2;
};

// The layout lambda and the controls hold pointers to this object's members, so the Editor stays
// where it was built for as long as the context uses them.
struct Editor
{
  LayoutDelegate editorDelegate;
  IRgba backgroundColour { 255, 30, 60, 90 };
  IRgba panelColour { 255, 200, 100, 0 };
  AnsweringControl* background = nullptr;
  AnsweringControl* panel = nullptr;
  std::unique_ptr<IDrawContextHeadless> graphics;

  explicit Editor(float density = 1.0f, float zoom = 1.0f)
  {
    // The layout runs only when the window opens, so background and panel stay null until then;
    // each test opens the window before touching them.
    editorDelegate.layout = [this](IDrawContext& context)
    {
      background = static_cast<AnsweringControl*>(
          context.AddControl(std::make_unique<AnsweringControl>(IBounds { 0, 0, 100, 80 }, &backgroundColour)));
      // Added after the background, so it paints over it in its own region, as the pixel checks at
      // the panel's centre expect.
      panel = static_cast<AnsweringControl*>(
          context.AddControl(std::make_unique<AnsweringControl>(IBounds { 20, 20, 40, 40 }, &panelColour)));
    };
    // The editor is 100 × 80 logical units; zoom multiplies the frame size, and the density is set
    // before opening.
    graphics = std::make_unique<IDrawContextHeadless>(editorDelegate, 100, 80, 60, zoom);
    graphics->SetDisplayDensity(density);
  }
};

TEST(HeadlessWindow, OpeningLaysOutAtTheChosenDensityAndTheFirstTickPaintsEverything)
{
  for (const float density : { 1.0f, 2.0f, 3.0f })
  {
    SCOPED_TRACE(density);
    Editor editor(density, 1.5f);
    EXPECT_FALSE(editor.graphics->WindowIsOpen());
    EXPECT_NE(editor.graphics->OpenWindow(nullptr), nullptr);
    EXPECT_TRUE(editor.graphics->WindowIsOpen());
    EXPECT_EQ(editor.editorDelegate.openedCount, 1);
    EXPECT_EQ(editor.graphics->ScreenScale(), density);
    EXPECT_EQ(editor.graphics->NControls(), 2);
    // Frame pixels are units × zoom × density: at density 2, 100 × 1.5 × 2 gives 300.
    EXPECT_EQ(editor.graphics->FramePixelWidth(), int(150 * density));
    EXPECT_EQ(editor.graphics->FramePixelHeight(), int(120 * density));
    EXPECT_STREQ(editor.graphics->PlatformName(), "headless");

    // The first tick after opening has everything dirty, so it paints and returns true.
    EXPECT_TRUE(editor.graphics->Tick());
    // Pixel holds bytes in b, g, r, a order, while the colour is given A, R, G, B: { 255, 30, 60,
    // 90 } reads back as { 90, 60, 30, 255 }.
    EXPECT_EQ(PixelAt(*editor.graphics, 1, 1), (Pixel { 90, 60, 30, 255 }));
    // 30 units is the panel's centre; at density 2 this is 30 × 1.5 × 2 = 90.
    const int inPanel = int(30 * 1.5f * density);
    EXPECT_EQ(PixelAt(*editor.graphics, inPanel, inPanel), (Pixel { 0, 100, 200, 255 }));
    // Nothing is dirty after the first paint, so a second tick returns false.
    EXPECT_FALSE(editor.graphics->Tick());
  }
}

// A tick repaints only the regions of dirty controls, padded by 0.75 units.
TEST(HeadlessWindow, TickRepaintsOnlyWhatIsDirty)
{
  Editor editor;
  static_cast<void>(editor.graphics->OpenWindow(nullptr));
  ASSERT_TRUE(editor.graphics->Tick());
  // The count after the full first paint is the baseline for the dirty-region check.
  const int backgroundPaints = editor.background->paints;

  editor.backgroundColour = { 255, 0, 0, 0 };
  editor.panelColour = { 255, 0, 255, 0 };
  // Only the panel is marked; the background must still repaint where it lies under the panel's
  // region.
  editor.panel->MarkDirty(false);
  ASSERT_TRUE(editor.graphics->Tick());
  EXPECT_EQ(PixelAt(*editor.graphics, 30, 30), (Pixel { 0, 255, 0, 255 }));
  // The background repainted under the panel's region, and only there.
  EXPECT_EQ(editor.background->paints, backgroundPaints + 1);
  // Pixel 19 lies within the padding round the panel's 20–40 square, so the background repainted
  // there in its new black.
  EXPECT_EQ(PixelAt(*editor.graphics, 19, 19), (Pixel { 0, 0, 0, 255 }));
  // Pixel 17 lies outside the padded region and keeps the old background colour.
  EXPECT_EQ(PixelAt(*editor.graphics, 17, 17), (Pixel { 90, 60, 30, 255 }));
  EXPECT_EQ(PixelAt(*editor.graphics, 60, 60), (Pixel { 90, 60, 30, 255 }));
}

std::filesystem::path ArtifactPath(const std::string& name)
{
  // The folder is created first, so a missing artifacts folder is never why a write fails.
  std::filesystem::create_directories(OMBRIX_TEST_ARTIFACTS);
  return std::filesystem::path(OMBRIX_TEST_ARTIFACTS) / name;
}

// The written file, read back by Cairo, holds the frame buffer's own bytes.
TEST(HeadlessWindow, WritesTheFrameAsPngThatReadsBackByteForByte)
{
  Editor editor(2.0f);
  static_cast<void>(editor.graphics->OpenWindow(nullptr));
  ASSERT_TRUE(editor.graphics->Tick());
  const std::filesystem::path path = ArtifactPath("headless_window_frame.png");
  // Removing any earlier file makes the read-back check this run's output.
  std::filesystem::remove(path);
  ASSERT_TRUE(editor.graphics->WritePng(path));
  // A finished write leaves no .partial file beside the target.
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".partial"));

  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  EXPECT_EQ(width, editor.graphics->FramePixelWidth());
  EXPECT_EQ(height, editor.graphics->FramePixelHeight());
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const auto frame = editor.graphics->FrameBufferBytes();
  int differing = 0;
  for (int y = 0; y < height; ++y)
  {
    for (int x = 0; x < width; ++x)
    {
      // The frame buffer is packed at width × 4 bytes per row, while the surface's rows are stride
      // bytes apart, which may be more.
      const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
      // An opaque picture reads back as RGB24, whose unused byte is not defined.
      for (int channel = 0; channel < 3; ++channel)
        differing += data[y * stride + 4 * x + channel] != frame[at + std::size_t(channel)];
    }
  }
  EXPECT_EQ(differing, 0);
  cairo_surface_destroy(surface);
}

TEST(HeadlessWindow, PngThatCannotBeWrittenLeavesNoFile)
{
  // Never opened, this editor has no frame, so the write fails and creates nothing.
  Editor unopened;
  const std::filesystem::path path = ArtifactPath("headless_window_unopened.png");
  std::filesystem::remove(path);
  EXPECT_FALSE(unopened.graphics->WritePng(path));
  EXPECT_FALSE(std::filesystem::exists(path));

  Editor editor;
  static_cast<void>(editor.graphics->OpenWindow(nullptr));
  const std::filesystem::path nowhere = ArtifactPath("no-such-folder") / "frame.png";
  EXPECT_FALSE(editor.graphics->WritePng(nowhere));
  // Writing into a missing folder fails without creating that folder.
  EXPECT_FALSE(std::filesystem::exists(nowhere.parent_path()));

  // An existing file is replaced whole or not at all.
  const std::filesystem::path folderInTheWay = ArtifactPath("headless_window_folder.png");
  // A directory at the target path makes the write fail; it must survive, and no .partial may be
  // left.
  std::filesystem::create_directories(folderInTheWay);
  EXPECT_FALSE(editor.graphics->WritePng(folderInTheWay));
  EXPECT_TRUE(std::filesystem::is_directory(folderInTheWay));
  EXPECT_FALSE(std::filesystem::exists(folderInTheWay.string() + ".partial"));
}

TEST(HeadlessWindow, CursorRequestsAreRecordedInOrder)
{
  Editor editor;
  static_cast<void>(editor.graphics->OpenWindow(nullptr));
  IDrawContextHeadless& graphics = *editor.graphics;
  graphics.HideCursor(true, true);
  graphics.MoveCursor(12.5f, 40.0f);
  // SetCursor answers with the previous kind, starting from the arrow.
  EXPECT_EQ(graphics.SetCursor(int(ECursor::kHand)), int(ECursor::kArrow));
  EXPECT_EQ(graphics.SetCursor(int(ECursor::kIBeam)), int(ECursor::kHand));
  graphics.HideCursor(false, false);

  using Kind = IDrawContextHeadless::CursorRequest::EKind;
  const auto& requests = graphics.CursorRequests();
  // Five requests in call order: hide, move, two sets and the final show, which is recorded as a
  // hide request with hide false.
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0].kind, Kind::kHide);
  EXPECT_TRUE(requests[0].hide);
  EXPECT_TRUE(requests[0].lock);
  EXPECT_EQ(requests[1].kind, Kind::kMove);
  EXPECT_EQ(requests[1].x, 12.5f);
  EXPECT_EQ(requests[1].y, 40.0f);
  EXPECT_EQ(requests[2].kind, Kind::kSet);
  EXPECT_EQ(requests[2].cursor, int(ECursor::kHand));
  EXPECT_EQ(requests[3].cursor, int(ECursor::kIBeam));
  EXPECT_EQ(requests[4].kind, Kind::kHide);
  EXPECT_FALSE(requests[4].hide);
  EXPECT_FALSE(graphics.CursorHidden());
  // Moving the cursor moves the pointer the dispatch knows.
  EXPECT_EQ(graphics.LastPointerX(), 12.5f);
  EXPECT_EQ(graphics.LastPointerY(), 40.0f);
}

TEST(HeadlessWindow, ShowingALockedCursorPutsThePointerBackWhereItWasHidden)
{
  struct Case
  {
    const char* name;
    bool lock;
    float movedToX; // by MoveCursor while hidden; -1: not moved
    float expectedX;
  };
  // Hidden at x 20; the pointer then travels to x 70 as a window reports it.
  const Case cases[] = {
    { "locked", true, -1.0f, 20.0f },
    { "not locked", false, -1.0f, 70.0f },
    { "locked, moved while hidden", true, 45.0f, 45.0f },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Editor editor;
    static_cast<void>(editor.graphics->OpenWindow(nullptr));
    IDrawContextHeadless& graphics = *editor.graphics;
    // SetLastPointer stands for a pointer position reported by a window.
    graphics.SetLastPointer(20.0f, 30.0f);
    graphics.HideCursor(true, c.lock);
    // A move while hidden replaces the point a locked cursor returns to.
    if (c.movedToX >= 0.0f) graphics.MoveCursor(c.movedToX, 30.0f);
    graphics.SetLastPointer(70.0f, 60.0f);
    graphics.HideCursor(false, false);
    // Locked, the pointer goes back to where it was hidden, x 20, or to where it was moved, x 45;
    // not locked, it stays at x 70.
    EXPECT_EQ(graphics.LastPointerX(), c.expectedX);
    EXPECT_EQ(graphics.LastPointerY(), c.lock ? 30.0f : 60.0f);
  }
}

TEST(HeadlessWindow, TextFieldIsRecordedAndAnsweredByTheCaller)
{
  Editor editor;
  static_cast<void>(editor.graphics->OpenWindow(nullptr));
  IDrawContextHeadless& graphics = *editor.graphics;
  ITextStyle style;
  style.size = 11.0f;
  // Opening only records the request; the caller answers it later through CommitTextField.
  graphics.OpenTextField(*editor.panel, style, { 20, 20, 60, 34 }, "16", -1);
  ASSERT_TRUE(graphics.TextField().has_value());
  EXPECT_EQ(graphics.TextField()->text, "16");
  EXPECT_EQ(graphics.TextField()->paramIndex, -1);
  // The character limit comes from the control, not from the call.
  EXPECT_EQ(graphics.TextField()->charLimit, editor.panel->EntryCharLimit());
  EXPECT_EQ(graphics.TextField()->bounds, (IBounds { 20, 20, 60, 34 }));
  EXPECT_EQ(graphics.TextField()->style.size, 11.0f);
  // Committing delivers the text to the control that opened the field.
  graphics.CommitTextField("24");
  EXPECT_EQ(editor.panel->committedText, "24");

  // Closing the window with a field open cancels it.
  graphics.OpenTextField(*editor.panel, style, { 20, 20, 60, 34 }, "8", -1);
  ASSERT_TRUE(graphics.TextField().has_value());
  // Closing also removes every control and clears the window handle, as the checks below show.
  graphics.CloseWindow();
  EXPECT_FALSE(graphics.TextField().has_value());
  EXPECT_EQ(graphics.NControls(), 0);
  EXPECT_EQ(graphics.WindowHandle(), nullptr);
}

TEST(HeadlessWindow, PopupMenuCompletesLaterWithTheCallersChoice)
{
  struct Case
  {
    int chosen; // −1: cancelled
  };
  for (const Case c : { Case { 1 }, Case { 0 }, Case { -1 } })
  {
    SCOPED_TRACE(c.chosen);
    Editor editor;
    static_cast<void>(editor.graphics->OpenWindow(nullptr));
    IDrawContextHeadless& graphics = *editor.graphics;
    IMenu menu("Target Bits");
    menu.AddItem("16");
    menu.AddItem("24");
    // The menu is recorded by pointer, so the caller's IMenu must outlive the pending request.
    graphics.OpenMenu(*editor.panel, menu, { 20, 40, 20, 40 }, 0, false);
    ASSERT_TRUE(graphics.PopupMenu().has_value());
    EXPECT_EQ(graphics.PopupMenu()->menu, &menu);
    EXPECT_EQ(graphics.PopupMenu()->bounds, (IBounds { 20, 40, 20, 40 }));
    // The control hears nothing until the caller commits a choice.
    EXPECT_FALSE(editor.panel->menuAnswered);
    if (c.chosen >= 0)
    {
      // The choice is set on the menu itself, where the control's OnMenuChoice reads it back.
      menu.SetChosenIndex(c.chosen);
      graphics.CommitMenuChoice(&menu);
    }
    else
    {
      // Committing null cancels, which the control records as -1.
      graphics.CommitMenuChoice(nullptr);
    }
    EXPECT_TRUE(editor.panel->menuAnswered);
    EXPECT_EQ(editor.panel->chosenIndex, c.chosen);
    // The pending menu's control is cleared once the answer is delivered.
    EXPECT_EQ(graphics.MenuControl(), nullptr);
  }
}

} // namespace
} // namespace kit::ui
