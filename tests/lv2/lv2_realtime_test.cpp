#include "support/allocation_counter.h"
#include "support/lock_counter.h"
#include "tests/support/lv2_instance.h"

#include <gtest/gtest.h>

#include <cmath>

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

} // namespace
} // namespace kit
