#include "engine/analysis_senders.h"
#include "lv2/lv2_analysis_messages.h"
#include "tests/support/lv2_instance.h"
#include "tests/support/preference_folder.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <gtest/gtest.h>

// Last: Xlib's macros would spoil the declarations above.
#include "tests/support/editor_parent_window.h"
#include "tests/support/x11_screen.h"

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace kit
{
namespace
{

using test::AnalysisPortBuffers;
using test::Lv2Instance;

const std::filesystem::path kPictureFolder = std::filesystem::path(OMBRIX_TEST_ARTIFACTS) / "lv2";

// How a host treats the analysis port's buffer between runs.
enum class Host
{
  // Clears nothing it need not and reads the sequence the plug-in wrote.
  kCareful,
  // As Audacity 3.2.4: a buffer never cleared, of bytes left from before; before and after each run
  // the atom's header says "a chunk of the whole capacity", and the host reads events up to that
  // capacity, past the sequence the plug-in wrote.
  kAudacity,
};

// A host double that runs the plug-in and shows its UI without instance access to the running
// instance: either none (a UI in another process) or access to a second instance that never runs
// (as Audacity gives). Atoms the UI writes reach the editor's input port before the next run; the
// events of the analysis port reach the UI after it.
class Lv2AnalysisMessages : public ::testing::TestWithParam<std::pair<Host, bool>>
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(screen.Open(error)) << error;
    display = screen.display;
    parent = screen.parent;
    eventTransfer = lv2.Map().Map(LV2_ATOM__eventTransfer);
    sequenceType = lv2.Map().Map(LV2_ATOM__Sequence);
    chunkType = lv2.Map().Map(LV2_ATOM__Chunk);
  }
  void TearDown() override
  {
    if (ui) uiDescriptor->cleanup(ui);
  }

  // The UI with the features the host offers: a URID map, its parent, and instance access to
  // instance (none when null); as Audacity 3.2.4, every feature it hands a UI besides.
  bool OpenUi(LV2_Handle instance, Host host)
  {
    uiDescriptor = lv2ui_descriptor(0);
    LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*>(parent) };
    LV2_Feature mapFeature { LV2_URID__map, lv2.Map().Feature() };
    LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, instance };
    std::vector<const LV2_Feature*> features { &parentFeature, &mapFeature };
    if (instance) features.push_back(&instanceFeature);
    // Audacity's others, with data where it gives some; the UI needs none of them.
    LV2_Options_Option noOptions {};
    LV2UI_Resize resize { this, [](LV2UI_Feature_Handle, int, int) { return 0; } };
    // The URI map's, the log's and the external UI host's tables, which this UI never calls.
    std::array<void*, 4> uncalled {};
    const LV2_Feature audacityFeatures[] = {
      { LV2_UI__noUserResize, nullptr },
      { LV2_UI__fixedSize, nullptr },
      { LV2_UI__idleInterface, nullptr },
      { LV2_UI_PREFIX "makeResident", nullptr },
      { LV2_BUF_SIZE__boundedBlockLength, nullptr },
      { LV2_BUF_SIZE__fixedBlockLength, nullptr },
      { LV2_OPTIONS__options, &noOptions },
      { "http://lv2plug.in/ns/ext/uri-map", uncalled.data() },
      { LV2_URID__unmap, lv2.Map().UnmapFeature() },
      { "http://lv2plug.in/ns/ext/log#log", uncalled.data() },
      { "http://kxstudio.sf.net/ns/lv2ext/external-ui#Widget", nullptr },
      { LV2_UI__resize, &resize },
      { "http://lv2plug.in/ns/ext/data-access", nullptr },
      { "http://kxstudio.sf.net/ns/lv2ext/external-ui#Host", uncalled.data() },
      { "http://nedko.arnaudov.name/lv2/external_ui/", uncalled.data() },
    };
    if (host == Host::kAudacity)
      for (const LV2_Feature& feature : audacityFeatures) features.push_back(&feature);
    features.push_back(nullptr);
    LV2UI_Widget widget = nullptr;
    ui = uiDescriptor->instantiate(uiDescriptor, lv2.Descriptor().URI, "", &Write, this, &widget, features.data());
    return ui != nullptr;
  }

  // One block of a loud tone through the running instance, then the UI's idle call.
  void RunBlock(std::uint32_t frames, Host host)
  {
    for (auto& channel : lv2.inputs)
      for (std::uint32_t i = 0; i < frames; ++i, ++phase) channel[i] = float(0.5 * std::sin(0.05 * double(phase)));
    // The UI's atoms, as the host's ring hands them over.
    LV2_Atom_Sequence* in = InputSequence();
    in->atom = { sizeof(LV2_Atom_Sequence_Body), sequenceType };
    in->body = { 0, 0 };
    for (const std::vector<std::uint8_t>& atom : fromUi)
    {
      auto* event = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<std::uint8_t*>(&in->body) + in->atom.size);
      event->time.frames = 0;
      std::memcpy(&event->body, atom.data(), atom.size());
      in->atom.size += std::uint32_t(sizeof(LV2_Atom_Event)) + lv2_atom_pad_size(std::uint32_t(atom.size() - sizeof(LV2_Atom)));
    }
    fromUi.clear();
    auto* out = reinterpret_cast<LV2_Atom_Sequence*>(output.data());
    out->atom = { std::uint32_t(output.size() - (host == Host::kAudacity ? 0 : sizeof(LV2_Atom))), chunkType };
    lv2.Run(frames);
    if (host == Host::kAudacity) out->atom = { std::uint32_t(output.size()), chunkType };
    LV2_ATOM_SEQUENCE_FOREACH(out, event)
    {
      const std::uint32_t bytes = std::uint32_t(sizeof(LV2_Atom)) + event->body.size;
      // What would not fit the host's ring is skipped.
      if (bytes >= output.size()) continue;
      ++eventsToUi;
      if (event->body.size == sizeof(ISenderPacket<1, float>)) ++meterEventsToUi;
      uiDescriptor->port_event(ui, lv2.Binding().AnalysisPort(), bytes, eventTransfer, &event->body);
    }
    const auto* idle = static_cast<const LV2UI_Idle_Interface*>(uiDescriptor->extension_data(LV2_UI__idleInterface));
    EXPECT_EQ(idle->idle(ui), 0);
  }

  // The editor's window, the parent's one child.
  [[nodiscard]] Window EditorWindow() const
  {
    Window root = 0;
    Window parentOfEditor = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parentOfEditor, &children, &count) || count != 1) return 0;
    const Window editor = children[0];
    XFree(children);
    return editor;
  }

  const test::PreferenceFolder preferences;
  test::EditorParentWindow screen;
  Display* display = nullptr;
  Window parent = 0;
  Lv2Instance lv2 { 2, 48000.0 };
  const LV2UI_Descriptor* uiDescriptor = nullptr;
  LV2UI_Handle ui = nullptr;
  LV2_URID eventTransfer = 0;
  LV2_URID sequenceType = 0;
  LV2_URID chunkType = 0;
  // The analysis port's buffer: the size the plug-in declares, of bytes left from before.
  std::vector<std::uint8_t> output = std::vector<std::uint8_t>(Lv2AnalysisWriter::kPortBytes, 0xa5);
  std::vector<std::uint64_t> input = std::vector<std::uint64_t>(1024);
  std::vector<std::vector<std::uint8_t>> fromUi;
  std::size_t eventsToUi = 0;
  std::size_t meterEventsToUi = 0;
  std::uint64_t phase = 0;

  LV2_Atom_Sequence* InputSequence() { return reinterpret_cast<LV2_Atom_Sequence*>(input.data()); }

