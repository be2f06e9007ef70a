/*
 * Writes an RGBA byte buffer as an 8-bit PNG through libpng. The data goes into a ".partial" file
 * beside the target, which is then renamed over the target. WritePngFile checks the sizes and owns
 * the file handle, the close and the rename. WriteRows does all the libpng work inside one setjmp
 * scope, so an encoder error comes back as false.
 */
#include "tools/render/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <system_error>

namespace kit::render
{

namespace
{

// libpng reports a failure by jumping back here; nothing with a destructor lives in between.
bool WriteRows(std::FILE* file, std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height)
{
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp returns zero when first set and nonzero when libpng jumps back after an error; the
  // write struct is then destroyed, with info only if it was made.
  if (!info || setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, file);
  // An opaque picture goes without its alpha channel.
  bool opaque = true;
  // The alpha bytes sit at offsets 3, 7, 11, …; the scan stops at the first one below 255, and a
  // picture with no such byte is written as RGB.
  for (std::size_t at = 3; at < pixels.size() && opaque; at += 4) opaque = pixels[at] == 255;
  png_set_IHDR(png, info, width, height, 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Set after the header: in the RGB case libpng drops the fourth byte of each input pixel, so the
  // same 4-byte rows serve both colour types.
  if (opaque) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (std::uint32_t row = 0; row < height; ++row)
    png_write_row(png, pixels.data() + std::size_t(row) * width * 4u);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

} // namespace

bool WritePngFile(const std::filesystem::path& path, std::span<const std::uint8_t> pixels, std::uint32_t width,
                  std::uint32_t height)
{
  // The buffer must match the size exactly: 2 × 3 pixels need 24 bytes, and 23 or 25 are refused
  // before any file is opened.
  if (width == 0 || height == 0 || pixels.size() != std::size_t(width) * height * 4u) return false;
  std::filesystem::path temporary = path;
  temporary += ".partial";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  bool written = WriteRows(file, pixels, width, height);
  // fclose is called whatever WriteRows returned, and a failed close makes the whole write fail
  // even when libpng succeeded.
  written = std::fclose(file) == 0 && written;
  std::error_code error;
  if (written)
  {
    std::filesystem::rename(temporary, path, error);
    written = !error;
  }
  // The partial file is removed after every failure, including a failed rename; passing error_code
  // keeps both filesystem calls from throwing.
  if (!written) std::filesystem::remove(temporary, error);
  return written;
}

} // namespace kit::render
