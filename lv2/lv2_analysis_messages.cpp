/*
 * Lays analysis packets out as atom events in the host's output sequence, one block at a time.
 * Begin prepares an empty sequence, each SendPacketToControl appends one event while it fits, and
 * End places a closing header past the sequence and detaches. Until Begin finds a usable buffer,
 * the writer holds no sequence and every later call does nothing.
 */
#include "lv2/lv2_analysis_messages.h"

#include <lv2/atom/util.h>

#include <algorithm>
#include <cstring>

namespace kit
{

void Lv2AnalysisWriter::Begin(LV2_Atom_Sequence* buffer, LV2_URID sequenceType, LV2_URID packetType) noexcept
{
  sequence = buffer;
  type = packetType;
  written = 0;
  if (!sequence) return;
  // The size the host left in the atom is the body's capacity, capped so the body plus its atom
  // header never passes kPortBytes, i.e. at most 65528 bytes.
  capacity = std::min<std::uint32_t>(sequence->atom.size, kPortBytes - std::uint32_t(sizeof(LV2_Atom)));
  // Room for less than the body's own header means no sequence at all; clearing the pointer makes
  // the other calls do nothing.
  capacity = capacity >= sizeof(LV2_Atom_Sequence_Body) ? capacity : 0;
  if (capacity == 0)
  {
    sequence = nullptr;
    return;
  }
  sequence->atom.type = sequenceType;
  // The sequence now holds only its body header: no events yet.
  sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
  sequence->body.unit = 0;
  sequence->body.pad = 0;
}

void Lv2AnalysisWriter::SendPacketToControl(int, int, int size, const void* data) noexcept
{
  if (!sequence || size <= 0 || !data) return;
  const auto bodyBytes = std::uint32_t(size);
  const std::uint32_t eventBytes = std::uint32_t(sizeof(LV2_Atom_Event)) + lv2_atom_pad_size(bodyBytes);
  // Only a large packet must leave the reserve free: a 4000-byte spectrum needs 16 + 4000 + 2048
  // bytes past the current size, while a 16-byte meter packet needs just its 32.
  const std::uint32_t reserve = bodyBytes > kMeterReserveBytes ? kMeterReserveBytes : 0;
  if (sequence->atom.size + eventBytes + reserve > capacity) return;
  auto* event = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<std::uint8_t*>(&sequence->body) + sequence->atom.size);
  event->time.frames = 0;
  event->body.size = bodyBytes;
  event->body.type = type;
  std::memcpy(event + 1, data, bodyBytes);
  sequence->atom.size += eventBytes;
  ++written;
}

void Lv2AnalysisWriter::End() noexcept
{
  if (!sequence) return;
  // The closing header is not added to the sequence's size, so it lies past the events; it is
  // written only when its 16 bytes fit.
  if (sequence->atom.size + sizeof(LV2_Atom_Event) <= capacity)
  {
    auto* closing =
        reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<std::uint8_t*>(&sequence->body) + sequence->atom.size);
    closing->time.frames = 0;
    closing->body.size = 2 * kPortBytes;
    closing->body.type = 0;
  }
  sequence = nullptr;
}

} // namespace kit
