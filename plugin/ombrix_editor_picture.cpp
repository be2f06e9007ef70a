/*
 * Serves the editor-picture extension as a table of three C functions. Each function recovers the
 * Ombrix behind the CLAP record and reaches its editor through OffscreenEditor, which answers only
 * on the main thread and only for an editor drawn into an off-screen Cairo frame. As a result,
 * tick and paint do nothing until open has succeeded. Paint repaints everything and converts
 * Cairo's premultiplied blue-green-red-alpha bytes into straight red-green-blue-alpha.
 */
#include "plugin/ombrix_editor_picture.h"

#include "graphics/draw_context_cairo.h"
#include "graphics/offscreen_frame.h"
#include "plugin/ombrix.h"
#include "plugin/extension_records.h"

#include <cstddef>
#include <span>

namespace kit::ui
{

namespace
{

// Null when the record or its data is missing, or when the data is a ClapPluginBase that is not an
// Ombrix.
Ombrix* FromPlugin(const clap_plugin_t* plugin)
{
  if (!plugin || !plugin->plugin_data) return nullptr;
  return dynamic_cast<Ombrix*>(static_cast<ClapPluginBase*>(plugin->plugin_data));
}

// The editor's context as a frame painted off screen, when the editor is open that way.
IDrawContextCairo* OffscreenEditor(const clap_plugin_t* plugin)
{
  Ombrix* ombrix = FromPlugin(plugin);
  if (!ombrix || ombrix->HostSaysNotMainThread()) return nullptr;
  auto* graphics = dynamic_cast<IDrawContextCairo*>(ombrix->EditorGraphics());
  return dynamic_cast<IOffscreenFrame*>(graphics) ? graphics : nullptr;
}

bool Open(const clap_plugin_t* plugin, double scale, std::uint32_t* widthPixels, std::uint32_t* heightPixels)
{
  Ombrix* ombrix = FromPlugin(plugin);
  // Any editor already open, windowed or not, refuses a second one.
  if (!ombrix || !widthPixels || !heightPixels || ombrix->HostSaysNotMainThread() || ombrix->EditorGraphics())
    return false;
  if (!ombrix->OpenEditorWindow(nullptr)) return false;
  IDrawContextCairo* editor = OffscreenEditor(plugin);
  // The window opened but draws on screen, so it is closed again and a refused open leaves nothing
  // open.
  if (!editor)
  {
    ombrix->CloseEditorWindow();
    return false;
  }
  editor->ApplySize(editor->Width(), editor->Height(), float(scale), false);
  editor->FinishResizeGesture();
  *widthPixels = std::uint32_t(editor->FramePixelWidth());
  *heightPixels = std::uint32_t(editor->FramePixelHeight());
  return true;
}

void Tick(const clap_plugin_t* plugin)
{
  if (auto* frame = dynamic_cast<IOffscreenFrame*>(OffscreenEditor(plugin))) frame->TickWithoutPainting();
}

// Cairo keeps the colours premultiplied by alpha; the host's pixels carry them whole, rounded
// to the nearest as a PNG of the frame would hold them.
std::uint8_t Unpremultiplied(std::uint8_t colour, std::uint8_t alpha)
{
  if (alpha == 0) return 0;
  // Rounds to the nearest value: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128, and alpha
  // 0 makes every channel 0.
  return std::uint8_t((unsigned(colour) * 255u + alpha / 2u) / alpha);
}

bool Paint(const clap_plugin_t* plugin, std::uint8_t* pixels, std::uint32_t widthPixels, std::uint32_t heightPixels)
{
  IDrawContextCairo* editor = OffscreenEditor(plugin);
  if (!editor || !pixels || widthPixels != std::uint32_t(editor->FramePixelWidth()) ||
      heightPixels != std::uint32_t(editor->FramePixelHeight()))
    return false;
  // With every control dirty, the tick repaints the whole editor rather than only what changed.
  editor->MarkAllControlsDirty();
  (void)dynamic_cast<IOffscreenFrame&>(*editor).Tick();
  const std::span<const std::uint8_t> frame = editor->FrameBufferBytes();
  // A frame whose byte count differs from width × height × 4 is refused before any pixel is
  // written.
  if (frame.size() != std::size_t(widthPixels) * heightPixels * 4u) return false;
  // The frame holds blue, green, red and alpha.
  for (std::size_t at = 0; at < frame.size(); at += 4)
  {
    const std::uint8_t alpha = frame[at + 3];
    // Blue and red trade places, so the host receives red, green, blue.
    pixels[at] = Unpremultiplied(frame[at + 2], alpha);
    pixels[at + 1] = Unpremultiplied(frame[at + 1], alpha);
    pixels[at + 2] = Unpremultiplied(frame[at], alpha);
    pixels[at + 3] = alpha;
  }
  return true;
}

constexpr clap_plugin_ombrix_editor_picture_t kEditorPictureExtension { &Open, &Tick, &Paint };

} // namespace

const clap_plugin_ombrix_editor_picture_t& EditorPictureExtension() noexcept
{
  return kEditorPictureExtension;
}

} // namespace kit::ui