private:
  static void Write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size, std::uint32_t format,
                    const void* buffer)
  {
    auto* self = static_cast<Lv2AnalysisMessages*>(controller);
    if (format == self->eventTransfer && port == self->lv2.Binding().EditorInputPort() && size >= sizeof(LV2_Atom))
    {
      const auto* bytes = static_cast<const std::uint8_t*>(buffer);
      self->fromUi.emplace_back(bytes, bytes + size);
    }
    else if (format == 0 && size == sizeof(float) && port < self->lv2.controls.size())
      std::memcpy(&self->lv2.controls[port], buffer, sizeof(float));
  }
};

// Pixels of the noise spectrum's teal inside the graph (86..434 × 80..340): neither the screen's
// tint nor the grid and labels are teal.
int NoisePixels(const test::WindowPicture& picture)
{
  int count = 0;
  for (int y = 80; y < 340 && y < picture.height; ++y)
    for (int x = 86; x < 434 && x < picture.width; ++x)
      if (picture.Green(x, y) > picture.Red(x, y) + 40 && picture.Blue(x, y) > picture.Red(x, y) + 40) ++count;
  return count;
}

// The editor of a UI that cannot reach the running instance asks for the analysis, and the
// spectra and the meter it shows come as messages from that instance: a UI of its own instance
// (another process), or on an instance that never runs (Audacity), whose host also reads past the
// sequence into bytes of before.
TEST_P(Lv2AnalysisMessages, TheEditorShowsTheRunningInstancesAnalysis)
{
  const auto [host, uiInstance] = GetParam();
  lv2.ConnectAll(512);
  lv2.Descriptor().connect_port(lv2.Handle(), lv2.Binding().AnalysisPort(), output.data());
  lv2.Descriptor().connect_port(lv2.Handle(), lv2.Binding().EditorInputPort(), input.data());
  lv2.controls[kParamDither] = 1.0f;
  lv2.Activate();
  // Audacity's instance for the UI: made, activated and deactivated once, never run.
  Lv2Instance idle { 2, 48000.0 };
  if (uiInstance)
  {
    idle.Activate();
    idle.Descriptor().deactivate(idle.Handle());
  }
  ASSERT_TRUE(OpenUi(uiInstance ? idle.Handle() : nullptr, host));
  const Window editor = EditorWindow();
  ASSERT_NE(editor, 0u);
  // The host shows its ports' values to the new UI.
  for (std::uint32_t port = 0; port < std::uint32_t(kOmbrixParamCount); ++port)
    uiDescriptor->port_event(ui, port, sizeof(float), 0, &lv2.controls[port]);
  for (int block = 0; block < 400; ++block) RunBlock(512, host);
  EXPECT_GT(eventsToUi, meterEventsToUi);
  EXPECT_GT(meterEventsToUi, 0u);
  XSync(display, False);
  const test::WindowPicture picture = test::ReadWindow(display, editor);
  const std::string name = std::string(host == Host::kAudacity ? "audacity-double" : "careful-host") +
                           (uiInstance ? "-idle-instance" : "-no-instance") + ".png";
  EXPECT_TRUE(picture.WritePng(kPictureFolder / name));
  EXPECT_GT(NoisePixels(picture), 2000);
  // The screen's dither look, green where it is red with dither off: the editor follows the port.
  EXPECT_GT(picture.Green(300, 120), picture.Red(300, 120));
  // The UI goes before the instance it was given.
  uiDescriptor->cleanup(ui);
  ui = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Hosts, Lv2AnalysisMessages,
                         ::testing::Values(std::make_pair(Host::kCareful, false), std::make_pair(Host::kAudacity, true),
                                           std::make_pair(Host::kAudacity, false)));

