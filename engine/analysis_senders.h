#pragma once
// Analysis senders: gather spectrum buffers and meter levels on the audio thread, pack them
// into fixed-size packets addressed to an editor control tag, and queue them in a lock-free
// ring that the main thread drains on every timer tick. Owned by the dither engine.

#include "framework/spsc_ring.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace kit
{

// One message for an editor control: three little-endian int32 and one Payload per
// channel, with no padding, so the bytes handed to the control match that layout.
template <int MaxChannels, class Payload>
struct ISenderPacket
{
  int32_t controlTag = -1;
  int32_t channelCount = 1;
  int32_t channelOffset = 0;
  std::array<Payload, static_cast<std::size_t>(MaxChannels)> payload {};
};

namespace detail
{
using MeterPacketLayout = ISenderPacket<1, float>;
using SpectrumPacketLayout = ISenderPacket<1, std::array<float, 4096>>;
static_assert(std::endian::native == std::endian::little, "packets are handed to the editor as little-endian bytes");
static_assert(sizeof(MeterPacketLayout) == 16 && offsetof(MeterPacketLayout, payload) == 12);
static_assert(sizeof(SpectrumPacketLayout) == 16396 && offsetof(SpectrumPacketLayout, payload) == 12);
} // namespace detail

// Owns the packet ring of a sender: QueueSize packets wait at most, the ring keeps one
// more slot that always stays empty.
template <int MaxChannels, int QueueSize, class Payload>
class ISender
{
  static_assert(MaxChannels >= 1 && QueueSize >= 1);

public:
  using Packet = ISenderPacket<MaxChannels, Payload>;

  ISender() = default;
  ISender(const ISender&) = delete;
  ISender& operator=(const ISender&) = delete;

  // Main thread
  // Hands every waiting packet, oldest first, to
  // delegate.SendPacketToControl(controlTag, 0, packet size in bytes, packet bytes).
  template <class Delegate>
  void TransmitPackets(Delegate& delegate)
  {
    // Each packet is handed over from its slot, which the audio thread leaves alone until
    // it is dropped.
    while (const Packet* outgoing = queue.Front())
    {
      delegate.SendPacketToControl(outgoing->controlTag, 0, static_cast<int>(sizeof(Packet)), outgoing);
      queue.DropFront();
    }
  }

protected:
  // Audio thread
  // A full ring drops the packet; the editor simply misses one frame of data.
  void EnqueuePacket(const Packet& packet) noexcept { static_cast<void>(queue.Push(packet)); }

  // Audio thread
  // The packet that the next EnqueueInPlace sends, written where it lies; null when the ring
  // has no storage.
  [[nodiscard]] Packet* PacketInPlace() noexcept { return queue.Back(); }
  // Sends the packet at PacketInPlace; false when the ring is full and the packet is dropped,
  // and then the same packet is written again.
  bool EnqueueInPlace() noexcept { return queue.Publish(); }

  // True when there are frames to read and channels offset … offset + count - 1 exist
  // both in the packet and in inputs.
  [[nodiscard]] static bool BlockValid(double** inputs, int frames, int channelCount, int channelOffset) noexcept
  {
    if (inputs == nullptr || frames <= 0 || channelCount < 1 || channelOffset < 0 ||
        channelOffset > MaxChannels - channelCount)
      return false;
    for (int c = channelOffset; c < channelOffset + channelCount; ++c)
      if (inputs[c] == nullptr) return false;
    return true;
  }

private:
  SpscRing<Packet, static_cast<std::size_t>(QueueSize) + 1> queue;
};

// Sends blocks of BufferLength consecutive samples per channel, for the spectrum graphs.
// A buffer goes out while it or the buffer before it is louder than the threshold, so
// quiet input stops the packets after one more quiet buffer.
template <int MaxChannels, int QueueSize, int BufferLength>
class IBufferSender : public ISender<MaxChannels, QueueSize, std::array<float, static_cast<std::size_t>(BufferLength)>>
{
  static_assert(BufferLength >= 1);
  using Base = ISender<MaxChannels, QueueSize, std::array<float, static_cast<std::size_t>(BufferLength)>>;

public:
  // Main thread
  // thresholdDb is compared with the sum of |sample| over one buffer; -100 dB or lower
  // sends every buffer. A length outside 1 … BufferLength means BufferLength.
  IBufferSender(double thresholdDb, int length)
      : bufferLength(length >= 1 && length <= BufferLength ? length : BufferLength)
      , threshold(thresholdDb > -100.0 ? static_cast<float>(std::exp(thresholdDb * kNepersPerDb)) : -1.0f)
  {
  }

  [[nodiscard]] float Threshold() const noexcept { return threshold; }
  [[nodiscard]] int BufferFrames() const noexcept { return bufferLength; }

  // Audio thread
  // inputs[channelOffset + k][s] is sample s of channel k. A completed buffer is pushed
  // with the first frame after it, possibly in a later call. Nothing happens when the
  // block is empty or the channel range does not fit MaxChannels or inputs.
  void AddBlock(double** inputs, int frames, int controlTag, int channelCount, int channelOffset) noexcept
  {
    if (!Base::BlockValid(inputs, frames, channelCount, channelOffset)) return;
    const int channelEnd = channelOffset + channelCount;
    // The buffer is filled in the ring's next slot, so that sending it copies nothing.
    typename Base::Packet* packet = Base::PacketInPlace();
    if (packet == nullptr) return;
    for (int s = 0; s < frames;)
    {
      if (fillPosition == bufferLength)
      {
        float sum = 0.0f;
        for (int c = channelOffset; c < channelEnd; ++c)
        {
          sum += channelSums[Index(c)];
          channelSums[Index(c)] = 0.0f;
        }
        if (sum > threshold || previousSum > threshold)
        {
          packet->controlTag = controlTag;
          packet->channelCount = channelCount;
          packet->channelOffset = channelOffset;
          if (Base::EnqueueInPlace())
          {
            sent = packet;
            packet = Base::PacketInPlace();
          }
        }
        previousSum = sum;
        fillPosition = 0;
      }
      // A fresh slot starts as the packet sent last, as one packet written over and over
      // would, since a block may fill only some of the channels. A one-channel buffer is
      // written whole before it goes and needs no copy.
      if constexpr (MaxChannels > 1)
        if (sent != nullptr && sent != packet)
        {
          packet->payload = sent->payload;
          sent = packet;
        }
      // The frames up to the end of the buffer or of the block, channel by channel; each
      // channel's sum still adds its samples in time order.
      const int run = std::min(frames - s, bufferLength - fillPosition);
      for (int c = channelOffset; c < channelEnd; ++c)
      {
        const double* source = inputs[c] + s;
        float* destination = packet->payload[Index(c)].data() + fillPosition;
        // Bit 31 of a NaN's magnitude bits plus 2^23 - 1 is set, and no other float's: gathered
        // with integer operations, so that the copy runs several samples at a time.
        uint32_t nanBits = 0;
        for (int i = 0; i < run; ++i)
        {
          destination[i] = static_cast<float>(source[i]);
          nanBits |= (std::bit_cast<uint32_t>(destination[i]) & 0x7fffffffu) + 0x007fffffu;
        }
        channelSums[Index(c)] = AddMagnitudes(channelSums[Index(c)], destination, run, (nanBits >> 31) != 0);
      }
      fillPosition += run;
      s += run;
    }
  }

private:
  // ln(10) / 20: amplitude = e^(dB x this).
  static constexpr double kNepersPerDb = 0.1151292546497;

  static constexpr std::size_t Index(int i) noexcept { return static_cast<std::size_t>(i); }

  // Audio thread
  // sum + |values[0]| + ... + |values[count - 1]|, added in time order, as far as the
  // threshold can tell: the sum only decides whether the buffer is louder than the threshold,
  // and magnitudes never make it smaller, so once past it the rest need not be added. A NaN
  // among the values (nan) still makes the whole sum NaN, which no comparison passes.
  [[nodiscard]] float AddMagnitudes(float sum, const float* values, int count, bool nan) const noexcept
  {
    if (nan) return std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < count && !(sum > threshold); ++i) sum += std::fabs(values[i]);
    return sum;
  }

  // Audio thread state
  // The packet sent last, until the slot after it has taken its channels; then the slot
  // being filled.
  const typename Base::Packet* sent = nullptr;
  int32_t fillPosition = 0; // frames of the current buffer already filled
  int32_t bufferLength;
  // sum of |sample| of the current buffer, or as much of it as passes the threshold
  std::array<float, static_cast<std::size_t>(MaxChannels)> channelSums {};
  float previousSum = 1.0f; // so that the first buffer always goes out
  float threshold;
};

