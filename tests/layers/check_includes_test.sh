#!/usr/bin/env bash
# The include check can fail: in a copy of the sources under ROOT, each row plants one include into
# one file, and the check must then fail with a line naming that file, the planted line and the
# rule. The copy as it was passes, and so do the rows that plant an include the rules allow.
# usage: check_includes_test.sh ROOT
set -euo pipefail
root="${1:?usage: check_includes_test.sh ROOT}"
check="$(cd "$(dirname "$0")" && pwd)/check_includes.sh"

copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
(cd "$root" && find . \( -path './build*' -o -path './.*' \) -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) \
  -print0 | xargs -0 cp --parents -t "$copy")

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! output="$(bash "$check" "$copy")"; then
  fail "the unchanged copy does not pass:"
  echo "$output"
fi

layers="may include only its own folder and the layers below it"
bindings="the bindings clap/ and lv2/ stand side by side: neither includes the other"
platform_entry="only the platform layers and the plug-in reach graphics/platform/"
platform_header="outside that platform layer"
abi="the CLAP ABI header outside clap/, plugin/ and tools/"
cairo="Cairo and FreeType belong to the .cpp files of the raster backend and the headless layer"
xlib="Xlib belongs to graphics/platform/x11/ and the tools' host window"
lv2_headers="LV2's headers belong to lv2/, plugin/ and tools/"
host_programs="the host programs in tools/ use the plug-in only through the CLAP ABI and its extension headers"

