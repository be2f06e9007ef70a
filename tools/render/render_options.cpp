/*
 * Turns the command line into RenderOptions. ScanCommandLine matches arguments against kOptions
 * and hands each option it finds to TakeOption. It does this through a lambda that also notes
 * whether --scale, --snapshot-at or --jobs appeared, since their stored values cannot tell whether
 * they were given. After the scan, pairs of options that need each other are checked. PlaceFiles
 * then assigns the leftover file arguments to inputs, the output, or a batch folder. Any refusal
 * stops parsing with a one-line reason in error. RenderUsage and RenderVersion give the texts for
 * --help and --version.
 */
#include "tools/render/render_options.h"

#include "tools/render/command_line.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace kit::render
{

namespace
{

// The whole text must be consumed and the result must fall within both inclusive bounds: "16x",
// "16 " and "+16" fail, as does a value too big for Number. The target is left unchanged on
// failure.
template <class Number>
bool ParseWhole(std::string_view text, Number lowest, Number highest, Number& value)
{
  Number parsed {};
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (code != std::errc() || end != text.data() + text.size() || parsed < lowest || parsed > highest) return false;
  value = parsed;
  return true;
}

// The same rules as for whole numbers, in from_chars' general format. The isfinite test also
// refuses infinity and NaN spellings that from_chars accepts.
bool ParseNumber(std::string_view text, double lowest, double highest, double& value)
{
  double parsed = 0.0;
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (code != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed) || parsed < lowest ||
      parsed > highest)
    return false;
  value = parsed;
  return true;
}

// The options ScanCommandLine matches: long name, short name (empty for none), and a flag that is
// true for the options that carry a value.
constexpr OptionSpec kOptions[] = {
  { "--bits", "", true },        { "--power", "", true },    { "--dither", "", true },   { "--curve", "", true },
  { "--auto-blank", "", true },  { "--block", "", true },       { "--seed", "", true },     { "--plugin", "", true },   { "--demo", "", false },
  { "--out-dir", "-o", true },   { "--jobs", "-j", true },   { "--snapshot", "", true }, { "--scale", "", true },
  { "--snapshot-at", "", true }, { "--quiet", "-q", false }, { "--help", "-h", false },  { "--version", "", false },
  { "--overwrite", "", false },
};

// Stores one option's value; false with the reason when it is out of range.
bool TakeOption(const FoundOption& option, RenderOptions& options, std::string& error)
{
  const std::string_view name = option.name;
  const std::string_view value = option.value;
  // valid starts true, so flag options and any name not handled below are accepted without a value
  // check.
  bool valid = true;
  const char* range = "";
  if (name == "--bits")
  {
    // Bounds are inclusive; on failure the field keeps whatever it held before.
    valid = ParseWhole(value, 6, 32, options.bits);
    range = "a whole number from 6 to 32";
  }
  else if (name == "--power")
  {
    valid = ParseWhole(value, 0, 12, options.power);
    range = "a whole number from 0 to 12";
  }
  else if (name == "--block")
  {
    valid = ParseWhole(value, 1, kMaxBlockFrames, options.blockFrames);
    range = "a whole number of frames from 1 to 1048576";
  }
  else if (name == "--curve")
  {
    // The curve is stored even when the value is invalid; the false return travels with it.
    valid = value == "classic" || value == "468";
    options.curve = value == "468" ? ShapingCurve::kItu468 : ShapingCurve::kClassic;
    range = "classic or 468";
  }
  else if (name == "--auto-blank")
  {
    valid = value == "on" || value == "off";
    options.autoBlank = value == "on";
    range = "on or off";
  }
  else if (name == "--dither")
  {
    valid = value == "on" || value == "off";
    options.dither = value == "on";
    range = "on or off";
  }
  else if (name == "--seed")
  {
    std::uint32_t seed = 0;
    valid = ParseWhole(value, std::uint32_t(0), std::numeric_limits<std::uint32_t>::max(), seed);
    // The parsed value goes through a local uint32_t and is assigned even when parsing failed, in
    // which case the local's starting value is stored.
    options.seed = seed;
    range = "a whole number from 0 to 4294967295";
  }
  else if (name == "--jobs")
  {
    valid = ParseWhole(value, 1, 1024, options.jobs);
    range = "a whole number of files from 1 to 1024";
  }
  else if (name == "--scale")
  {
    double scale = 1.0;
    valid = ParseNumber(value, 0.5, 4.0, scale);
    // Converted to float only after the range check, so the stored zoom lies within 0.5 to 4.
    options.snapshotScale = float(scale);
    range = "a zoom from 0.5 to 4";
  }
  else if (name == "--snapshot-at")
  {
    // The upper bound is the largest double, so only negative, non-finite or malformed values are
    // refused; 0 is accepted.
    valid = ParseNumber(value, 0.0, std::numeric_limits<double>::max(), options.snapshotAt);
    range = "a number of seconds from 0 on";
  }
  else if (name == "--snapshot" || name == "--plugin" || name == "--out-dir")
  {
    // The conditional picks which of the three fields receives the value, so one assignment serves
    // all three options.
    valid = !value.empty();
    (name == "--snapshot" ? options.snapshotPath
     : name == "--plugin" ? options.pluginPath
                          : options.outputFolder) = value;
    range = name == "--out-dir" ? "a folder" : "a file name";
  }
  else if (name == "--demo")
    options.demo = true;
  else if (name == "--quiet")
    options.quiet = true;
  else if (name == "--overwrite")
    options.overwrite = true;
  else if (name == "--help")
    options.help = true;
  else if (name == "--version")
    options.version = true;
  // The message names the option through option.typed and quotes the refused value, e.g. "--bits
  // must be a whole number from 6 to 32, not "40"".
  if (!valid) error = std::string(option.typed) + " must be " + range + ", not \"" + std::string(value) + "\"";
  return valid;
}

// Where the files go: INPUT OUTPUT, --demo OUTPUT, or INPUT... -o FOLDER.
bool PlaceFiles(std::vector<std::string> files, RenderOptions& options, std::string& error)
{
  // With --demo: exactly one file, taken as the output, and no folder; inputs stays as it was.
  if (options.demo)
  {
    if (!options.outputFolder.empty())
      error = "--demo writes one OUTPUT: give --demo OUTPUT without -o";
    else if (files.empty())
      error = "--demo needs an OUTPUT file";
    else if (files.size() > 1)
      error = "--demo takes no INPUT: give --demo OUTPUT";
    else
      options.outputPath = files[0];
    return error.empty();
  }
  if (!options.outputFolder.empty())
  {
    if (files.empty())
      error = "no INPUT given for the folder " + options.outputFolder + " (see --help)";
    else if (!options.snapshotPath.empty())
      error = "--snapshot pictures one run: give INPUT OUTPUT without -o";
    // Every file is checked, but the error.empty() test keeps only the first reason, including one
    // set by the checks above.
    for (const std::string& file : files)
      if (error.empty() && file == "-") error = "standard input needs an OUTPUT name: give - OUTPUT without -o";
    options.inputs = std::move(files);
    return error.empty();
  }
  // Without --demo or -o, exactly two files are needed, and standard input is refused when a
  // snapshot would read it a second time.
  if (files.empty())
    error = "no INPUT and OUTPUT given (see --help)";
  else if (files.size() == 1)
    error = "missing OUTPUT: give INPUT OUTPUT (--demo OUTPUT renders the built-in demo)";
  else if (files.size() > 2)
    error = "too many files: give INPUT OUTPUT, or INPUT... -o FOLDER";
  else if (files[0] == "-" && !options.snapshotPath.empty())
    error = "--snapshot reads INPUT a second time: give a file, not standard input";
  if (!error.empty()) return false;
  options.inputs = { files[0] };
  options.outputPath = files[1];
  return true;
}

} // namespace

