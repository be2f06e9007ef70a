/*
 * Turns ombrix-host's argv into HostOptions through the shared command-line scanner. A callback
 * sets the flags, or stores a path value and refuses an empty one. Afterwards at most one
 * positional input is allowed, and an output must end in .wav. Also holds the usage and version
 * texts.
 */
#include "tools/ombrix-host/host_options.h"

#include "tools/render/command_line.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace kit::live
{

namespace
{

// Case does not matter, so "OUT.WAV" passes.
[[nodiscard]] bool EndsWithWav(std::string_view path)
{
  constexpr std::string_view kSuffix = ".wav";
  // The name must be longer than the suffix, so a bare ".wav" is refused.
  if (path.size() <= kSuffix.size()) return false;
  return std::equal(kSuffix.begin(), kSuffix.end(), path.end() - std::ptrdiff_t(kSuffix.size()),
                    [](char wanted, char given) { return wanted == std::tolower(static_cast<unsigned char>(given)); });
}

constexpr render::OptionSpec kOptions[] = {
  { "--plugin", "", true },
  { "--out", "", true },
  { "--help", "-h", false },
  { "--version", "", false },
};

} // namespace

bool ParseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error)
{
  std::vector<std::string> files;
  // Each found option comes through here: --help and --version only set their flag, an empty path
  // is refused under the name as typed, and a repeated path option keeps its last value.
  const auto take = [&](const render::FoundOption& option, std::string& reason)
  {
    if (option.name == "--help")
      options.help = true;
    else if (option.name == "--version")
      options.version = true;
    else if (option.value.empty())
    {
      reason = std::string(option.typed) + " needs a path";
      return false;
    }
    else
      (option.name == "--plugin" ? options.pluginPath : options.outputPath) = option.value;
    return true;
  };
  if (!render::ScanCommandLine(argc, argv, kOptions, take, files, error))
  {
    // A path option at the very end names what it misses as a path.
    if (error.ends_with(" needs a value")) error.replace(error.size() - 5, 5, "path");
    // The scanner's reason, adjusted or not, is what the caller prints.
    return false;
  }
  // Two or more positional arguments are refused; none leaves inputPath empty.
  if (files.size() > 1)
  {
    error = "one input file at most";
    return false;
  }
  if (!files.empty()) options.inputPath = files[0];
  // The suffix is checked only when --out was given.
  if (!options.outputPath.empty() && !EndsWithWav(options.outputPath))
  {
    error = "the output must be a .wav file: " + options.outputPath;
    return false;
  }
  return true;
}

std::string HostUsage()
{
  return "usage: ombrix-host [--plugin PATH] [--out FILE.wav] [INPUT]\n"
         "Opens the Ombrix editor in a window and plays INPUT (any file libsndfile reads, mono or\n"
         "stereo; - reads standard input), or the built-in demo, through the plug-in in real time,\n"
         "looping. Prints each parameter change the editor makes. Close the window or press Ctrl-C\n"
         "to stop.\n"
         "  --plugin PATH   the plug-in to open (default: the one built with this program,\n"
         "                  else ~/.clap/Ombrix.clap)\n"
         "  --out FILE.wav  writes the first pass of the output, as 64-bit float samples; the file\n"
         "                  appears (or replaces FILE.wav) only once the first pass is complete\n"
         "  --version       the program's version\n"
         "  --              the arguments that follow are files, even those that begin with -\n";
}

std::string HostVersion()
{
  return std::string("ombrix-host ") + OMBRIX_VERSION;
}

} // namespace kit::live