# file|planted line|what the check says, or "allowed"
rows=(
  "framework/param.h|#include \"graphics/bounds.h\"|$layers"
  "framework/processor.cpp|#include \"engine/dither_processor.h\"|$layers"
  "framework/editor_delegate.h|#include \"delegate/draw_editor_delegate.h\"|$layers"
  "engine/dither_processor.cpp|#include \"editor/fft.h\"|$layers"
  "engine/weighting_curve.h|#include \"clap/clap_binding.h\"|$layers"
  "graphics/control.cpp|#include \"delegate/host_base.h\"|$layers"
  "graphics/control.h|#include \"editor/knob_control.h\"|$layers"
  "editor/knob_control.cpp|#include \"plugin/ombrix.h\"|$layers"
  "delegate/host_base.h|#include \"clap/clap_plugin_base.h\"|$layers"
  "clap/clap_binding.cpp|#include \"plugin/ombrix_seed.h\"|$layers"
  "lv2/lv2_ui.cpp|#include \"plugin/ombrix.h\"|$layers"
  "delegate/host_base.h|#include \"lv2/lv2_binding.h\"|$layers"
  "lv2/lv2_binding.cpp|#include \"clap/clap_binding.h\"|$bindings"
  "clap/clap_process.cpp|#include \"lv2/lv2_uris.h\"|$bindings"
  "graphics/draw_context.cpp|#include \"graphics/platform/platform_draw_context.h\"|$platform_entry"
  "editor/ombrix_layout.cpp|#include \"graphics/platform/headless/draw_context_headless.h\"|$platform_header"
  "graphics/platform/headless/draw_context_headless.cpp|#include \"graphics/platform/x11/x11_keys.h\"|$platform_header"
  "plugin/ombrix.cpp|#include \"graphics/platform/x11/draw_context_x11.h\"|$platform_header"
  "graphics/text_entry.cpp|#include \"clap/clap_abi.h\"|$abi"
  "lv2/lv2_binding.cpp|#include \"clap/clap_abi.h\"|$abi"
  "plugin/lv2/lv2_entry.cpp|#include \"clap/clap_abi.h\"|$abi"
  "clap/clap_process.cpp|#include <lv2/core/lv2.h>|$lv2_headers"
  "delegate/host_base.h|#include <lv2/urid/urid.h>|$lv2_headers"
  "engine/dither_processor.cpp|#include <lv2.h>|$lv2_headers"
  "editor/knob_control.cpp|#include \"lv2/ui/ui.h\"|$lv2_headers"
  "editor/knob_control.cpp|#include <cairo.h>|$cairo"
  "graphics/draw_context_cairo.h|#include <cairo.h>|$cairo"
  "graphics/control.cpp|#include <cairo-ft.h>|$cairo"
  "graphics/font_info.cpp|#include <ft2build.h>|$cairo"
  "graphics/typeface_cache.h|#include FT_FREETYPE_H|$cairo"
  "graphics/platform/x11/draw_context_x11.cpp|#include <cairo.h>|$cairo"
  "tools/render/main.cpp|#include <cairo.h>|$cairo"
  "graphics/draw_context.cpp|#include <X11/Xlib.h>|$xlib"
  "graphics/platform/headless/draw_context_headless.cpp|#include <X11/Xutil.h>|$xlib"
  "plugin/ombrix.cpp|#include <X11/Xlib.h>|$xlib"
  "tools/render/editor_snapshot.cpp|#include <X11/Xlib.h>|$xlib"
  "tools/render/editor_snapshot.cpp|#include \"clap/clap_plugin_base.h\"|$host_programs"
  "tools/render/render_session.cpp|#include \"plugin/ombrix.h\"|$host_programs"
  "tools/ombrix-host/main.cpp|#include \"delegate/draw_editor_delegate.h\"|$host_programs"
  "tools/host/plugin_instance.cpp|#include \"lv2/lv2_binding.h\"|$host_programs"
  "tools/host/host.cpp|#include \"plugin/extension_records.h\"|$host_programs"
  "tools/render/editor_snapshot.cpp|#include \"graphics/platform/headless/draw_context_headless.h\"|$host_programs"
  "framework/param.h|// #include \"graphics/bounds.h\"|allowed"
  "delegate/host_base.cpp|#include \"editor/fft.h\"|allowed"
  "plugin/ombrix.cpp|#include \"graphics/platform/platform_draw_context.h\"|allowed"
  "graphics/draw_context_cairo_text.cpp|#include FT_FREETYPE_H|allowed"
  "graphics/platform/headless/headless_platform.cpp|#include <cairo.h>|allowed"
  "graphics/platform/x11/x11_density.h|#include <X11/Xresource.h>|allowed"
  "tools/host/host_window.h|#include <X11/Xlib.h>|allowed"
  "tools/artwork/panel.h|#include <cairo.h>|allowed"
  "tools/render/editor_snapshot.cpp|#include \"plugin/ombrix_editor_picture.h\"|allowed"
  "tools/ombrix-host/main.cpp|#include \"tools/host/host.h\"|allowed"
  "tools/lv2-turtle/main.cpp|#include \"plugin/ombrix.h\"|allowed"
  "tools/host/host.cpp|#include \"clap/clap_abi.h\"|allowed"
  "lv2/lv2_binding.cpp|#include \"delegate/host_base.h\"|allowed"
  "lv2/lv2_turtle.cpp|#include <lv2/core/lv2.h>|allowed"
  "plugin/ombrix.cpp|#include \"lv2/lv2_binding.h\"|allowed"
  "plugin/lv2/lv2_entry.cpp|#include <lv2/ui/ui.h>|allowed"
  "tools/lv2-turtle/main.cpp|#include <lv2/core/lv2.h>|allowed"
  "tests/lv2/lv2_state_test.cpp|#include <lv2/state/state.h>|allowed"
  "tests/editor/knob_control_test.cpp|#include <cairo.h>|allowed"
  "bench/graphics_bench.cpp|#include <X11/Xlib.h>|allowed"
)

for row in "${rows[@]}"; do
  IFS='|' read -r file planted expected <<<"$row"
  target="$copy/$file"
  mkdir -p "$(dirname "$target")"
  [ -f "$target" ] && cp "$target" "$target.kept"
  echo "$planted" >>"$target"
  line="$(wc -l <"$target")"
  status=0
  output="$(bash "$check" "$copy")" || status=$?
  reported="$(grep -F "$file:$line: $planted: " <<<"$output" || true)"
  if [ "$expected" = allowed ]; then
    [ $status -eq 0 ] || fail "$file: '$planted' is allowed, yet the check said: $output"
  elif [ $status -ne 1 ]; then
    fail "$file: '$planted' passed the check (status $status)"
  elif [ -z "$reported" ]; then
    fail "$file: '$planted' is not reported at line $line; the check said: $output"
  elif ! grep -qF "$expected" <<<"$reported"; then
    fail "$file: '$planted' is reported, but not as '$expected': $reported"
  elif grep -vqF "$file:$line: " <<<"$output"; then
    fail "$file: the check also reported lines it should not: $output"
  fi
  if [ -f "$target.kept" ]; then mv "$target.kept" "$target"; else rm "$target"; fi
done

if [ $failures -ne 0 ]; then
  echo "$failures of ${#rows[@]} rows failed"
  exit 1
fi
echo "${#rows[@]} rows: every planted wrong include failed the check, every allowed one passed"
