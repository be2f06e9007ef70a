// Ombrix's own CLAP extension, "com.felgard.ombrix.editor-picture": a host without a window
// (ombrix-render's snapshot) opens the editor off screen, steps its display ticks in the host's
// own time and has the whole editor painted into pixels the host owns. The picture stays open
// until the plug-in is destroyed, which ends it without keeping its zoom as the user's (a
// picture is no session of the user's). Only a plug-in whose editor draws without a window
// offers a picture: Ombrix.clap, drawing into its host's X11 window, refuses to open one.
#pragma once

#include "clap/clap_abi.h"

#include <cstdint>

inline constexpr char CLAP_EXT_OMBRIX_EDITOR_PICTURE[] = "com.felgard.ombrix.editor-picture";

extern "C"
{
  typedef struct clap_plugin_ombrix_editor_picture
  {
    // Main thread, while no editor is open. Opens the editor off screen at zoom scale, final
    // as after a resize gesture (the pictures are loaded at its resolution), and writes the
    // size of its picture in pixels. False, nothing open, when the editor cannot be drawn off
    // screen, one is open already or off the main thread.
    bool (*open)(const clap_plugin_t* plugin, double scale, std::uint32_t* widthPixels,
                 std::uint32_t* heightPixels);
    // Main thread, while open: one display tick whose picture nobody looks at. The controls'
    // animations step and nothing is painted.
    void (*tick)(const clap_plugin_t* plugin);
    // Main thread, while open: paints the whole editor and copies it into pixels, which hold
    // widthPixels × heightPixels as open answered, rows top to bottom, 4 bytes a pixel: red,
    // green, blue and alpha, the colours not premultiplied. False, pixels untouched, when the
    // size differs or no picture is open.
    bool (*paint)(const clap_plugin_t* plugin, std::uint8_t* pixels, std::uint32_t widthPixels,
                  std::uint32_t heightPixels);
  } clap_plugin_ombrix_editor_picture_t;
}
