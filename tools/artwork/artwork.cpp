#include "tools/artwork/artwork.h"

#include "tools/artwork/canvas.h"
#include "tools/artwork/knobs.h"
#include "tools/artwork/lamps.h"
#include "tools/artwork/palette.h"
#include "tools/artwork/panel.h"
#include "tools/artwork/screen.h"
#include "tools/artwork/text.h"

#include <array>
#include <string>

namespace kit::artwork
{
namespace
{

// Every picture at one, two, three and four pixels per point, so that the editor finds one drawn
// for its scale up to its largest zoom.
constexpr std::array<int, 4> kScales { 1, 2, 3, 4 };

// The pictures are drawn in points; the file name carries the scale (Cairo's image density).
std::filesystem::path FileName(const char* stem, int pixelsPerPoint)
{
  std::string name = stem;
  if (pixelsPerPoint != 1) name += "@" + std::to_string(pixelsPerPoint) + "x";
  return name + ".png";
}

// Two frames stacked top to bottom: the editor shows the second while dither is on.
void DrawBackground(cairo_t* cr, cairo_font_face_t* font)
{
  UseFont(cr, font);
  const std::array<const Look*, 2> looks { &kDitherOffLook, &kDitherOnLook };
  for (std::size_t frame = 0; frame < looks.size(); ++frame)
  {
    cairo_save(cr);
    cairo_translate(cr, 0, double(frame) * kFrameHeight);
    cairo_rectangle(cr, 0, 0, kFrameWidth, kFrameHeight);
    cairo_clip(cr);
    DrawPanel(cr);
    DrawScreen(cr, *looks[frame]);
    DrawLamps(cr, *looks[frame]);
    DrawKnobBodies(cr);
    cairo_restore(cr);
  }
}

// The cover in the first frame, nothing in the second: the lamp shows while the graph is on.
void DrawDisplayButton(cairo_t* cr, cairo_font_face_t*)
{
  DrawLampCover(cr);
}

void DrawKnobLinePicture(cairo_t* cr, cairo_font_face_t*)
{
  DrawKnobLine(cr);
}

struct Picture
{
  const char* stem;
  int widthPoints;
  int heightPoints;
  void (*draw)(cairo_t*, cairo_font_face_t*);
};

constexpr std::array<Picture, 3> kPictures { { { "bg", kFrameWidth, 2 * kFrameHeight, DrawBackground },
                                               { "knob_line", 31, 31, DrawKnobLinePicture },
                                               { "display_button", 8, 16, DrawDisplayButton } } };

} // namespace

std::filesystem::path BuildFontPath()
{
  return OMBRIX_ROBOTO_FONT;
}

bool WriteArtwork(const std::filesystem::path& folder, const std::filesystem::path& fontPath, std::string& error)
{
  const FontFace font = LoadFontFace(fontPath, error);
  if (!font) return false;
  for (const Picture& picture : kPictures)
  {
    for (const int pixelsPerPoint : kScales)
    {
      Canvas canvas;
      if (!CreateCanvas(picture.widthPoints, picture.heightPoints, pixelsPerPoint, canvas, error)) return false;
      picture.draw(canvas.context.get(), font.get());
      if (const cairo_status_t status = cairo_status(canvas.context.get()); status != CAIRO_STATUS_SUCCESS)
      {
        error =
            "cannot draw " + FileName(picture.stem, pixelsPerPoint).string() + ": " + cairo_status_to_string(status);
        return false;
      }
      if (!WritePng(canvas.surface.get(), folder / FileName(picture.stem, pixelsPerPoint), error)) return false;
    }
  }
  return true;
}

} // namespace kit::artwork
