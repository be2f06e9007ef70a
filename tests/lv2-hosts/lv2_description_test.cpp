/*
 * Checks that the installed bundle describes itself correctly to LV2 host tools and to lilv. Three
 * tests run command-line tools (lv2_validate, lv2info, nm) as child processes whose output goes to
 * a log file in the bundle's folder; FileText reads that log back and the test searches it. The
 * last test loads the Turtle description through the bundle's lilv world and compares plug-ins,
 * ports, ranges, scale points, atom ports and UIs against tables written out in the test. Each
 * test creates its own InstalledBundle, which supplies the folder, the world and the plug-in
 * lookups.
 */
#include "lv2/lv2_analysis_messages.h"
#include "tests/lv2-hosts/installed_bundle.h"
#include "tests/support/child_process.h"

#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace kit
{
namespace
{

using test::InstalledBundle;

// Reads the whole file into one string. If the file cannot be opened, the result is empty: a test
// that looks for a phrase then fails and prints nothing useful, while a test that checks a phrase
// is absent still passes.
std::string FileText(const std::filesystem::path& path)
{
  std::ifstream in(path);
  // The braces build the default end-of-stream iterator, so the copy runs until the end of the
  // file.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// lv2_validate checks the Turtle against the data of LV2's own vocabularies: no error, no
// warning.
TEST(Lv2Description, Lv2ValidateFindsNothing)
{
  const InstalledBundle bundle;
  const auto log = bundle.Folder() / "lv2_validate.log";
  const auto ttl = bundle.Folder() / "lv2" / "Ombrix.lv2";
  // lv2_validate gets both Turtle files of the installed bundle, and the log path receives its
  // output for the text checks below.
  test::ChildProcess validate({ "lv2_validate", (ttl / "manifest.ttl").string(), (ttl / "ombrix.ttl").string() }, {},
                              log.string());
  ASSERT_TRUE(validate.Started()) << "lv2_validate (package lv2-dev) cannot start";
  EXPECT_EQ(validate.Wait(), 0);
  const std::string text = FileText(log);
  // Without sord_validate (package sordi) the script finds nothing and still says 0.
  EXPECT_NE(text.find("Found 0 errors"), std::string::npos) << text;
  EXPECT_EQ(text.find("warning"), std::string::npos) << text;
  // The colon matters: the success line "Found 0 errors" contains "error" but not "error:", so
  // only real error lines trip this check.
  EXPECT_EQ(text.find("error:"), std::string::npos) << text;
}

// The build puts the bundle into a folder of its own: an LV2 path naming that folder, as the
// README's example does, holds the bundle alone, and lilv reads it without a complaint.
TEST(Lv2Description, TheBuiltBundlesFolderIsACleanLv2Path)
{
  const std::filesystem::path built(test::kBuiltBundle);
  std::set<std::string> entries;
  // Every entry in the folder that holds the built bundle is collected, hidden files included, so
  // any stray file or folder beside the bundle fails the comparison below.
  for (const auto& entry : std::filesystem::directory_iterator(built.parent_path()))
    entries.insert(entry.path().filename().string());
  EXPECT_EQ(entries, (std::set<std::string> { "Ombrix.lv2" }));

  const InstalledBundle bundle;
  const auto log = bundle.Folder() / "lv2info.log";
  test::ChildProcess info({ "lv2info", kLv2StereoUri },
                          { "LV2_PATH=" + built.parent_path().string() + ":" + test::kLv2Vocabularies }, log.string());
  ASSERT_TRUE(info.Started()) << "lv2info (package lilv-utils) cannot start";
  EXPECT_EQ(info.Wait(), 0) << FileText(log);
  const std::string text = FileText(log);
  EXPECT_NE(text.find("Ombrix (stereo)"), std::string::npos) << text;
  // Any "error" anywhere in lv2info's output fails the test, even when the exit code is zero.
  EXPECT_EQ(text.find("error"), std::string::npos) << text;
}

// Ombrix.so exports the plug-ins' and the UI's descriptor functions and nothing else; OmbrixGtk3.so
// only its UI's.
TEST(Lv2Description, TheBinariesExportExactlyTheirDescriptorFunctions)
{
  const InstalledBundle bundle;
  struct Binary
  {
    const char* name;
    std::set<std::string> exports;
  };
  for (const Binary& binary : { Binary { kLv2BinaryName, { "lv2_descriptor", "lv2ui_descriptor" } },
                                Binary { kLv2Gtk3BinaryName, { "lv2ui_descriptor" } } })
  {
    SCOPED_TRACE(binary.name);
    const auto listing = bundle.Folder() / "nm.txt";
    // With -D, nm reads the dynamic symbol table; with --defined-only, it drops imported symbols.
    // The listing therefore holds only what the binary itself exports.
    test::ChildProcess nm({ "nm", "-D", "--defined-only", (bundle.Folder() / "lv2" / "Ombrix.lv2" / binary.name).string() },
                          {}, listing.string());
    ASSERT_EQ(nm.Wait(), 0) << FileText(listing);
    std::set<std::string> exported;
    std::istringstream lines(FileText(listing));
    for (std::string line; std::getline(lines, line);)
    {
      // "<address> <type> <name>"
      std::istringstream fields(line);
      std::string address, type, name;
      // Lines that do not split into three whitespace-separated fields are skipped, so only the
      // third field (the name) is kept.
      if (fields >> address >> type >> name) exported.insert(name);
    }
    EXPECT_EQ(exported, binary.exports);
  }
}

// Maps a null node to an empty string, so a missing name, symbol or label shows up as an unequal
// comparison.
std::string AsString(const LilvNode* node)
{
  return node ? lilv_node_as_string(node) : "";
}

// A mastering plug-in by Felgard, mono and stereo, each with the six parameters as control
// ports under their names, ranges, defaults, kinds and display texts, and the editor as its UI.
// The first four come first and the audio ports after them, as ever; "Shaping Curve" and "Auto
// Blank", added later, follow the audio and atom ports in that order, so that no earlier port
// moved.
TEST(Lv2Description, LilvFindsBothPluginsWithTheirPortsAndEditor)
{
  const InstalledBundle bundle;
  LilvWorld* world = bundle.World();
  struct Control
  {
    const char* symbol;
    const char* name;
    float minimum;
    float maximum;
    float defaultValue;
    const char* property;
    std::map<float, std::string> scalePoints;
  };
  const Control controls[] = {
    { "dither", "Dither", 0, 1, 0, LV2_CORE__toggled, { { 0.0f, "off" }, { 1.0f, "on" } } },
    { "psychoacoustic_power", "Psychoacoustic Power", 0, 12, 9, LV2_CORE__integer, { { 0.0f, "off" } } },
    { "target_bits", "Target Bits", 6, 32, 16, LV2_CORE__integer, {} },
    { "show_graph", "Show Graph", 0, 1, 1, LV2_CORE__toggled, { { 0.0f, "off" }, { 1.0f, "on" } } },
    { "shaping_curve",
      "Shaping Curve",
      0,
      1,
      0,
      LV2_CORE__enumeration,
      { { 0.0f, "Classic" }, { 1.0f, "ITU-R 468" } } },
    { "auto_blank", "Auto Blank", 0, 1, 0, LV2_CORE__toggled, { { 0.0f, "off" }, { 1.0f, "on" } } },
  };
  struct Plugin
  {
    const char* uri;
    const char* name;
    std::vector<std::string> audioInputs;
    std::vector<std::string> audioOutputs;
  };
  const Plugin plugins[] = { { kLv2MonoUri, "Ombrix (mono)", { "in" }, { "out" } },
                             { kLv2StereoUri, "Ombrix (stereo)", { "in_l", "in_r" }, { "out_l", "out_r" } } };
  LilvNode* inputClass = lilv_new_uri(world, LV2_CORE__InputPort);
  LilvNode* outputClass = lilv_new_uri(world, LV2_CORE__OutputPort);
  LilvNode* audioClass = lilv_new_uri(world, LV2_CORE__AudioPort);
  LilvNode* controlClass = lilv_new_uri(world, LV2_CORE__ControlPort);
  LilvNode* x11Class = lilv_new_uri(world, LV2_UI__X11UI);
  LilvNode* gtk3Class = lilv_new_uri(world, LV2_UI__Gtk3UI);
  LilvNode* atomClass = lilv_new_uri(world, LV2_ATOM__AtomPort);
  LilvNode* optional = lilv_new_uri(world, LV2_CORE__connectionOptional);
  LilvNode* minimumSize = lilv_new_uri(world, "http://lv2plug.in/ns/ext/resize-port#minimumSize");
  LilvNode* required = lilv_new_uri(world, LV2_CORE__requiredFeature);
  for (const Plugin& expected : plugins)
  {
    SCOPED_TRACE(expected.uri);
    const LilvPlugin* plugin = bundle.Plugin(expected.uri);
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(lilv_plugin_verify(plugin));
    LilvNode* name = lilv_plugin_get_name(plugin);
    EXPECT_EQ(AsString(name), expected.name);
    lilv_node_free(name);
    LilvNode* author = lilv_plugin_get_author_name(plugin);
    EXPECT_EQ(AsString(author), "Felgard");
    lilv_node_free(author);
    EXPECT_EQ(AsString(lilv_plugin_class_get_uri(lilv_plugin_get_class(plugin))), LV2_CORE__UtilityPlugin);
    EXPECT_FALSE(lilv_plugin_has_latency(plugin));
    std::set<std::string> extensionData;
    LilvNodes* extensions = lilv_plugin_get_extension_data(plugin);
    LILV_FOREACH(nodes, it, extensions) extensionData.insert(AsString(lilv_nodes_get(extensions, it)));
    lilv_nodes_free(extensions);
    EXPECT_EQ(extensionData, (std::set<std::string> { LV2_STATE__interface, kLv2SeedUri }));
    LilvNodes* requiredFeatures = lilv_plugin_get_required_features(plugin);
    EXPECT_EQ(lilv_nodes_size(requiredFeatures), 0u);
    lilv_nodes_free(requiredFeatures);

    // Each channel has one input and one output port: mono gives 2 audio ports, ending at index 6,
    // and stereo gives 4, ending at index 8.
    const auto audioPorts = std::uint32_t(2 * expected.audioInputs.size());
    const auto audioEnd = 4 + audioPorts;
    // The count is six controls plus the audio ports plus the atom ports, so adding any port
    // changes this total.
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin), 6 + audioPorts + test::kAtomPorts);
    for (std::uint32_t i = 0; i < 6; ++i)
    {
      const Control& control = controls[i];
      SCOPED_TRACE(control.symbol);
      // The first four controls keep indices 0 to 3. The last two come after the audio and atom
      // ports: for stereo, shaping_curve is at 8 + kAtomPorts and auto_blank one after it.
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i < 4 ? i : i + audioPorts + test::kAtomPorts);
      EXPECT_TRUE(lilv_port_is_a(plugin, port, inputClass));
      EXPECT_TRUE(lilv_port_is_a(plugin, port, controlClass));
      EXPECT_EQ(AsString(lilv_port_get_symbol(plugin, port)), control.symbol);
      LilvNode* portName = lilv_port_get_name(plugin, port);
      EXPECT_EQ(AsString(portName), control.name);
      lilv_node_free(portName);
      LilvNode* defaultValue = nullptr;
      LilvNode* minimum = nullptr;
      LilvNode* maximum = nullptr;
      lilv_port_get_range(plugin, port, &defaultValue, &minimum, &maximum);
      // Exact float equality works here because every range bound in the table is a small whole
      // number.
      EXPECT_EQ(lilv_node_as_float(minimum), control.minimum);
      EXPECT_EQ(lilv_node_as_float(maximum), control.maximum);
      EXPECT_EQ(lilv_node_as_float(defaultValue), control.defaultValue);
      lilv_node_free(defaultValue);
      lilv_node_free(minimum);
      lilv_node_free(maximum);
      LilvNode* property = lilv_new_uri(world, control.property);
      EXPECT_TRUE(lilv_port_has_property(plugin, port, property));
      lilv_node_free(property);
      // Keyed by value, so the order in which lilv lists scale points does not matter, but every
      // label must match.
      std::map<float, std::string> scalePoints;
      LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
      LILV_FOREACH(scale_points, it, points)
      {
        const LilvScalePoint* point = lilv_scale_points_get(points, it);
        scalePoints[lilv_node_as_float(lilv_scale_point_get_value(point))] =
            AsString(lilv_scale_point_get_label(point));
      }
      lilv_scale_points_free(points);
      EXPECT_EQ(scalePoints, control.scalePoints);
    }
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    // The audio ports are split by direction while keeping their order, so the vector comparison
    // also checks in_l before in_r.
    for (std::uint32_t i = 4; i < audioEnd; ++i)
    {
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
      EXPECT_TRUE(lilv_port_is_a(plugin, port, audioClass));
      (lilv_port_is_a(plugin, port, inputClass) ? inputs : outputs)
          .emplace_back(AsString(lilv_port_get_symbol(plugin, port)));
    }
    EXPECT_EQ(inputs, expected.audioInputs);
    EXPECT_EQ(outputs, expected.audioOutputs);
    // The analysis output, then the editor's input: atom sequences of a declared size, on the
    // control channel, optional to connect (lv2apply connects neither).
    const std::pair<const char*, const LilvNode*> atomPorts[] = { { "analysis", outputClass }, { "editor", inputClass } };
    for (std::uint32_t i = audioEnd; i < audioEnd + test::kAtomPorts; ++i)
    {
      const auto& [symbol, direction] = atomPorts[i - audioEnd];
      SCOPED_TRACE(symbol);
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
      EXPECT_EQ(AsString(lilv_port_get_symbol(plugin, port)), symbol);
      EXPECT_TRUE(lilv_port_is_a(plugin, port, direction));
      EXPECT_TRUE(lilv_port_is_a(plugin, port, atomClass));
      EXPECT_TRUE(lilv_port_has_property(plugin, port, optional));
      LilvNode* size = lilv_port_get(plugin, port, minimumSize);
      // The declared minimum buffer size must equal the byte size the analysis writer uses for its
      // port.
      EXPECT_EQ(lilv_node_as_int(size), int(Lv2AnalysisWriter::kPortBytes));
      lilv_node_free(size);
    }

    // The GTK 3 UI comes first: a GTK 3 host that takes the first UI it can show takes it.
    struct Ui
    {
      const char* uri;
      const LilvNode* uiClass;
      std::set<std::string> requiredFeatures;
    };
    // Neither needs instance access: without it the editor shows the analysis messages.
    const Ui expectedUis[] = { { kLv2Gtk3UiUri, gtk3Class, {} },
                               { kLv2UiUri, x11Class, { LV2_UI__parent, LV2_UI__idleInterface } } };
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    // Asserting the count first keeps the expectedUi pointer below from running past the end of
    // expectedUis.
    ASSERT_EQ(lilv_uis_size(uis), std::size(expectedUis));
    // The pointer advances once per UI in lilv's order, so the order of the UIs is checked as well
    // as their contents.
    const Ui* expectedUi = expectedUis;
    LILV_FOREACH(uis, it, uis)
    {
      const LilvUI* ui = lilv_uis_get(uis, it);
      SCOPED_TRACE(expectedUi->uri);
      EXPECT_EQ(AsString(lilv_ui_get_uri(ui)), expectedUi->uri);
      EXPECT_TRUE(lilv_ui_is_a(ui, expectedUi->uiClass));
      std::set<std::string> uiRequires;
      // Required features are looked up as lv2:requiredFeature triples on the UI's URI, so every
      // such triple in the description counts.
      LilvNodes* features = lilv_world_find_nodes(world, lilv_ui_get_uri(ui), required, nullptr);
      LILV_FOREACH(nodes, feature, features) uiRequires.insert(AsString(lilv_nodes_get(features, feature)));
      lilv_nodes_free(features);
      EXPECT_EQ(uiRequires, expectedUi->requiredFeatures);
      ++expectedUi;
    }
    lilv_uis_free(uis);
  }
  // Releases the class and property nodes created before the plug-in loop.
  for (LilvNode* node :
       { inputClass, outputClass, audioClass, controlClass, x11Class, gtk3Class, atomClass, optional, minimumSize, required })
    lilv_node_free(node);
}

} // namespace
} // namespace kit
