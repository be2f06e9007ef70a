// The LV2 binding of a plug-in instance: its ports (one control input per parameter, the audio
// inputs and outputs, then the analysis output and the editor's input, two atom ports),
// activation, run, state, and the editor shown as an X11 UI, of the same instance where the host
// gives instance access and of a UI-side instance of its own where not. The host calls the instantiation class on its main
// thread and the audio class (connect_port, run) on its audio thread; run never allocates,
// locks or waits.
#pragma once

#include "delegate/host_base.h"
#include "framework/processor.h"
#include "lv2/lv2_analysis_messages.h"

#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace kit
{

// What the entry hands to a new instance.
struct PluginCreateInfo
{
  const LV2_Descriptor* descriptor = nullptr;
  double sampleRate = 0.0;
  int channelCount = 2; // of the descriptor's fixed ports: 1 mono, 2 stereo
  const LV2_Feature* const* features = nullptr;
};

// What the UI side of the host offers while the editor is open.
struct Lv2UiHost
{
  LV2UI_Write_Function write = nullptr;
  LV2UI_Controller controller = nullptr;
  const LV2UI_Resize* resize = nullptr; // null when the host cannot be asked to resize
  const LV2UI_Touch* touch = nullptr;   // null when the host takes no gestures
  const LV2_URID_Map* map = nullptr;     // null when the host maps no URIs: no atom messages
};

class ILv2Binding : public IHostBase, public IProcessor
{
public:
  static constexpr int kApiLv2 = 9;
  // The block length assumed when the host states none; longer runs are rendered in pieces.
  static constexpr int kDefaultMaxBlockLength = 4096;
  static constexpr std::size_t kMaxStateBytes = 1 << 20;

  ILv2Binding(const PluginConfig& config, const PluginCreateInfo& info);
  ~ILv2Binding() override;

  // Ports: the original parameters' control inputs, then the audio inputs, then the audio
  // outputs, then the analysis output and the editor's input (atom sequences, both optional to
  // connect), then the control inputs of the parameters appended later, so that no port of an
  // earlier release ever moves.
  [[nodiscard]] std::uint32_t PortCount() const noexcept;
  [[nodiscard]] std::uint32_t FirstAudioInputPort() const noexcept { return std::uint32_t(OriginalParamCount()); }
  [[nodiscard]] std::uint32_t FirstAudioOutputPort() const noexcept
  {
    return FirstAudioInputPort() + std::uint32_t(channelCount);
  }
  [[nodiscard]] std::uint32_t AnalysisPort() const noexcept { return FirstAudioOutputPort() + std::uint32_t(channelCount); }
  [[nodiscard]] std::uint32_t EditorInputPort() const noexcept { return AnalysisPort() + 1; }
  // The control port of a parameter index.
  [[nodiscard]] std::uint32_t ControlPort(int paramIndex) const noexcept;
  // The parameter index of a control port; -1 for an audio or atom port or one past the last.
  [[nodiscard]] int ParamOfPort(std::uint32_t port) const noexcept;
  [[nodiscard]] int ChannelCount() const noexcept { return channelCount; }

  // Main thread (instantiation class), never during run.
  void Activate();
  void Deactivate();
  [[nodiscard]] bool IsActive() const noexcept { return active; }
  [[nodiscard]] LV2_State_Status SaveState(LV2_State_Store_Function store, LV2_State_Handle handle,
                                           const LV2_Feature* const* features);
  [[nodiscard]] LV2_State_Status RestoreState(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                              const LV2_Feature* const* features);

  // Audio thread. A null port is not connected: a control keeps its value, an input is
  // silence, an output is not written.
  void ConnectPort(std::uint32_t port, void* data) noexcept;
  // Takes the control ports' values that changed, then renders the block, in pieces of at most
  // the activated block length.
  void Run(std::uint32_t frames) noexcept;

  // Main thread: readies an instance that will never run to hold the editor of a UI without
  // the running instance: the sample rate its axis follows, from the host's UI options.
  void PrepareAsUiInstance(double uiSampleRate) noexcept
  {
    SetSampleRate(uiSampleRate);
    heldForUi = true;
  }

  // The editor as the host's UI (UI thread, which is the host's main thread). Opens the
  // editor in parent; the editor's window, or 0 when none could be made.
  [[nodiscard]] unsigned long OpenUi(void* parent, const Lv2UiHost& uiHost);
  void CloseUi();
  // The host's idle call: the 20 ms tick's work and the editor's display tick. Non-zero once
  // the editor's window is gone for good.
  [[nodiscard]] int UiIdle();
  // A control port's value as the host shows it.
  void UiPortEvent(std::uint32_t port, float value);
  // An atom the host passes on from a port (format: the host's URID of atom:eventTransfer).
  void UiAtomEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer);

  // The open editor window's services, from the host's idle calls.
  [[nodiscard]] bool StartDisplayTick(std::uint32_t intervalMs, std::function<void()> tick) override;
  void StopDisplayTick() override;
  void LogEditorProblem(std::string_view text) override;
  void OnEditorWindowLost() override;
  [[nodiscard]] bool RequestEditorResize(int widthPixels, int heightPixels) override;

  // Editor changes reach the host as writes to the control ports. The port is the parameter's
  // value, as LV2 has it: the parameter follows in the next run, as for any control change, so
  // a host that holds a port (automation playing) keeps the plug-in where it shows it.
  void SetParamFromEditor(int index, double normalized) override;
  // LV2 keeps no queue towards the host: a gesture's begin and end touch the parameter's
  // control port at once (TouchControlPort).
  void QueueHostGestureBegin(int index) override;
  void QueueHostGestureEnd(int index) override;
  void QueueHostParamValue(int index, double normalized) override;

  // Audio thread. No MIDI port: nothing is sent.
  [[nodiscard]] bool SendMidiMessage(const MidiMessage& message) noexcept override;

  // Main thread, from a state save: the value the next run takes from its control port when
  // the host has set one since the last run, else the parameter's value.
  [[nodiscard]] double SavedParamValue(int index) const override;

protected:
  // Audio thread: the plug-in hands its waiting analysis packets to writer, oldest first.
  virtual void TransmitAnalysis(Lv2AnalysisWriter& writer) noexcept;
  // Audio thread, while no editor of this instance is open: whether to gather the analysis.
  virtual void GatherAnalysis(bool wanted) noexcept;

private:
  // UI thread: tells a host that offers ui:touch that the editor grabs (or lets go of) the
  // parameter's control port; nothing without it.
  void TouchControlPort(int index, bool grabbed);
  // Audio thread.
  void ApplyControlPorts() noexcept;
  // Writes the analysis messages while a UI elsewhere asks for them.
  void WriteAnalysisMessages(std::uint32_t frames) noexcept;
  // Whether the port holds another value than at the last run (or none was seen yet).
  [[nodiscard]] bool PortChanged(std::size_t index, float portValue) const noexcept;
  void RenderPiece(std::uint32_t offset, int frames) noexcept;
  // Main thread: one line in the host's log, or on stderr without one.
  void Log(std::string_view text) const;
  [[nodiscard]] const LV2_URID_Map* MapFor(const LV2_Feature* const* features) const noexcept;

  const int channelCount;
  const double rate;
  int maxBlockLength = kDefaultMaxBlockLength;
  bool active = false;
  // Main thread: no run will take the control ports any more (the UI's own instance, or one the
  // host deactivated), so the UI's port events set the parameters.
  bool heldForUi = false;
  bool deactivated = false;
  const LV2_URID_Map* map = nullptr;
  const LV2_Log_Log* log = nullptr;

  // Written by connect_port, read by run (both the audio class).
  std::vector<const float*> controlPorts;
  std::vector<const float*> inputPorts;
  std::vector<float*> outputPorts;
  // Written by run and by a state restore, read by run and by a state save, which a host may
  // call beside run: each control's value at the last run or restore, and whether one was seen.
  std::vector<std::atomic<float>> lastControlValues;
  std::vector<std::atomic<bool>> controlSeen;
  // Audio thread: one piece's buffers.
  std::vector<const float*> pieceInputs;
  std::vector<float*> pieceOutputs;
  // Audio thread: the atom ports, the URIDs their messages use (0 without a map), and the frames
  // since a UI last asked for the analysis.
  LV2_Atom_Sequence* analysisPort = nullptr;
  const LV2_Atom_Sequence* editorInputPort = nullptr;
  LV2_URID sequenceType = 0;
  LV2_URID packetType = 0;
  LV2_URID wantedType = 0;
  std::uint64_t framesSinceWanted = ~std::uint64_t(0);
  Lv2AnalysisWriter analysisWriter;
  // An editor of this instance is open: it takes the packets on the UI thread, and the audio
  // thread writes no messages. The audio thread marks the stretch in which it takes them, so that
  // an editor opening waits until it is over (written by the UI thread and the audio thread).
  std::atomic<bool> editorAttached { false };
  std::atomic<bool> writingMessages { false };

  // UI thread.
  Lv2UiHost uiHost;
  bool editorOpen = false;
  bool editorWindowLost = false;
  std::shared_ptr<const std::function<void()>> displayTick;
  // UI thread: the URIDs of the UI's host, and when the UI last asked for the analysis.
  LV2_URID uiEventTransfer = 0;
  LV2_URID uiPacketType = 0;
  LV2_URID uiWantedType = 0;
  std::chrono::steady_clock::time_point lastWanted {};
};

} // namespace kit
