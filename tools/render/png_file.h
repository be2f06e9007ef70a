// A picture written as a PNG file, 8 bits per channel (alpha only where some pixel is not opaque),
// under a temporary name beside its path and renamed into place, so that a failed write leaves
// no file behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace kit::render
{

// pixels: width × height, rows top to bottom, 4 bytes a pixel: red, green, blue, alpha, the
// colours not premultiplied. False, and no file, when the file cannot be written.
[[nodiscard]] bool WritePngFile(const std::filesystem::path& path, std::span<const std::uint8_t> pixels,
                                std::uint32_t width, std::uint32_t height);

} // namespace kit::render
