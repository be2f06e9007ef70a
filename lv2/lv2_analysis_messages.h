// The analysis as atom messages, for UIs that cannot reach the instance (a host may run its UI in
// another process, or hand it an instance that never runs): each packet the engine's senders make
// for an editor control (a spectrum buffer or a meter level) travels as one atom whose type is
// kLv2AnalysisPacketUri and whose body is the packet's bytes, in the plug-in's analysis output
// port. The audio thread writes them; the UI hands them to the editor's controls as they came.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstdint>

namespace kit
{

// Writes one block's packets into the host's output sequence. Audio thread: never allocates,
// locks or waits.
class Lv2AnalysisWriter
{
public:
  // The port's declared buffer size (rsz:minimumSize): the writer never uses more, whatever
  // capacity the host states.
  static constexpr std::uint32_t kPortBytes = 65536;
  // Room a spectrum buffer leaves for the meter's small packets, which come after it.
  static constexpr std::uint32_t kMeterReserveBytes = 2048;

  // Starts an empty sequence in the buffer, whose atom states its capacity as the host left it.
  void Begin(LV2_Atom_Sequence* buffer, LV2_URID sequenceType, LV2_URID packetType) noexcept;
  // One packet as the senders hand it over; a packet that does not fit is dropped.
  void SendPacketToControl(int controlTag, int messageTag, int size, const void* data) noexcept;
  // Closes the buffer: past the sequence, an event header whose size reaches beyond any buffer,
  // so that a host that reads on past the sequence's size (as Audacity 3.2.4 does, up to the
  // capacity it states) stops there instead of taking older bytes for events.
  void End() noexcept;

  [[nodiscard]] std::uint32_t PacketsWritten() const noexcept { return written; }

private:
  LV2_Atom_Sequence* sequence = nullptr;
  std::uint32_t capacity = 0; // bytes of the sequence's body the writer may use
  LV2_URID type = 0;
  std::uint32_t written = 0;
};

} // namespace kit
