#pragma once
// An LV2 instance of the plug-in built into the test program, driven through its descriptor as
// a host drives it: a URID map and the block length as an option (each may be left out), the
// control ports on floats of the host's, audio buffers of the host's, and the editor opened as
// the instance's UI with a write function that stores into those floats.

#include "engine/ombrix_params.h"
#include "lv2/lv2_binding.h"
#include "lv2/lv2_uris.h"
#include "tests/support/urid_map.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace kit::test
{

// What the host offers at instantiation.
struct HostFeatures
{
  bool map = true;
  int maxBlockLength = 512; // 0: no options feature
};

class Lv2Instance
{
public:
  Lv2Instance(int channels, double rate, HostFeatures offered = {})
      : descriptor(lv2_descriptor(channels == 1 ? 0 : 1))
      , channelCount(channels)
      , maxBlockLength(offered.maxBlockLength)
  {
    if (offered.maxBlockLength > 0)
    {
      options[0] = { LV2_OPTIONS_INSTANCE,
                     0,
                     uridMap.Map(LV2_BUF_SIZE__maxBlockLength),
                     sizeof(std::int32_t),
                     uridMap.Map(LV2_ATOM__Int),
                     &maxBlockLength };
      features.push_back(&optionsFeature);
    }
    if (offered.map) features.push_back(&mapFeature);
    features.push_back(nullptr);
    handle = descriptor->instantiate(descriptor, rate, "", features.data());
    for (int i = 0; i < kOmbrixParamCount; ++i) controls[std::size_t(i)] = float(Binding().GetParam(i)->Value());
  }
  ~Lv2Instance()
  {
    if (ui) uiDescriptor->cleanup(ui);
    if (active) descriptor->deactivate(handle);
    descriptor->cleanup(handle);
  }
  Lv2Instance(const Lv2Instance&) = delete;
  Lv2Instance& operator=(const Lv2Instance&) = delete;

  [[nodiscard]] ILv2Binding& Binding() const noexcept { return *static_cast<ILv2Binding*>(handle); }
  [[nodiscard]] LV2_Handle Handle() const noexcept { return handle; }
  [[nodiscard]] const LV2_Descriptor& Descriptor() const noexcept { return *descriptor; }
  [[nodiscard]] UridMap& Map() noexcept { return uridMap; }

  // Every port on the host's buffers: the controls, inputs and outputs of frames frames.
  void ConnectAll(std::uint32_t frames)
  {
    inputs.assign(std::size_t(channelCount), std::vector<float>(frames));
    outputs.assign(std::size_t(channelCount), std::vector<float>(frames));
    for (int i = 0; i < kOmbrixParamCount; ++i)
      descriptor->connect_port(handle, Binding().ControlPort(i), &controls[std::size_t(i)]);
    for (int c = 0; c < channelCount; ++c)
    {
      descriptor->connect_port(handle, Binding().FirstAudioInputPort() + std::uint32_t(c),
                               inputs[std::size_t(c)].data());
      descriptor->connect_port(handle, Binding().FirstAudioOutputPort() + std::uint32_t(c),
                               outputs[std::size_t(c)].data());
    }
  }
  void Activate()
  {
    descriptor->activate(handle);
    active = true;
  }
  void Run(std::uint32_t frames) { descriptor->run(handle, frames); }

  // The editor as the instance's UI in parent; false when it did not open.
  bool OpenUi(unsigned long parent, bool offerResize = true)
  {
    uiDescriptor = lv2ui_descriptor(0);
    resize = { this, [](LV2UI_Feature_Handle self, int width, int height)
               {
                 static_cast<Lv2Instance*>(self)->resizes.emplace_back(width, height);
                 return 0;
               } };
    touch = { this, [](LV2UI_Feature_Handle self, std::uint32_t port, bool grabbed)
              { static_cast<Lv2Instance*>(self)->touches.emplace_back(port, grabbed); } };
    LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*>(parent) };
    LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, handle };
    LV2_Feature resizeFeature { LV2_UI__resize, &resize };
    LV2_Feature touchFeature { LV2_UI__touch, &touch };
    std::vector<const LV2_Feature*> uiFeatures { &parentFeature, &instanceFeature, &touchFeature };
    if (offerResize) uiFeatures.push_back(&resizeFeature);
    uiFeatures.push_back(nullptr);
    LV2UI_Widget widget = nullptr;
    ui = uiDescriptor->instantiate(uiDescriptor, descriptor->URI, "", &Lv2Instance::Write, this, &widget,
                                   uiFeatures.data());
    return ui != nullptr && widget != nullptr;
  }
  [[nodiscard]] int Idle() const
  {
    const auto* idle = static_cast<const LV2UI_Idle_Interface*>(uiDescriptor->extension_data(LV2_UI__idleInterface));
    return idle->idle(ui);
  }
  void PortEvent(std::uint32_t port, float value) const { uiDescriptor->port_event(ui, port, sizeof value, 0, &value); }

  // The control ports' floats, by parameter index.
  std::array<float, kOmbrixParamCount> controls {};
  std::vector<std::vector<float>> inputs;
  std::vector<std::vector<float>> outputs;
  // What the UI asked of the host, in order.
  std::vector<std::pair<std::uint32_t, float>> writes;
  // Whether a write also lands in controls at once. A test whose audio runs on a thread of its
  // own turns this off and carries the writes there itself, as a host does through its rings.
  bool writesReachPorts = true;
  std::vector<std::pair<int, int>> resizes;
  std::vector<std::pair<std::uint32_t, bool>> touches;

