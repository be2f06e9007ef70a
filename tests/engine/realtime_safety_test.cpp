// The audio path allocates nothing: every block configuration, parameter changes and host
// resets between blocks; nor do activations once the engine is sized.
#include "engine_fixture.h"
#include "support/allocation_counter.h"
#include "support/lock_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>

namespace kit::test
{
namespace
{

TEST(RealtimeSafety, RenderBlockNeverAllocates)
{
  struct Case
  {
    int power;
    bool ditherOn;
    int channels;
    int frames;
  };
  const Case cases[] = { { 9, true, 2, 512 },  { 12, true, 2, 512 },  { 0, true, 2, 512 }, { 0, false, 2, 512 },
                         { 9, false, 2, 512 }, { 9, true, 1, 512 },   { 9, true, 2, 0 },   { 9, true, 2, 1 },
                         { 9, true, 2, 1300 }, { 12, true, 1, 1300 }, { 9, true, 3, 512 }, { 0, true, 0, 512 } };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "power " << c.power << (c.ditherOn ? " dither" : "") << ", " << c.channels
                                    << " channels, " << c.frames << " frames");
    Engine engine(48000.0, 512);
    engine.SetParam(kParamPsychoacousticPower, c.power);
    engine.SetParam(kParamDither, c.ditherOn ? 1.0 : 0.0);
    std::vector<std::vector<double>> in(std::size_t(std::max(c.channels, 1)), Sine(c.frames, 0.5, 0.01));
    std::vector<std::vector<double>> out(in.size(), std::vector<double>(std::size_t(c.frames)));
    std::vector<double*> inputs;
    std::vector<double*> outputs;
    for (std::size_t ch = 0; ch < in.size(); ++ch)
    {
      inputs.push_back(in[ch].data());
      outputs.push_back(out[ch].data());
    }
    // Enough blocks to fill the senders' buffers and push packets.
    AllocationScope scope;
    for (int block = 0; block < 40; ++block)
      engine.dither->RenderBlock(inputs.data(), outputs.data(), c.frames, c.channels);
    EXPECT_EQ(scope.Count(), 0u);
  }
}

// Blocks of every length from 1 to 4096 frames, changes noted at frames inside them and auto
// blank going on and off through digital silence and sound: nothing allocates or locks.
TEST(RealtimeSafety, AnyBlockLengthTimedChangesAndAutoBlankNeverAllocateOrLock)
{
  Engine engine(44100.0, 4096);
  engine.SetParam(kParamDither, 1.0);
  std::vector<std::vector<double>> in(2, std::vector<double>(4096));
  std::vector<std::vector<double>> out(2, std::vector<double>(4096));
  double* inputs[2] = { in[0].data(), in[1].data() };
  double* outputs[2] = { out[0].data(), out[1].data() };
  using Setting = DitherProcessor::Setting;
  const int lengths[] = { 1, 7, 64, 333, 512, 4096, 2, 1000, 511, 513 };
  std::size_t allocations = 0;
  std::size_t locks = 0;
  std::int64_t position = 0;
  for (int block = 0; block < 300; ++block)
  {
    const int frames = lengths[std::size_t(block) % std::size(lengths)];
    for (std::size_t ch = 0; ch < 2; ++ch)
      for (int i = 0; i < frames; ++i)
      {
        const std::int64_t frame = position + i;
        // A second of sound, then a second of digital silence in one channel or both.
        in[ch][std::size_t(i)] = (frame / 44100) % 2 == 1 && (ch == 0 || (frame / 88200) % 2 == 0)
                                     ? 0.0
                                     : 0.3 * std::sin(0.01 * double(frame));
      }
    AllocationScope allocationScope;
    LockScope lockScope;
    engine.dither->NoteChange(Setting::kAutoBlank, double(block / 7 % 2), frames / 2);
    engine.dither->SetAutoBlank(block / 7 % 2 != 0);
    engine.dither->NoteChange(Setting::kTargetBits, double(8 + block % 20), frames / 3);
    engine.dither->NoteChange(Setting::kDither, double(block % 9 != 0), frames - 1);
    engine.dither->SetDitherOn(block % 9 != 0);
    engine.dither->RenderBlock(inputs, outputs, frames, 2);
    allocations += allocationScope.Count();
    locks += lockScope.Count();
    position += frames;
  }
  EXPECT_EQ(allocations, 0u);
  if (LockScope::Counts())
  {
    EXPECT_EQ(locks, 0u);
  }
}

// Every block takes the power and depth the parameters hold and a host may reset between
// blocks: none of it allocates.
TEST(RealtimeSafety, PowerAndDepthChangesAndHostResetsNeverAllocate)
{
  Engine engine(48000.0, 512);
  engine.SetParam(kParamDither, 1.0);
  std::vector<std::vector<double>> in(2, Sine(512, 0.5, 0.01));
  std::vector<std::vector<double>> out(2, std::vector<double>(512));
  double* inputs[2] = { in[0].data(), in[1].data() };
  double* outputs[2] = { out[0].data(), out[1].data() };
  AllocationScope scope;
  for (int block = 0; block < 60; ++block)
  {
    engine.params[kParamPsychoacousticPower].Set(block % 13);
    engine.params[kParamTargetBits].Set(6 + block % 27);
    if (block % 7 == 6) engine.dither->ResetProcessing();
    engine.dither->RenderBlock(inputs, outputs, 512, 2);
  }
  EXPECT_EQ(scope.Count(), 0u);
}

// The curve is read like the power: every block takes the one the parameter holds, from
// designs made at activation. Changing it, with the power and depth, block after block and
// between host resets, neither allocates nor locks.
TEST(RealtimeSafety, CurveChangesNeitherAllocateNorLock)
{
  for (const double rate : { 44100.0, 192000.0 })
  {
    SCOPED_TRACE(rate);
    Engine engine(rate, 512);
    engine.SetParam(kParamDither, 1.0);
    std::vector<std::vector<double>> in(2, Sine(512, 0.99, 0.01));
    std::vector<std::vector<double>> out(2, std::vector<double>(512));
    double* inputs[2] = { in[0].data(), in[1].data() };
    double* outputs[2] = { out[0].data(), out[1].data() };
    std::size_t allocations = 0;
    std::size_t locks = 0;
    for (int block = 0; block < 60; ++block)
    {
      AllocationScope allocationScope;
      LockScope lockScope;
      engine.SetCurve(block % 3 == 1 ? ShapingCurve::kItu468 : ShapingCurve::kClassic);
      engine.params[kParamPsychoacousticPower].Set(block % 13);
      engine.params[kParamTargetBits].Set(6 + block % 27);
      if (block % 7 == 6) engine.dither->ResetProcessing();
      engine.dither->RenderBlock(inputs, outputs, 1 + block * 37 % 512, 2);
      allocations += allocationScope.Count();
      locks += lockScope.Count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(locks, 0u);
  }
}

// The designs of every curve and power go into storage made with the engine: activations at other rates
// and at block sizes that fit what was sized allocate nothing.
TEST(RealtimeSafety, ActivationDesignsIntoStorageMadeBeforehand)
{
  Engine engine(44100.0, 512);
  AllocationScope scope;
  for (const double rate : { 48000.0, 88200.0, 96000.0, 96001.0, 192000.0, 768000.0, 8000.0, 44100.0 })
  {
    engine.dither->Activate(rate, 512);
    engine.dither->Activate(rate, 256);
  }
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_EQ(engine.dither->ActiveShapingFilter().tapCount, 9);
}

} // namespace
} // namespace kit::test
