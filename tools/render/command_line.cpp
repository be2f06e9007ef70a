/*
 * Walks argv from its second entry, sending each argument either to files or, matched against
 * specs by its long or short spelling, to handle, in command-line order. After "--" every argument
 * is a file. A value is taken attached ("--name=v", "-xv") or else from the next argument, which
 * is then consumed. The first unknown spelling, missing value, value given to a flag, or refusal
 * by handle stops the scan with error set.
 */
#include "tools/render/command_line.h"

#include <algorithm>

namespace kit::render
{

namespace
{

const OptionSpec* FindLong(std::span<const OptionSpec> specs, std::string_view name)
{
  const auto found = std::find_if(specs.begin(), specs.end(), [name](const OptionSpec& s) { return s.name == name; });
  return found == specs.end() ? nullptr : &*found;
}

const OptionSpec* FindShort(std::span<const OptionSpec> specs, std::string_view name)
{
  const auto found = std::find_if(specs.begin(), specs.end(),
                                  [name](const OptionSpec& s) { return !s.shortName.empty() && s.shortName == name; });
  return found == specs.end() ? nullptr : &*found;
}

} // namespace

bool ScanCommandLine(int argc, const char* const* argv, std::span<const OptionSpec> specs, const OptionHandler& handle,
                     std::vector<std::string>& files, std::string& error)
{
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i)
  {
    const std::string_view argument = argv[i];
    if (optionsEnded || argument == "-" || !argument.starts_with("-"))
    {
      files.emplace_back(argument);
      continue;
    }
    if (argument == "--")
    {
      optionsEnded = true;
      continue;
    }
    const OptionSpec* spec = nullptr;
    std::string_view typed = argument;
    std::string_view value;
    bool valueAttached = false;
    if (argument.starts_with("--"))
    {
      // Without '=', npos makes substr keep the whole argument as the name.
      const std::size_t equals = argument.find('=');
      typed = argument.substr(0, equals);
      spec = FindLong(specs, typed);
      if (spec && equals != std::string_view::npos)
      {
        if (!spec->takesValue)
        {
          error = std::string(typed) + " takes no value";
          return false;
        }
        value = argument.substr(equals + 1);
        valueAttached = true;
      }
    }
    else
    {
      // Only the first two characters name a short option: "-j2" is typed "-j" with the value "2".
      typed = argument.substr(0, 2);
      spec = FindShort(specs, typed);
      if (spec && argument.size() > 2)
      {
        // "-j2": the value written on; a flag takes nothing after its letter.
        if (!spec->takesValue) spec = nullptr;
        value = argument.substr(2);
        valueAttached = true;
      }
      // An unmatched short option is reported whole, so "-xyz" appears as "-xyz", not "-x".
      if (!spec) typed = argument;
    }
    if (!spec)
    {
      error = "unknown option " + std::string(typed) + " (see --help)";
      return false;
    }
    if (spec->takesValue && !valueAttached)
    {
      if (i + 1 >= argc)
      {
        error = std::string(typed) + " needs a value";
        return false;
      }
      // The next argument is taken as it is, even one starting with '-': "--name -3" gives the
      // value "-3".
      value = argv[++i];
    }
    if (!handle({ spec->name, typed, value }, error)) return false;
  }
  return true;
}

} // namespace kit::render
