#!/usr/bin/env bash
# Every #include of the sources under ROOT points down the layers. The layers, lowest first, are
# framework engine graphics editor delegate, then the two bindings clap and lv2 side by side, then
# plugin: a layer's folder includes only its own files and those of the layers below it, and
# neither binding includes the other. Beyond that:
#   - graphics/platform/ is reached only through graphics/platform/platform_draw_context.h, by the
#     platform layers and the plug-in; a platform layer's own headers stay in that layer;
#   - the CLAP ABI header (clap/clap_abi.h) is included only in clap/, plugin/ and tools/, and never
#     in the LV2 bundle's folder plugin/lv2/;
#   - LV2's own headers (<lv2/...>, <lv2.h>) only in lv2/, plugin/ and tools/;
#   - Cairo and FreeType only in the .cpp files of the raster backend (graphics/draw_context_cairo*,
#     graphics/typeface_cache) and of the headless layer, never in a header;
#   - Xlib only in graphics/platform/x11/ and the tools' own host window (tools/host/host_window);
#   - the host programs (tools/host/, tools/render/, tools/ombrix-host/) use the plug-in only through
#     its ABI: of the project's own headers they include the CLAP ABI header, Ombrix's extension
#     headers (plugin/ombrix_*.h, but not the class plugin/ombrix.h), the lock-free ring
#     framework/spsc_ring.h and the tools' own, never a binding's, the delegate's or the plug-in's
#     class headers. The Turtle generator, a build step that reads the class, is not one of them.
# tests/ and bench/ play host and read pixels back: they may include any of these. tools/artwork/
# draws the editor's pictures with Cairo and FreeType at build time. Build folders are not read.
# Prints one line per wrong include, FILE:LINE: what is wrong, and exits 1 when there is any.
# usage: check_includes.sh ROOT
# The pipeline's status is awk's: a batch of files without any include leaves grep's 1 behind.
set -eu
root="${1:?usage: check_includes.sh ROOT}"
cd "$root"

find . \( -path './build*' -o -path './.*' \) -prune -o -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \
  -o -name '*.cc' \) -print0 |
  xargs -0 -r grep -HnE '^[[:space:]]*#[[:space:]]*include' -- |
  awk '
    BEGIN {
      split("framework engine graphics editor delegate clap plugin", order, " ")
      for (i in order) rank[order[i]] = i + 0
      # The LV2 binding stands beside the CLAP one.
      rank["lv2"] = rank["clap"]
      wrong = 0
    }
    # The layer a path lies in, from its first folder; "" for anything else (tools, tests, ...).
    function layer(path,   top) {
      top = path
      sub(/\/.*/, "", top)
      return (top in rank && path ~ /\//) ? top : ""
    }
    function under(path, folder) { return index(path, folder) == 1 }
    function report(what) {
      printf "%s:%s: %s: %s\n", file, line, directive, what
      wrong = 1
    }
    {
      file = $0; sub(/:.*/, "", file); sub(/^\.\//, "", file)
      rest = $0; sub(/^[^:]*:/, "", rest)
      line = rest; sub(/:.*/, "", line)
      directive = rest; sub(/^[^:]*:/, "", directive)
      sub(/^[[:space:]]+/, "", directive); sub(/[[:space:]]*(\/\/.*)?$/, "", directive)

      quoted = ""
      angled = ""
      if (match(directive, /"[^"]+"/)) quoted = substr(directive, RSTART + 1, RLENGTH - 2)
      if (match(directive, /<[^>]+>/)) angled = substr(directive, RSTART + 1, RLENGTH - 2)
      host = under(file, "tests/") || under(file, "bench/")

      from = layer(file)
      to = layer(quoted)
      if (from != "" && to != "" && rank[to] > rank[from])
        report(from "/ may include only its own folder and the layers below it (framework engine graphics editor delegate, clap|lv2, plugin)")
      else if (from != "" && to != "" && from != to && rank[to] == rank[from])
        report("the bindings clap/ and lv2/ stand side by side: neither includes the other")

      if (under(quoted, "graphics/platform/") && !host && !under(file, "tools/")) {
        if (quoted == "graphics/platform/platform_draw_context.h") {
          if (!under(file, "graphics/platform/") && !under(file, "plugin/"))
            report("only the platform layers and the plug-in reach graphics/platform/")
        } else {
          platform = quoted; sub(/^graphics\/platform\//, "", platform); sub(/\/.*/, "", platform)
          if (!under(file, "graphics/platform/" platform "/"))
            report("a header of graphics/platform/" platform "/ outside that platform layer")
        }
      }

      if (quoted == "clap/clap_abi.h" && !host &&
          ((!under(file, "clap/") && !under(file, "plugin/") && !under(file, "tools/")) || under(file, "plugin/lv2/")))
        report("the CLAP ABI header outside clap/, plugin/ and tools/, or in plugin/lv2/")

      lv2_header = angled ~ /^lv2\// || angled == "lv2.h" || quoted == "lv2.h" || quoted ~ /^lv2\/[^\/]+\//
      if (lv2_header && !host && !under(file, "lv2/") && !under(file, "plugin/") && !under(file, "tools/"))
        report("LV2'\''s headers belong to lv2/, plugin/ and tools/")

      if (angled ~ /^cairo/ || angled ~ /^ft2build\.h$/ || angled ~ /^freetype/ || directive ~ /^#[[:space:]]*include[[:space:]]+FT_/) {
        backend = file ~ /^graphics\/(draw_context_cairo[^\/]*|typeface_cache)\.cpp$/
        headless = file ~ /^graphics\/platform\/headless\/[^\/]*\.cpp$/
        if (!host && !under(file, "tools/artwork/") && !backend && !headless)
          report("Cairo and FreeType belong to the .cpp files of the raster backend and the headless layer")
      }

      host_program = under(file, "tools/host/") || under(file, "tools/render/") || under(file, "tools/ombrix-host/")
      abi_header = quoted == "clap/clap_abi.h" || quoted == "framework/spsc_ring.h" ||
                   (quoted ~ /^plugin\/ombrix_[^\/]+\.h$/) || under(quoted, "tools/")
      if (host_program && quoted != "" && !abi_header)
        report("the host programs in tools/ use the plug-in only through the CLAP ABI and its extension headers")

      if (under(angled, "X11/") && !host && !under(file, "graphics/platform/x11/") && file !~ /^tools\/host\/host_window\.(h|cpp)$/)
        report("Xlib belongs to graphics/platform/x11/ and the tools'\'' host window")
    }
    END { exit wrong }
  '