bool ParseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error)
{
  std::vector<std::string> files;
  bool scaleGiven = false;
  bool atGiven = false;
  bool jobsGiven = false;
  const auto take = [&](const FoundOption& option, std::string& reason)
  {
    scaleGiven = scaleGiven || option.name == "--scale";
    atGiven = atGiven || option.name == "--snapshot-at";
    jobsGiven = jobsGiven || option.name == "--jobs";
    return TakeOption(option, options, reason);
  };
  if (!ScanCommandLine(argc, argv, kOptions, take, files, error)) return false;
  // --help and --version return before any combination or file checks, so "--help" alone succeeds
  // with no files.
  if (options.help || options.version) return true;
  if (options.snapshotPath.empty() && (scaleGiven || atGiven))
  {
    // When both were given without --snapshot, --scale is the one named.
    error = std::string(scaleGiven ? "--scale" : "--snapshot-at") + " needs --snapshot PNG";
    return false;
  }
  if (jobsGiven && options.outputFolder.empty())
  {
    // --jobs is accepted only with a folder; how many inputs were given is checked by PlaceFiles,
    // not here.
    error = "--jobs needs several inputs and -o FOLDER";
    return false;
  }
  if (options.overwrite && options.outputFolder.empty())
  {
    error = "--overwrite is for -o FOLDER: an OUTPUT given by name is replaced anyway";
    return false;
  }
  // Reached only after every combination check, so PlaceFiles sees a consistent set of options.
  return PlaceFiles(std::move(files), options, error);
}

