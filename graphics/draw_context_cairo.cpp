/*
 * Implements the Cairo raster backend's frame buffer, layer targets, matrices and clipping. The
 * frame buffer is either memory the platform lends through FrameMemory or an owned vector, wrapped
 * in an ARGB32 image surface whose context has its base state saved once. state->context is the
 * frame's context or the top layer's; UpdateLayer, MakeFrameBuffer and EndFrame pick it. Each
 * matrix sent to Cairo is BaseMatrix (total scale plus the shift to the top layer's origin)
 * combined with the path matrix kept in state->pathMatrix. PathClipRegion restores to that saved
 * base state and saves again, so a new clip replaces the last one instead of intersecting it.
 */
#include "graphics/draw_context_cairo.h"

#include "graphics/draw_context_cairo_state.h"
#include "graphics/image_variant.h"
#include "graphics/typeface_cache.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace kit::ui
{
namespace
{

// Cairo's image surfaces stop at this many pixels a side.
constexpr std::int64_t kMaxSurfaceSide = 32767;

// ceil(trunc(logical × drawScale) × screenScale) in 64 bits; 0 when it is not a size Cairo can
// make (not finite, below one pixel or above its limit).
std::int64_t FramePixels(int logical, float drawScale, float screenScale) noexcept
{
  // Example: logical 301, drawScale 1.5, screenScale 1.25 gives trunc(451.5) = 451, then
  // ceil(563.75) = 564 pixels.
  const double zoomed = std::trunc(double(logical) * double(drawScale));
  const double pixels = std::ceil(zoomed * double(screenScale));
  // The negated range test also rejects NaN, which fails every comparison.
  if (!std::isfinite(pixels) || pixels < 1.0 || pixels > double(kMaxSurfaceSide)) return 0;
  return std::int64_t(pixels);
}

// Total scale on both axes, then the move of the top layer's corner to the layer's origin.
ITransform2D BaseMatrix(float totalScale, const std::vector<std::unique_ptr<IDrawLayer>>& layers) noexcept
{
  const ITransform2D scaled = ITransform2D {}.Scaled(totalScale, totalScale);
  // With no layer the target is the frame, whose origin is logical (0, 0), so only scaling
  // applies.
  if (layers.empty()) return scaled;
  return scaled.Translated(-double(layers.back()->bounds.left), -double(layers.back()->bounds.top));
}

// Makes the frame's context with its base state saved; null when Cairo cannot.
CairoContextPtr MakeBaseContext(cairo_surface_t* surface)
{
  CairoContextPtr context(cairo_create(surface));
  if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // PathClipRegion's restore returns to this saved state; without it the first restore would be
  // unbalanced and put the context into an error state.
  cairo_save(context.get());
  return context;
}

} // namespace

// Overloads for both pointer types let one deleter type serve CairoContextPtr and CairoSurfacePtr.
void CairoRelease::operator()(cairo_t* context) const noexcept
{
  cairo_destroy(context);
}
void CairoRelease::operator()(cairo_surface_t* surface) const noexcept
{
  cairo_surface_destroy(surface);
}

// Returns false and leaves the context's matrix as it was when the transform is not Usable, since
// Cairo puts a context into an error state for a non-invertible matrix.
bool SetUsableMatrix(cairo_t* context, const ITransform2D& matrix) noexcept
{
  if (!matrix.Usable()) return false;
  // cairo_matrix_t takes its fields in the order xx, yx, xy, yy, x0, y0.
  const cairo_matrix_t cairoMatrix { matrix.xx, matrix.yx, matrix.xy, matrix.yy, matrix.tx, matrix.ty };
  cairo_set_matrix(context, &cairoMatrix);
  return true;
}

void ClipRectangle(cairo_t* context, double left, double top, double right, double bottom) noexcept
{
  // Cairo clips with its current path, so a path under construction is set aside meanwhile, in
  // device space where neither matrix change affects it.
  cairo_path_t* kept = nullptr;
  if (cairo_has_current_point(context))
  {
    cairo_matrix_t matrix;
    cairo_get_matrix(context, &matrix);
    cairo_identity_matrix(context);
    // Copied under the identity matrix, the path is in device coordinates, so reappending it under
    // the identity gives back the same device points.
    kept = cairo_copy_path(context);
    cairo_set_matrix(context, &matrix);
    cairo_new_path(context);
  }
  if (std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom) && right > left &&
      bottom > top)
    cairo_rectangle(context, left, top, right - left, bottom - top);
  else
    cairo_rectangle(context, 0.0, 0.0, 0.0, 0.0); // nothing passes
  // cairo_clip consumes the rectangle path, leaving the context with no path.
  cairo_clip(context);
  if (kept != nullptr)
  {
    cairo_matrix_t matrix;
    cairo_get_matrix(context, &matrix);
    cairo_identity_matrix(context);
    // A copy that failed carries an error status and is not appended, so the path in progress is
    // lost.
    if (kept->status == CAIRO_STATUS_SUCCESS) cairo_append_path(context, kept);
    cairo_set_matrix(context, &matrix);
    cairo_path_destroy(kept);
  }
}