private:
  static void Write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size, std::uint32_t format,
                    const void* buffer)
  {
    auto* self = static_cast<Lv2Instance*>(controller);
    if (format != 0 || size != sizeof(float)) return;
    float value = 0.0f;
    std::memcpy(&value, buffer, sizeof value);
    self->writes.emplace_back(port, value);
    // The host passes the value to the port the plug-in reads.
    const int param = self->Binding().ParamOfPort(port);
    if (self->writesReachPorts && param >= 0) self->controls[std::size_t(param)] = value;
  }

  const LV2_Descriptor* descriptor;
  const int channelCount;
  std::int32_t maxBlockLength;
  UridMap uridMap;
  LV2_Options_Option options[2] {};
  LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
  LV2_Feature mapFeature { LV2_URID__map, uridMap.Feature() };
  std::vector<const LV2_Feature*> features;
  LV2_Handle handle = nullptr;
  bool active = false;
  const LV2UI_Descriptor* uiDescriptor = nullptr;
  LV2UI_Handle ui = nullptr;
  LV2UI_Resize resize {};
  LV2UI_Touch touch {};
};

// The analysis output and the editor's input of an instance, on buffers of the test's own: the
// output holds outputBytes (the port's declared size, unless a host offers more), zeroed.
class AnalysisPortBuffers
{
public:
  AnalysisPortBuffers(Lv2Instance& lv2, std::size_t outputBytes)
      : output(outputBytes / 8, 0)
      , input(64, 0)
      , sequenceType(lv2.Map().Map(LV2_ATOM__Sequence))
      , wantedType(lv2.Map().Map(kLv2AnalysisWantedUri))
  {
    lv2.Descriptor().connect_port(lv2.Handle(), lv2.Binding().AnalysisPort(), Out());
    lv2.Descriptor().connect_port(lv2.Handle(), lv2.Binding().EditorInputPort(), In());
  }

  [[nodiscard]] LV2_Atom_Sequence* Out() noexcept { return reinterpret_cast<LV2_Atom_Sequence*>(output.data()); }
  [[nodiscard]] LV2_Atom_Sequence* In() noexcept { return reinterpret_cast<LV2_Atom_Sequence*>(input.data()); }
  // Before a run, as a host does: the whole output buffer offered as the sequence's capacity.
  void OfferOutput() noexcept { Out()->atom = { std::uint32_t(output.size() * 8 - sizeof(LV2_Atom)), 0 }; }
  // Before a run: the editor port's sequence, empty or holding the one message of a UI
  // elsewhere that asks for the analysis.
  void WriteInput(bool ask) noexcept
  {
    LV2_Atom_Sequence* in = In();
    in->atom = { sizeof(LV2_Atom_Sequence_Body), sequenceType };
    in->body = { 0, 0 };
    if (!ask) return;
    *reinterpret_cast<LV2_Atom_Event*>(in + 1) = { { 0 }, { 0, wantedType } };
    in->atom.size += sizeof(LV2_Atom_Event);
  }

private:
  std::vector<std::uint64_t> output;
  std::vector<std::uint64_t> input;
  LV2_URID sequenceType;
  LV2_URID wantedType;
};

} // namespace kit::test
