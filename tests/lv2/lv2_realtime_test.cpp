#include "lv2/lv2_analysis_messages.h"
#include "support/allocation_counter.h"
#include "support/lock_counter.h"
#include "tests/support/lv2_instance.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>

#include <cmath>
#include <vector>

namespace kit
{
namespace
{

using test::AllocationScope;
using test::LockScope;
using test::Lv2Instance;

// A run of blocks as a host drives them: every control moving in every block, blocks longer
// than the announced length, blocks of no frames, a NaN in a port. None of it may allocate or
// lock, for the mono and the stereo plug-in.
TEST(Lv2Realtime, RunNeitherAllocatesNorLocks)
{
  for (const int channels : { 1, 2 })
  {
    SCOPED_TRACE(channels == 1 ? "mono" : "stereo");
    Lv2Instance lv2(channels, 48000.0, { true, 256 });
    lv2.ConnectAll(1024);
    lv2.Activate();
    const std::uint32_t frames[] = { 256, 0, 1024, 100, 256, 7 };
    std::size_t allocations = 0;
    std::size_t locks = 0;
    for (int b = 0; b < 60; ++b)
    {
      for (std::size_t c = 0; c < lv2.inputs.size(); ++c)
        for (std::size_t i = 0; i < 1024; ++i)
          lv2.inputs[c][i] = float(0.5 * std::sin(0.01 * double(i + 1024 * std::size_t(b)) + double(c)));
      lv2.controls[kParamDither] = float(b % 2);
      lv2.controls[kParamPsychoacousticPower] = b % 9 == 4 ? NAN : float(b % 13);
      lv2.controls[kParamTargetBits] = float(6 + b % 27);
      lv2.controls[kParamShowGraph] = float((b / 3) % 2);
      lv2.controls[kParamShapingCurve] = b % 11 == 6 ? NAN : float((b / 4) % 2);
      lv2.controls[kParamAutoBlank] = b % 13 == 2 ? NAN : float((b / 5) % 2);
      {
        AllocationScope allocationScope;
        LockScope lockScope;
        lv2.Run(frames[std::size_t(b) % std::size(frames)]);
        allocations += allocationScope.Count();
        locks += lockScope.Count();
      }
      // The editor side drains what the audio thread queued, outside the measured scope.
      lv2.Binding().OnHostTimer();
    }
    EXPECT_EQ(allocations, 0u);
    if (LockScope::Counts())
    {
      EXPECT_EQ(locks, 0u);
    }
  }
}

// While a UI elsewhere asks for the analysis, every run writes it into the analysis port as
// atom messages: taking the UI's message, draining the packets and writing the sequence neither
// allocates nor locks either.
TEST(Lv2Realtime, WritingTheAnalysisMessagesNeitherAllocatesNorLocks)
{
  Lv2Instance lv2(2, 48000.0, { true, 1024 });
  lv2.ConnectAll(1024);
  std::vector<std::uint64_t> output(Lv2AnalysisWriter::kPortBytes / 8);
  std::vector<std::uint64_t> input(64);
  auto* out = reinterpret_cast<LV2_Atom_Sequence*>(output.data());
  auto* in = reinterpret_cast<LV2_Atom_Sequence*>(input.data());
  lv2.Descriptor().connect_port(lv2.Handle(), lv2.Binding().AnalysisPort(), out);
  lv2.Descriptor().connect_port(lv2.Handle(), lv2.Binding().EditorInputPort(), in);
  lv2.controls[kParamDither] = 1.0f;
  lv2.Activate();
  const LV2_URID sequenceType = lv2.Map().Map(LV2_ATOM__Sequence);
  const LV2_URID wantedType = lv2.Map().Map(kLv2AnalysisWantedUri);
  std::size_t allocations = 0;
  std::size_t locks = 0;
  std::size_t messageBytes = 0;
  for (int b = 0; b < 200; ++b)
  {
    for (std::size_t c = 0; c < lv2.inputs.size(); ++c)
      for (std::size_t i = 0; i < 1024; ++i)
        lv2.inputs[c][i] = float(0.5 * std::sin(0.01 * double(i + 1024 * std::size_t(b)) + double(c)));
    in->atom = { sizeof(LV2_Atom_Sequence_Body), sequenceType };
    in->body = { 0, 0 };
    if (b % 10 == 0)
    {
      *reinterpret_cast<LV2_Atom_Event*>(in + 1) = { { 0 }, { 0, wantedType } };
      in->atom.size += sizeof(LV2_Atom_Event);
    }
    out->atom = { std::uint32_t(output.size() * 8 - sizeof(LV2_Atom)), 0 };
    {
      AllocationScope allocationScope;
      LockScope lockScope;
      lv2.Run(1024);
      allocations += allocationScope.Count();
      locks += lockScope.Count();
    }
    messageBytes += out->atom.size - sizeof(LV2_Atom_Sequence_Body);
  }
  EXPECT_GT(messageBytes, 0u);
  EXPECT_EQ(allocations, 0u);
  if (LockScope::Counts())
  {
    EXPECT_EQ(locks, 0u);
  }
}

} // namespace
} // namespace kit
