// Reads a command line as GNU tools and SoX do: long options as "--name value" or
// "--name=value", short ones as "-x value" or "-xvalue", "--" ends the options, and a lone "-"
// is a file (standard input). Shared by ombrix-render and ombrix-host.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit::render
{

struct OptionSpec
{
  std::string_view name;      // "--bits"
  std::string_view shortName; // "-j", or empty
  bool takesValue = false;
};

// One option as found: its long name, the spelling the user typed, and its value (empty for a
// flag).
struct FoundOption
{
  std::string_view name;
  std::string_view typed;
  std::string_view value;
};

// Takes each option in order; false with a one-line reason stops the scan.
using OptionHandler = std::function<bool(const FoundOption& option, std::string& error)>;

// Hands every option of argv to handle and collects the other arguments, in order, in files.
// False with a one-line reason for an unknown option, a missing value, a value given to a flag,
// or a refusal of handle.
[[nodiscard]] bool ScanCommandLine(int argc, const char* const* argv, std::span<const OptionSpec> specs,
                                   const OptionHandler& handle, std::vector<std::string>& files, std::string& error);

} // namespace kit::render