IDrawContextCairo::Bitmap::Bitmap(CairoSurfacePtr image, int widthPixels, int heightPixels, float pixelsPerUnit,
                                  float zoom, bool isLayer)
    : APIBitmap(widthPixels, heightPixels, pixelsPerUnit, zoom)
    , surface(std::move(image))
    , layer(isLayer)
{
}

// Created on first use; when Cairo cannot make it, null is returned and the next call tries again.
cairo_t* IDrawContextCairo::Bitmap::LayerContext()
{
  if (!layerContext) layerContext = MakeBaseContext(surface.get());
  return layerContext.get();
}

IDrawContextCairo::IDrawContextCairo(IEditorDelegate& editorDelegate, int logicalWidth, int logicalHeight, int tickRate,
                                     float zoom)
    : IDrawContext(editorDelegate, logicalWidth, logicalHeight, tickRate, zoom)
    , state(std::make_unique<CairoState>())
{
  RetainTypefaceCache();
}

IDrawContextCairo::~IDrawContextCairo()
{
  // The state and its Cairo objects go before the typeface cache count drops.
  state.reset();
  ReleaseTypefaceCache();
}

void IDrawContextCairo::OnViewInitialized()
{
  RebuildFrameBuffer();
}

void IDrawContextCairo::OnViewDestroyed()
{
  ClearControls();
}

void IDrawContextCairo::EndFrame()
{
  if (!state->frameSurface) return;
  cairo_surface_flush(state->frameSurface.get());
  if (cairo_status(state->frameContext.get()) == CAIRO_STATUS_SUCCESS) return;
  // A failed context ignores every later drawing call: start again from a fresh one and let the
  // next frame repaint everything.
  const bool drawingToFrame = state->context == state->frameContext.get();
  // Can be null if Cairo fails again; the current context then becomes null too.
  state->frameContext = MakeBaseContext(state->frameSurface.get());
  if (drawingToFrame) state->context = state->frameContext.get();
  // A fresh context has the identity matrix, so the current transform is applied again.
  PathTransformSetMatrix(transform);
  MarkAllControlsDirty();
}

void IDrawContextCairo::RenderMultiLineText(const ITextStyle& style, std::string_view text, const IBounds& bounds,
                                            const IBlending* blend)
{
  RenderText(style, text, bounds, blend);
}