std::string RenderUsage()
{
  return "Usage: ombrix-render [OPTION]... INPUT OUTPUT\n"
         "       ombrix-render [OPTION]... --demo OUTPUT\n"
         "       ombrix-render [OPTION]... INPUT... -o FOLDER\n"
         "\n"
         "Dithers a mono or stereo audio file through the Ombrix CLAP plug-in and reports the noise it added.\n"
         "Nothing but OUTPUT (and the --snapshot picture) is ever written, and only when the whole run succeeds.\n"
         "\n"
         "  --bits N          target bit depth, 6 to 32 (default 16)\n"
         "  --power P         psychoacoustic noise-shaping power, 0 (off) to 12 (default 9)\n"
         "  --dither on|off   triangular dither (default on)\n"
         "  --curve classic|468\n"
         "                    what the noise shaping is designed from: the classic threshold curve, or the\n"
         "                    ITU-R 468 weighting, which shapes at every sample rate (default classic)\n"
         "  --auto-blank on|off\n"
         "                    keep digital silence silent: input that has been exactly zero for 512 frames\n"
         "                    comes out as exact zeros until the sound returns (default off)\n"
         "  --seed N          repeat the dither bit for bit: the same N, settings and input give the same\n"
         "                    output (default: seeded from the system, different every run)\n"
         "  --block FRAMES    frames per process call, 1 to 1048576 (default 512); the output is the same\n"
         "                    at any block size\n"
         "  --plugin PATH     the plug-in (default: Ombrix.clap beside this program, else ~/.clap/Ombrix.clap)\n"
         "  --demo            dither the built-in demo programme of about 10 seconds instead of an INPUT\n"
         "  -o, --out-dir D   dither every INPUT into folder D, keeping its name (.wav for a format that\n"
         "                    cannot be written), several at once; one report line each and a summary\n"
         "  -j, --jobs N      files dithered at once with -o (default: one per processor)\n"
         "  --overwrite       with -o, replace outputs already in the folder; without it each is refused\n"
         "                    in one line while the other files go on\n"
         "  --snapshot PNG    also draw the editor as it looks at one moment of the input, into PNG\n"
         "  --scale S         the editor's zoom in the picture, 0.5 to 4 (default 1): 500*S x 525*S pixels\n"
         "  --snapshot-at T   the moment, in seconds from the start (default: the middle of the input)\n"
         "  -q, --quiet       no progress display and no report; warnings and errors still go to stderr\n"
         "  -h, --help        this text\n"
         "  --version         the program's version\n"
         "  --                the arguments that follow are files, even those that begin with -\n"
         "\n"
         "  INPUT             any mono or stereo file libsndfile reads (WAV, AIFF, FLAC, Ogg, ...);\n"
         "                    - reads standard input\n"
         "  OUTPUT            .wav, .rf64, .w64, .flac, .aif or .aiff; 16-bit PCM up to 16 bits, 24-bit\n"
         "                    up to 24, 32-bit PCM above (not FLAC). A .wav that may pass 4 GiB is written\n"
         "                    as RF64. Tags libsndfile can carry are copied from INPUT.\n"
         "\n"
         "Exit status: 0 when every output was written (a stop signal that comes after that says so and\n"
         "changes nothing), 1 when something failed, 128 + the signal's number when SIGINT, SIGTERM or\n"
         "SIGHUP stopped the run (no unfinished output is then left behind).\n";
}

std::string RenderVersion()
{
  // OMBRIX_VERSION must be defined as a string literal when this compiles.
  return std::string("ombrix-render ") + OMBRIX_VERSION;
}

} // namespace kit::render
