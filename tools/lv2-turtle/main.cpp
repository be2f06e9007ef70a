// ombrix-lv2-turtle FOLDER: writes the Ombrix.lv2 bundle's manifest.ttl and ombrix.ttl into
// FOLDER, from a mono and a stereo instance of the plug-in class itself. Each file is written
// beside its place and renamed into it, so a host scanning the bundle never reads half a file.
#include "lv2/lv2_turtle.h"
#include "lv2/lv2_uris.h"
#include "plugin/ombrix.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace
{

constexpr char kDescriptionFile[] = "ombrix.ttl";
constexpr char kComment[] = "Mastering word-length reduction to 6 to 32 bits with level-adaptive TPDF dither and "
                            "noise shaping designed from a psychoacoustic weighting curve.";

bool WriteFile(const std::string& path, const std::string& text)
{
  const std::string pending = path + ".new";
  {
    std::ofstream file(pending, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file.flush()) return false;
  }
  return std::rename(pending.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: ombrix-lv2-turtle FOLDER\n");
    return 2;
  }
  using kit::ui::Ombrix;
  const Ombrix mono(kit::PluginCreateInfo { nullptr, 48000.0, 1, nullptr });
  const Ombrix stereo(kit::PluginCreateInfo { nullptr, 48000.0, 2, nullptr });
  const std::string name = Ombrix::Config().pluginName;
  const kit::Lv2PluginEntry plugins[] = { { kit::kLv2MonoUri, name + " (mono)", &mono },
                                          { kit::kLv2StereoUri, name + " (stereo)", &stereo } };
  const kit::Lv2Project project { kit::kLv2ProjectUri, name, Ombrix::Config().makerName, kComment, kit::kLv2SeedUri };
  const kit::Lv2Uis uis { kit::kLv2UiUri, kit::kLv2Gtk3UiUri, kit::kLv2Gtk3BinaryName };
  const std::string folder = argv[1];
  if (!WriteFile(folder + "/manifest.ttl",
                 kit::ManifestTurtle(plugins, uis, kit::kLv2BinaryName, kDescriptionFile)) ||
      !WriteFile(folder + "/" + kDescriptionFile, kit::PluginsTurtle(plugins, project, uis)))
  {
    std::fprintf(stderr, "ombrix-lv2-turtle: cannot write the bundle's Turtle into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