IRgba IDrawContextCairo::ReadPixel(float x, float y)
{
  cairo_t* context = state->context;
  if (context == nullptr) return { 0, 0, 0, 0 };
  cairo_surface_t* target = cairo_get_target(context);
  // Only the base matrix is used, so (x, y) is read in logical units regardless of the path
  // matrix.
  const ITransform2D base = BaseMatrix(TotalScale(), layerStack);
  const double column = std::floor(base.MapX(x, y));
  const double row = std::floor(base.MapY(x, y));
  const int widthPixels = cairo_image_surface_get_width(target);
  const int heightPixels = cairo_image_surface_get_height(target);
  if (!(column >= 0.0 && column < double(widthPixels) && row >= 0.0 && row < double(heightPixels)))
    return { 0, 0, 0, 0 };
  // Pending Cairo drawing is flushed so the raw bytes are up to date.
  cairo_surface_flush(target);
  const unsigned char* data = cairo_image_surface_get_data(target);
  if (data == nullptr || cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32) return { 0, 0, 0, 0 };
  const std::size_t stride = std::size_t(cairo_image_surface_get_stride(target));
  // Example: row 2, column 5 and stride 400 give byte offset 2 × 400 + 4 × 5 = 820.
  const unsigned char* pixel = data + std::size_t(row) * stride + 4 * std::size_t(column);
  // Bytes 3, 2, 1, 0 are alpha, red, green, blue in the byte layout that FrameBufferBytes
  // documents.
  return { pixel[3], pixel[2], pixel[1], pixel[0] };
}

void* IDrawContextCairo::DrawingContext()
{
  return state->context;
}

const char* IDrawContextCairo::DrawingApiName() const
{
  return "CAIRO | CPU";
}

bool IDrawContextCairo::BitmapExtensionSupported(std::string_view extension) const
{
  return ui::BitmapExtensionSupported(extension);
}

void IDrawContextCairo::UpdateLayer()
{
  if (layerStack.empty())
  {
    state->context = state->frameContext.get();
  }
  else
  {
    auto* layerBitmap = dynamic_cast<Bitmap*>(layerStack.back()->bitmap.get());
    // A top layer whose bitmap is not a Cairo layer leaves the context null, so drawing goes
    // nowhere until the stack changes.
    state->context = layerBitmap != nullptr && layerBitmap->IsLayer() ? layerBitmap->LayerContext() : nullptr;
  }
  // The base matrix depends on the top layer's corner, so the matrix is set again for the new
  // target.
  PathTransformSetMatrix(transform);
}

void IDrawContextCairo::PathTransformSetMatrix(const ITransform2D& matrix)
{
  // Stored even without a context so MakeFrameBuffer and UpdateLayer can apply it later.
  state->pathMatrix = matrix;
  if (state->context == nullptr) return;
  state->drawMatrixUsable =
      SetUsableMatrix(state->context, BaseMatrix(TotalScale(), layerStack).Then(state->pathMatrix));
}

void IDrawContextCairo::PathClipRegion(const IBounds& region)
{
  cairo_t* context = state->context;
  if (context == nullptr) return;
  // The restore discards the previous clip along with the matrix and antialias settings, back to
  // the state saved in MakeBaseContext.
  cairo_restore(context);
  cairo_save(context);
  // The region is clipped in base coordinates, unaffected by the path matrix.
  if (SetUsableMatrix(context, BaseMatrix(TotalScale(), layerStack)))
  {
    // Regions lie on whole pixels; a hard edge keeps neighbouring regions from blending.
    cairo_set_antialias(context, CAIRO_ANTIALIAS_NONE);
    ClipRectangle(context, region.left, region.top, region.right, region.bottom);
    cairo_set_antialias(context, CAIRO_ANTIALIAS_DEFAULT);
  }
  // The restore dropped the path matrix, so it is applied again.
  PathTransformSetMatrix(state->pathMatrix);
}

void IDrawContextCairo::RebuildFrameBuffer()
{
  MakeFrameBuffer(true);
}

void IDrawContextCairo::ReclaimFrameMemory()
{
  // Only a frame in lent memory (bytes present, own buffer empty) is moved into an owned buffer.
  if (!state->frameBytes.empty() && state->frameBuffer.empty()) MakeFrameBuffer(false);
}

