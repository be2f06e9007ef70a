// Tables of hosts that break the rules, one way per row, shared by the plug-in's and the
// editor's misbehaviour tests: the row, a host record with functions left null, and the lines
// a row leaves on the standard error stream.
#pragma once

#include "tools/host/host_config.h"
#include "tools/host/host_function.h"

#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace kit::test
{

// One misbehaving host: how its record is set up, what it then does through Session, and the
// lines the plug-in is expected to log meanwhile, in order.
template <class Session>
struct MisbehaviourRow
{
  const char* name;
  std::function<void(host::HostConfig&)> configure;
  std::function<void(Session&)> misbehave;
  std::vector<std::string> logs;
};

// A host offering every extension, descriptor watching included, with these functions null.
inline host::HostConfig WithNull(std::initializer_list<host::HostFunction> functions)
{
  host::HostConfig config;
  config.offered.posixFdSupport = true;
  config.nullFunctions = functions;
  return config;
}

// Appends each non-empty line of text to lines.
inline void AppendLines(const std::string& text, std::vector<std::string>& lines)
{
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    if (!line.empty()) lines.push_back(line);
}

} // namespace kit::test
