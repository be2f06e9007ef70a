// The command line of ombrix-render: what to dither, how, with which plug-in, and where the
// results go: one INPUT to one OUTPUT, the built-in demo to one OUTPUT, or several inputs into
// a folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kit::render
{

// The plug-in's "Shaping Curve": the weighting its noise shaping is designed from.
enum class ShapingCurve
{
  kClassic = 0,
  kItu468 = 1,
};

struct RenderOptions
{
  int bits = 16;
  int power = 9;
  bool dither = true;
  ShapingCurve curve = ShapingCurve::kClassic;
  bool autoBlank = false; // the plug-in's "Auto Blank"
  int blockFrames = 512;
  std::optional<std::uint32_t> seed; // none: the plug-in seeds itself from the system
  std::string pluginPath;            // empty: beside the program, else ~/.clap/Ombrix.clap
  bool demo = false;                 // the built-in demo programme instead of an input file
  std::vector<std::string> inputs;   // "-" is standard input; empty for the demo
  std::string outputPath;            // the one OUTPUT; empty when outputFolder is given
  std::string outputFolder;          // -o: one output per input in this folder
  int jobs = 0;                      // files dithered at once with -o; 0: one per processor
  bool overwrite = false;            // -o replaces outputs already in the folder
  std::string snapshotPath;          // empty: no picture of the editor
  float snapshotScale = 1.0f;        // the editor's zoom in the picture
  double snapshotAt = -1.0;          // seconds into the input; negative: the middle
  bool quiet = false;                // no progress display, no report
  bool help = false;
  bool version = false;
};

inline constexpr int kMaxBlockFrames = 1 << 20;

// Reads argv; false with a one-line reason in error. --help and --version need nothing else.
[[nodiscard]] bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error);
[[nodiscard]] std::string RenderUsage();
// "ombrix-render 4.1.0".
[[nodiscard]] std::string RenderVersion();

} // namespace kit::render