void IDrawContextCairo::MakeFrameBuffer(bool withLentMemory)
{
  // Checked before teardown so a layer that is current stays current.
  const bool drawingToFrame = state->context == state->frameContext.get();
  state->frameContext.reset();
  state->frameSurface.reset();
  if (drawingToFrame) state->context = nullptr;
  state->frameWidth = 0;
  state->frameHeight = 0;
  state->frameBuffer = {};
  state->frameBytes = {};

  const std::int64_t widthPixels = FramePixels(width, drawScale, screenScale);
  const std::int64_t heightPixels = FramePixels(height, drawScale, screenScale);
  if (widthPixels == 0 || heightPixels == 0) return;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, int(widthPixels));
  // FrameBufferBytes promises rows of exactly 4 × width bytes; a padded stride gives no frame
  // buffer. Example: width 900 gives stride 3600.
  if (stride != 4 * widthPixels) return;
  const std::uint64_t byteCount = std::uint64_t(stride) * std::uint64_t(heightPixels);
  std::span<std::uint8_t> bytes;
  if (withLentMemory) bytes = FrameMemory(int(widthPixels), int(heightPixels));
  // Lent memory is used only when its size matches exactly; otherwise an owned buffer is made.
  if (bytes.size() == byteCount)
  {
    // Zeroed bytes start the frame as transparent black.
    std::fill(bytes.begin(), bytes.end(), std::uint8_t(0));
  }
  else
  {
    try
    {
      state->frameBuffer.assign(std::size_t(byteCount), 0);
    }
    catch (const std::bad_alloc&)
    {
      // Out of memory leaves no frame buffer, with every size at zero.
      return;
    }
    bytes = state->frameBuffer;
  }

  CairoSurfacePtr surface(cairo_image_surface_create_for_data(bytes.data(), CAIRO_FORMAT_ARGB32, int(widthPixels),
                                                              int(heightPixels), stride));
  CairoContextPtr context;
  if (cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS) context = MakeBaseContext(surface.get());
  if (!context)
  {
    // On failure the owned bytes are freed and the state stays empty.
    state->frameBuffer = {};
    return;
  }
  state->frameBytes = bytes;
  state->frameSurface = std::move(surface);
  state->frameContext = std::move(context);
  state->frameWidth = int(widthPixels);
  state->frameHeight = int(heightPixels);
  // With a layer on top, drawing stays on the layer until UpdateLayer switches back.
  if (layerStack.empty()) state->context = state->frameContext.get();
  PathTransformSetMatrix(transform);
}

std::span<std::uint8_t> IDrawContextCairo::FrameMemory(int, int)
{
  // Lends nothing by default, so the frame buffer is owned.
  return {};
}

std::unique_ptr<APIBitmap> IDrawContextCairo::CreateLayerBitmap(int widthPixels, int heightPixels)
{
  if (widthPixels < 1 || heightPixels < 1 || widthPixels > kMaxSurfaceSide || heightPixels > kMaxSurfaceSide)
    return nullptr;
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, widthPixels, heightPixels));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // screenScale is passed as pixels per unit and drawScale as zoom.
  auto layer = std::make_unique<Bitmap>(std::move(surface), widthPixels, heightPixels, screenScale, drawScale, true);
  // A layer that Cairo cannot draw on is not returned.
  if (layer->LayerContext() == nullptr) return nullptr;
  return layer;
}

int IDrawContextCairo::AlphaChannelIndex() const
{
  // Alpha is byte 3 of each pixel, matching ReadPixel and the frame buffer layout.
  return 3;
}

bool IDrawContextCairo::RowsFlipped() const
{
  return false;
}

std::span<const std::uint8_t> IDrawContextCairo::FrameBufferBytes() const noexcept
{
  return state->frameBytes;
}

int IDrawContextCairo::FramePixelWidth() const noexcept
{
  return state->frameWidth;
}

int IDrawContextCairo::FramePixelHeight() const noexcept
{
  return state->frameHeight;
}

} // namespace kit::ui
