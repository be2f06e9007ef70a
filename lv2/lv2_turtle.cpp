/*
 * Builds the LV2 bundle's Turtle text as plain strings. Small helpers escape string literals, wrap
 * IRIs in angle brackets and format numbers. ControlPort, AudioPort and AtomPort each write one
 * port's block of properties, and Ports joins them into a single lv2:port list. That list follows
 * the order and the indices given by the ILv2Binding instance's own port methods, so the text
 * matches the layout the binding connects at run time. ManifestTurtle points every plug-in and UI
 * at its binary and at the description file; PluginsTurtle writes that description file.
 */
#include "lv2/lv2_turtle.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace kit
{

namespace
{

// The prefixes of the description file; ManifestTurtle declares only lv2, rdfs and ui, because
// that is all it uses.
constexpr std::string_view kPrefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                                       "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                                       "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                       "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                                       "@prefix log: <http://lv2plug.in/ns/ext/log#> .\n"
                                       "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                       "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                                       "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                       "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                       "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
                                       "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                       "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                                       "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// Appends the pieces in order.
void Append(std::string& text, std::initializer_list<std::string_view> pieces)
{
  for (const std::string_view piece : pieces) text.append(piece);
}

// A Turtle string literal.
std::string Quoted(std::string_view text)
{
  // Only a double quote and a backslash get a backslash in front: a"b becomes "a\"b", with the
  // surrounding quotes added.
  std::string quoted = "\"";
  for (const char c : text)
  {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string Iri(std::string_view uri)
{
  // The URI goes between the angle brackets exactly as given, with no escaping.
  std::string iri = "<";
  iri.append(uri);
  iri += '>';
  return iri;
}

// A number as a Turtle literal: whole values as integers, others as decimals.
std::string Number(double value)
{
  char text[64];
  // A whole value below 1e15 in magnitude prints with no point: 2.0 becomes 2. Any other value
  // takes the decimal path: 0.25 prints as 0.250000000 and is trimmed to 0.25.
  if (value == std::floor(value) && std::fabs(value) < 1e15)
  {
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  std::snprintf(text, sizeof text, "%.9f", value);
  // Trailing zeros say nothing; the point stays, so the literal is a decimal.
  std::string trimmed = text;
  while (trimmed.back() == '0') trimmed.pop_back();
  // With %.9f a point is always printed, so trimming stops at the point at the latest. For
  // example, 1e-12 prints as 0.000000000, is trimmed to "0." and then ends as 0.0.
  if (trimmed.back() == '.') trimmed += '0';
  return trimmed;
}

std::string ControlPort(const IParam& param, int index)
{
  // Every property line ends in " ;\n", so the erase further down can strip the last separator.
  std::string port = "\t\ta lv2:InputPort , lv2:ControlPort ;\n";
  Append(port, { "\t\tlv2:index ", std::to_string(index), " ;\n" });
  Append(port, { "\t\tlv2:symbol ", Quoted(PortSymbol(param.Name())), " ;\n" });
  Append(port, { "\t\tlv2:name ", Quoted(param.Name()), " ;\n" });
  Append(port, { "\t\tlv2:default ", Number(param.DefaultValue()), " ;\n" });
  Append(port, { "\t\tlv2:minimum ", Number(param.Min()), " ;\n" });
  Append(port, { "\t\tlv2:maximum ", Number(param.Max()), " ;\n" });
  // Any other type gets no portProperty and is left a plain continuous control.
  switch (param.Type())
  {
  case IParam::kTypeBool:
    port += "\t\tlv2:portProperty lv2:toggled ;\n";
    break;
  case IParam::kTypeEnum:
    port += "\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n";
    break;
  case IParam::kTypeInt:
    port += "\t\tlv2:portProperty lv2:integer ;\n";
    break;
  default:
    break;
  }
  // The display texts: "off" and "on" of a switch, "off" at 0 of "Psychoacoustic Power".
  for (int i = 0; i < param.DisplayTextCount(); ++i)
  {
    const IParam::DisplayText* text = param.DisplayTextAt(i);
    Append(port, { "\t\tlv2:scalePoint [\n\t\t\trdfs:label ", Quoted(text->text.View()), " ;\n\t\t\trdf:value ",
                   Number(text->value), "\n\t\t] ;\n" });
  }
  // The last property ends without a separator.
  port.erase(port.size() - 3);
  // The erase removed the trailing " ;\n". After lv2:maximum that leaves the number; after a scale
  // point it leaves the closing "]". The newline is then restored.
  port += '\n';
  return port;
}

std::string AudioPort(bool input, int index, int channel, int channels)
{
  std::string symbol = input ? "in" : "out";
  std::string name = input ? "Input" : "Output";
  // With two or more channels, even channels are left and odd ones are right, which gives in_l and
  // in_r. Mono keeps just "in" and "Input".
  if (channels > 1)
  {
    symbol += channel % 2 == 0 ? "_l" : "_r";
    name += channel % 2 == 0 ? " L" : " R";
  }
  std::string port = input ? "\t\ta lv2:InputPort , lv2:AudioPort ;\n" : "\t\ta lv2:OutputPort , lv2:AudioPort ;\n";
  Append(port, { "\t\tlv2:index ", std::to_string(index), " ;\n" });
  Append(port, { "\t\tlv2:symbol ", Quoted(symbol), " ;\n" });
  // The name is the last property, so its line ends with no " ;".
  Append(port, { "\t\tlv2:name ", Quoted(name), "\n" });
  return port;
}

// The analysis output and the editor's input: atom sequences on the control channel, which a
// host without a UI need not connect.
std::string AtomPort(bool input, std::uint32_t index, std::string_view symbol, std::string_view name)
{
  std::string port = input ? "\t\ta lv2:InputPort , atom:AtomPort ;\n" : "\t\ta lv2:OutputPort , atom:AtomPort ;\n";
  port += "\t\tatom:bufferType atom:Sequence ;\n";
  Append(port, { "\t\tlv2:index ", std::to_string(index), " ;\n" });
  Append(port, { "\t\tlv2:symbol ", Quoted(symbol), " ;\n" });
  Append(port, { "\t\tlv2:name ", Quoted(name), " ;\n" });
  port += "\t\tlv2:designation lv2:control ;\n";
  port += "\t\tlv2:portProperty lv2:connectionOptional ;\n";
  // The minimum size comes from the analysis writer's own port size, so that a host which honours
  // rsz:minimumSize gives a buffer the writer can fill.
  Append(port, { "\t\trsz:minimumSize ", std::to_string(Lv2AnalysisWriter::kPortBytes), "\n" });
  return port;
}

std::string Ports(const ILv2Binding& instance)
{
  std::string ports;
  const auto add = [&ports](const std::string& port)
  {
    // The first port opens the list with "lv2:port [". Each later port closes the one before it
    // with "] , [", and the final "] ." closes the last. Ports always adds the two atom ports, so
    // the list is never closed while empty.
    ports += ports.empty() ? "\tlv2:port [\n" : "\t] , [\n";
    ports += port;
  };
  const auto addControl = [&instance, &add](int i)
  { add(ControlPort(*instance.GetParam(i), int(instance.ControlPort(i)))); };
  for (int i = 0; i < instance.OriginalParamCount(); ++i) addControl(i);
  const int channels = instance.ChannelCount();
  for (int c = 0; c < channels; ++c) add(AudioPort(true, int(instance.FirstAudioInputPort()) + c, c, channels));
  for (int c = 0; c < channels; ++c) add(AudioPort(false, int(instance.FirstAudioOutputPort()) + c, c, channels));
  add(AtomPort(false, instance.AnalysisPort(), "analysis", "Analysis"));
  add(AtomPort(true, instance.EditorInputPort(), "editor", "Editor"));
  // Parameters appended after the first release follow every port an older host knows.
  for (int i = instance.OriginalParamCount(); i < instance.NParams(); ++i) addControl(i);
  ports += "\t] .\n";
  return ports;
}

} // namespace

std::string PortSymbol(std::string_view name)
{
  std::string symbol;
  // A symbol never begins with a digit.
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) symbol += '_';
  for (const char c : name)
  {
    if (c >= 'A' && c <= 'Z')
      symbol += char(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      symbol += c;
    else
      symbol += '_';
  }
  return symbol;
}

std::string ManifestTurtle(std::span<const Lv2PluginEntry> plugins, const Lv2Uis& uis, std::string_view binary,
                           std::string_view descriptionFile)
{
  std::string text = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                     "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                     "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n\n";
  const auto where = [descriptionFile](std::string_view inBinary)
  {
    std::string lines;
    Append(lines, { "\tlv2:binary ", Iri(inBinary), " ;\n\trdfs:seeAlso ", Iri(descriptionFile), " .\n\n" });
    return lines;
  };
  // Every plug-in names the same binary. The X11 UI below lives in that binary too, while the GTK
  // 3 UI names a binary of its own.
  for (const Lv2PluginEntry& plugin : plugins) Append(text, { Iri(plugin.uri), "\n\ta lv2:Plugin ;\n", where(binary) });
  Append(text, { Iri(uis.gtk3Uri), "\n\ta ui:Gtk3UI ;\n", where(uis.gtk3Binary) });
  Append(text, { Iri(uis.x11Uri), "\n\ta ui:X11UI ;\n", where(binary) });
  return text;
}

std::string PluginsTurtle(std::span<const Lv2PluginEntry> plugins, const Lv2Project& project, const Lv2Uis& uis)
{
  std::string text(kPrefixes);
  for (const Lv2PluginEntry& plugin : plugins)
  {
    Append(text, { Iri(plugin.uri), "\n\ta lv2:Plugin , lv2:UtilityPlugin ;\n" });
    Append(text, { "\tdoap:name ", Quoted(plugin.name), " ;\n" });
    Append(text, { "\tlv2:project ", Iri(project.uri), " ;\n" });
    Append(text, { "\trdfs:comment ", Quoted(project.comment), " ;\n" });
    // These features are optional, so a host without urid:map, log or options can still load the
    // plug-in; the binding's header describes the fallbacks, such as logging to stderr and no atom
    // messages.
    text += "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , log:log , opts:options ;\n";
    text += "\topts:supportedOption bufsz:maxBlockLength ;\n";
    Append(text, { "\tlv2:extensionData state:interface , ", Iri(project.ownExtension), " ;\n" });
    // The port list ends in "] .", which also closes this plug-in's statement. The extra newline
    // leaves a blank line before the next subject.
    Append(text, { "\tui:ui ", Iri(uis.gtk3Uri), " , ", Iri(uis.x11Uri), " ;\n", Ports(*plugin.instance), "\n" });
  }
  Append(text, { Iri(project.ownExtension), "\n\ta lv2:ExtensionData .\n\n" });
  // The maker belongs to the project: a plug-in is no doap:Project of its own.
  Append(text, { Iri(project.uri), "\n\ta doap:Project ;\n\tdoap:name ", Quoted(project.name), " ;\n" });
  Append(text, { "\tdoap:maintainer [\n\t\ta foaf:Organization ;\n\t\tfoaf:name ", Quoted(project.makerName),
                 "\n\t] .\n\n" });
  Append(text, { Iri(uis.gtk3Uri), "\n\ta ui:Gtk3UI ;\n" });
  // The GTK widget holds the X11 UI and gives it its parent window and its idle calls.
  text += "\tlv2:optionalFeature ui:resize , ui:touch , ui:noUserResize , urid:map ,\n"
          "\t\t<http://lv2plug.in/ns/ext/instance-access> .\n\n";
  Append(text, { Iri(uis.x11Uri), "\n\ta ui:X11UI ;\n" });
  // The editor needs a parent window to embed in and the host's idle calls. With the instance it
  // is the instance's own; without it, a map lets it show the analysis messages.
  text += "\tlv2:requiredFeature ui:parent , ui:idleInterface ;\n";
  text += "\tlv2:optionalFeature ui:resize , ui:touch , ui:noUserResize , urid:map ,\n"
          "\t\t<http://lv2plug.in/ns/ext/instance-access> ;\n";
  text += "\tlv2:extensionData ui:idleInterface .\n";
  return text;
}

} // namespace kit