// Without a UI asking, the port carries an empty sequence every run and the instance gathers
// nothing; with one, messages stay within the capacity the host states and the port declares.
TEST(Lv2AnalysisPort, MessagesOnlyWhileAUiAsksAndWithinTheCapacity)
{
  Lv2Instance lv2(1, 48000.0, { true, 4096 });
  lv2.ConnectAll(4096);
  AnalysisPortBuffers ports(lv2, 2 * Lv2AnalysisWriter::kPortBytes);
  LV2_Atom_Sequence* out = ports.Out();
  lv2.controls[kParamDither] = 1.0f;
  lv2.Activate();
  const LV2_URID sequenceType = lv2.Map().Map(LV2_ATOM__Sequence);
  const LV2_URID packetType = lv2.Map().Map(kLv2AnalysisPacketUri);
  // A host states twice the declared size as its capacity: the plug-in keeps to its own.
  const auto runBlock = [&](bool ask)
  {
    for (std::size_t i = 0; i < 4096; ++i) lv2.inputs[0][i] = float(0.5 * std::sin(0.05 * double(i)));
    ports.WriteInput(ask);
    ports.OfferOutput();
    lv2.Run(4096);
    EXPECT_EQ(out->atom.type, sequenceType);
    EXPECT_LE(out->atom.size + sizeof(LV2_Atom), Lv2AnalysisWriter::kPortBytes);
    int packets = 0;
    LV2_ATOM_SEQUENCE_FOREACH(out, event)
    {
      EXPECT_EQ(event->body.type, packetType);
      ++packets;
    }
    return packets;
  };
  EXPECT_EQ(runBlock(false), 0);
  EXPECT_EQ(runBlock(false), 0);
  int packets = runBlock(true);
  for (int block = 0; block < 10; ++block) packets += runBlock(false);
  EXPECT_GT(packets, 0);
  // A UI silent for longer than twice its interval is gone: the messages stop.
  for (int block = 0; block < 30; ++block) runBlock(false);
  EXPECT_EQ(runBlock(false), 0);
}

} // namespace
} // namespace kit
