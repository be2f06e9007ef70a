// The bundle's description in Turtle, written from the instances themselves: each
// parameter's name, range, default, kind and display texts become its control port, so the
// description cannot drift from the code. Run at build time by ombrix-lv2-turtle.
#pragma once

#include "lv2/lv2_binding.h"

#include <span>
#include <string>
#include <string_view>

namespace kit
{

// One plug-in of the bundle: its URI and a name for hosts' lists.
struct Lv2PluginEntry
{
  std::string_view uri;
  std::string name;
  const ILv2Binding* instance = nullptr; // its ports and parameters
};

// The project the plug-ins belong to, which names their maker.
struct Lv2Project
{
  std::string_view uri;
  std::string_view name;
  std::string_view makerName;
  std::string_view comment;      // what the plug-ins do, for hosts' lists
  std::string_view ownExtension; // the plug-ins' own extension_data URI
};

// The editor's UIs: the X11 UI in the plug-ins' binary, and the same editor as a GTK 3 UI in a
// binary of its own, listed first: GTK 3 hosts that take the first UI they can show find it
// before the X11 UI, which they might fail to embed.
struct Lv2Uis
{
  std::string_view x11Uri;
  std::string_view gtk3Uri;
  std::string_view gtk3Binary;
};

// manifest.ttl: every plug-in and UI, with its binary and the file that describes them.
[[nodiscard]] std::string ManifestTurtle(std::span<const Lv2PluginEntry> plugins, const Lv2Uis& uis,
                                         std::string_view binary, std::string_view descriptionFile);
// The description file: the plug-ins with their ports and features, their project, and the UIs.
[[nodiscard]] std::string PluginsTurtle(std::span<const Lv2PluginEntry> plugins, const Lv2Project& project,
                                        const Lv2Uis& uis);
// A port symbol from a name: lower case letters and digits, anything else an underscore
// ("Target Bits" → "target_bits").
[[nodiscard]] std::string PortSymbol(std::string_view name);

} // namespace kit