// Sends the mean of |sample| per channel over a window of 5 ms worth of frames, for the
// meter. Like the buffer sender it goes quiet after one more window below the threshold.
template <int MaxChannels, int QueueSize>
class IPeakSender : public ISender<MaxChannels, QueueSize, float>
{
  using Base = ISender<MaxChannels, QueueSize, float>;

public:
  // Main thread
  IPeakSender() = default;

  // While no audio block runs: at construction or activation, or on the audio thread
  // between blocks when the host resets the plug-in. Window = whole frames in windowMs at sampleRate, at least one;
  // clears the sums but keeps the window position.
  void SetSampleRate(double sampleRate) noexcept
  {
    const double frames = static_cast<double>(windowMs) * 0.001 * sampleRate;
    if (!(frames >= 1.0))
      windowFrames = 1; // also NaN: a zero window would divide by zero
    else if (frames >= static_cast<double>(kMaxWindowFrames))
      windowFrames = kMaxWindowFrames;
    else
      windowFrames = static_cast<int32_t>(frames);
    channelSums.fill(0.0f);
  }

  [[nodiscard]] float Threshold() const noexcept { return threshold; }
  [[nodiscard]] int WindowFrames() const noexcept { return windowFrames; }

  // Audio thread
  // inputs[channelOffset + k][s] is sample s of channel k. Each window's packet is pushed
  // at the frame that starts the next window. Nothing happens when the block is empty or
  // the channel range does not fit MaxChannels or inputs.
  void AddBlock(double** inputs, int frames, int controlTag, int channelCount, int channelOffset) noexcept
  {
    if (!Base::BlockValid(inputs, frames, channelCount, channelOffset)) return;
    const int channelEnd = channelOffset + channelCount;
    for (int s = 0; s < frames; ++s)
    {
      if (windowPosition == 0)
      {
        typename Base::Packet packet {};
        packet.controlTag = controlTag;
        packet.channelCount = channelCount;
        packet.channelOffset = channelOffset;
        float sum = 0.0f;
        for (int c = channelOffset; c < channelEnd; ++c)
        {
          packet.payload[Index(c)] = channelSums[Index(c)] / static_cast<float>(windowFrames);
          channelSums[Index(c)] = 0.0f;
          sum += packet.payload[Index(c)];
        }
        if (sum > threshold || previousSum > threshold) Base::EnqueuePacket(packet);
        previousSum = sum;
      }
      for (int c = channelOffset; c < channelEnd; ++c)
        channelSums[Index(c)] += std::fabs(static_cast<float>(inputs[c][s]));
      windowPosition = (windowPosition + 1) % windowFrames;
    }
  }

private:
  // Keeps the window a finite int for any rate a host might pass.
  static constexpr int32_t kMaxWindowFrames = std::numeric_limits<int32_t>::max() / 2;

  static constexpr std::size_t Index(int i) noexcept { return static_cast<std::size_t>(i); }

  // Audio thread state, except during SetSampleRate
  float previousSum = 1.0f;                                            // so that the first window always goes out
  float threshold = static_cast<float>(std::exp(-10.361632918473001)); // -90 dB
  float windowMs = 5.0f;
  int32_t windowFrames = 32; // until a sample rate is given
  int32_t windowPosition = 0;
  std::array<float, static_cast<std::size_t>(MaxChannels)> channelSums {}; // sum of |sample| of the current window
};

} // namespace kit
