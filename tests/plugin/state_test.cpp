// The plug-in's state through the host's streams: six little-endian doubles, written and read
// whatever the streams' transfer sizes; states of the wrong length, broken streams and
// partial host extensions handled as the host can see.
#include "tests/plugin/plugin_fixture.h"
#include "tools/host/streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace kit::test
{
namespace
{

using host::HostFunction;

// 1 MiB (1,048,576 bytes): the endless-stream case expects the load to have taken at least this
// much and at most 256 bytes more before giving up.
constexpr std::uint64_t kMiB = std::uint64_t { 1 } << 20;

// The bytes of the given values as consecutive little-endian IEEE 754 doubles.
std::vector<std::uint8_t> StateBytes(std::initializer_list<double> values)
{
  // Lowest byte first. For example, 1.0 has the bit pattern 0x3FF0000000000000 and so yields 00 00
  // 00 00 00 00 F0 3F.
  std::vector<std::uint8_t> bytes;
  for (const double value : values)
  {
    std::uint64_t bits = 0;
    // memcpy reads the double's bit pattern without any numeric conversion.
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes.push_back(std::uint8_t(bits >> (8 * i)));
  }
  return bytes;
}

// The six values in id order, which is also the order the state stores them in.
std::vector<double> Values(const LoadedPlugin& p)
{
  return { p.Value(kDither),    p.Value(kPower),        p.Value(kTargetBits),
           p.Value(kShowGraph), p.Value(kShapingCurve), p.Value(kAutoBlank) };
}

// Values of a fresh instance in id order, the same defaults the params tests expect; broken loads
// must leave exactly these.
const std::vector<double> kDefaults = { 0.0, 9.0, 16.0, 1.0, 0.0, 0.0 };

// The state extension's load on the instance; a missing extension is reported as a failure by
// Extension.
[[nodiscard]] bool Load(const LoadedPlugin& p, host::InputStream& stream)
{
  return p.Extension<clap_plugin_state>(CLAP_EXT_STATE).load(p.Plugin(), stream.Record());
}

TEST(State, SaveWritesTheSixValuesThroughStreamsOfAnyTransferSize)
{
  // 0 puts no limit on each write, so the whole state goes in one call; 5 and 1 make the plug-in
  // loop over partial writes.
  for (const std::uint64_t perWrite : { std::uint64_t(0), std::uint64_t(5), std::uint64_t(1) })
  {
    SCOPED_TRACE(perWrite);
    LoadedPlugin p;
    ASSERT_TRUE(p.Ready());
    const std::pair<clap_id, double> settings[] = {
      { kDither, 1.0 },    { kPower, 3.0 },        { kTargetBits, 24.0 },
      { kShowGraph, 0.0 }, { kShapingCurve, 1.0 }, { kAutoBlank, 1.0 }
    };
    p.instance->FlushParams(settings);
    host::WriteBehaviour behaviour;
    behaviour.maxBytesPerWrite = perWrite;
    host::OutputStream stream(behaviour);
    ASSERT_TRUE(p.Extension<clap_plugin_state>(CLAP_EXT_STATE).save(p.Plugin(), stream.Record()));
    EXPECT_EQ(stream.Bytes(), StateBytes({ 1.0, 3.0, 24.0, 0.0, 1.0, 1.0 }));
    // The expected number of write calls is ceil(48 / perWrite). With perWrite 5 that is (48 + 4)
    // / 5 = 10; with 1 it is 48.
    EXPECT_EQ(stream.WriteCalls(), perWrite == 0 ? 1u : (48 + perWrite - 1) / perWrite);
  }
}

TEST(State, SaveFailsOnAWriteErrorOrAnOverlongWriteResult)
{
  LoadedPlugin p;
  ASSERT_TRUE(p.Ready());
  const auto& state = p.Extension<clap_plugin_state>(CLAP_EXT_STATE);
  host::WriteBehaviour failing;
  failing.maxBytesPerWrite = 8;
  // Eight bytes per write and failure after 16 means two values go through before the third write
  // fails.
  failing.failAfterBytes = 16;
  host::OutputStream broken(failing);
  EXPECT_FALSE(state.save(p.Plugin(), broken.Record()));
  host::WriteBehaviour lying;
  // Each write claims more bytes than it was asked to write; save must treat that as an error
  // rather than run past its data.
  lying.overReport = true;
  host::OutputStream liar(lying);
  EXPECT_FALSE(state.save(p.Plugin(), liar.Record()));
  EXPECT_FALSE(state.save(p.Plugin(), nullptr));
}

// A good load sets every value and asks the host to rescan the values, once.
TEST(State, LoadReadsStreamsOfAnyTransferSizeAndAsksForARescan)
{
  for (const std::uint64_t perRead : { std::uint64_t(0), std::uint64_t(10), std::uint64_t(1) })
  {
    SCOPED_TRACE(perRead);
    LoadedPlugin p;
    ASSERT_TRUE(p.Ready());
    host::ReadBehaviour behaviour;
    behaviour.maxBytesPerRead = perRead;
    // With 10 bytes per read the last read returns only the final 8 bytes.
    host::InputStream stream(StateBytes({ 1.0, 3.0, 24.0, 0.0, 1.0, 1.0 }), behaviour);
    ASSERT_TRUE(Load(p, stream));
    EXPECT_EQ(Values(p), (std::vector<double> { 1.0, 3.0, 24.0, 0.0, 1.0, 1.0 }));
    // Exactly the 48 bytes of the stream are consumed.
    EXPECT_EQ(stream.BytesDelivered(), 48u);
    // One rescan of values only; a good load does not ask the host to clear anything.
    EXPECT_EQ(p.host.Journal().ParamRescans(), (std::vector<clap_param_rescan_flags> { CLAP_PARAM_RESCAN_VALUES }));
    EXPECT_EQ(p.host.Journal().Count(HostFunction::ParamsClear), 0u);
  }
}

TEST(State, SavedStateLoadsIntoAnotherInstance)
{
  std::vector<std::uint8_t> saved;
  {
    LoadedPlugin source;
    ASSERT_TRUE(source.Ready());
    // Show Graph is left at its default 1.0, so the target must end with 1.0 for it too.
    const std::pair<clap_id, double> settings[] = {
      { kDither, 1.0 }, { kPower, 0.0 }, { kTargetBits, 20.0 }, { kShapingCurve, 1.0 }, { kAutoBlank, 1.0 }
    };
    source.instance->FlushParams(settings);
    host::OutputStream stream;
    ASSERT_TRUE(source.Extension<clap_plugin_state>(CLAP_EXT_STATE).save(source.Plugin(), stream.Record()));
    saved = stream.Bytes();
  }
  LoadedPlugin target;
  ASSERT_TRUE(target.Ready());
  host::InputStream stream(saved);
  ASSERT_TRUE(Load(target, stream));
  EXPECT_EQ(Values(target), (std::vector<double> { 1.0, 0.0, 20.0, 1.0, 1.0, 1.0 }));
}

// A state of the wrong length sets the values it covers, fails, and asks for no rescan.
TEST(State, ShortAndLongStatesSetWhatTheyCoverAndFail)
{
  struct Case
  {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<double> values;
  };
  // Only whole doubles are applied; the rest stay at their defaults. 24 bytes sets three values,
  // leaving Show Graph at 1.0. 36 bytes holds four values and half of the fifth, so the curve
  // stays 0. 44 bytes holds five and half of the sixth. 56 bytes sets all six and still fails
  // because of the seventh.
  const Case cases[] = {
    { "24 bytes", StateBytes({ 1.0, 4.0, 10.0 }), { 1.0, 4.0, 10.0, 1.0, 0.0, 0.0 } },
    { "36 bytes",
      []
      {
        auto b = StateBytes({ 1.0, 4.0, 10.0, 0.0, 1.0 });
        b.resize(36);
        return b;
      }(),
      { 1.0, 4.0, 10.0, 0.0, 0.0, 0.0 } },
    { "44 bytes",
      []
      {
        auto b = StateBytes({ 1.0, 4.0, 10.0, 0.0, 1.0, 1.0 });
        b.resize(44);
        return b;
      }(),
      { 1.0, 4.0, 10.0, 0.0, 1.0, 0.0 } },
    { "56 bytes", StateBytes({ 1.0, 4.0, 10.0, 0.0, 1.0, 1.0, 5.0 }), { 1.0, 4.0, 10.0, 0.0, 1.0, 1.0 } },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    LoadedPlugin p;
    ASSERT_TRUE(p.Ready());
    host::InputStream stream(c.bytes);
    EXPECT_FALSE(Load(p, stream));
    EXPECT_EQ(Values(p), c.values);
    // Although some values changed, a failed load asks the host for no rescan.
    EXPECT_EQ(p.host.Journal().Count(HostFunction::ParamsRescan), 0u);
  }
}

// A stream that cannot be read to its end changes nothing.
TEST(State, BrokenStreamsFailAndChangeNothing)
{
  // 32 bytes, four values: on its own this would be a good four-value state.
  const std::vector<std::uint8_t> good = StateBytes({ 1.0, 2.0, 8.0, 0.0 });
  struct Case
  {
    const char* name;
    std::vector<std::uint8_t> bytes;
    host::ReadBehaviour behaviour;
  };
  // The read fails after 16 bytes. Unlike a short state, the two values already read must not be
  // applied.
  host::ReadBehaviour failing;
  failing.maxBytesPerRead = 8;
  failing.failAfterBytes = 16;
  host::ReadBehaviour lying;
  lying.overReport = true;
  host::ReadBehaviour endless;
  // The stream never reaches its end, so the load has to stop on its own size limit.
  endless.endless = true;
  const Case cases[] = {
    { "empty", {}, {} },
    { "read error after two values", good, failing },
    { "read claims more than asked", good, lying },
    { "endless", good, endless },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    LoadedPlugin p;
    ASSERT_TRUE(p.Ready());
    host::InputStream stream(c.bytes, c.behaviour);
    EXPECT_FALSE(Load(p, stream));
    EXPECT_EQ(Values(p), kDefaults);
    EXPECT_EQ(p.host.Journal().Count(HostFunction::ParamsRescan), 0u);
    // Only the endless case checks how much was read; the other cases end early or fail.
    if (c.behaviour.endless)
    {
      // Gives up once the data passes 1 MiB, not later.
      EXPECT_GE(stream.BytesDelivered(), kMiB);
      EXPECT_LE(stream.BytesDelivered(), kMiB + 256);
    }
  }
  LoadedPlugin p;
  ASSERT_TRUE(p.Ready());
  // A null stream is refused and nothing changes.
  EXPECT_FALSE(p.Extension<clap_plugin_state>(CLAP_EXT_STATE).load(p.Plugin(), nullptr));
}

// Every state saved before "Shaping Curve" existed holds four values; it loads whole, with the
// curve back at "Classic" and "Auto Blank" off whatever they were, as a good load.
TEST(State, AFourValueStateLoadsWithTheClassicCurve)
{
  LoadedPlugin p;
  ASSERT_TRUE(p.Ready());
  const std::pair<clap_id, double> settings[] = { { kShapingCurve, 1.0 }, { kAutoBlank, 1.0 } };
  // Both later parameters are set away from their defaults first, so the test can show that a
  // four-value load resets them.
  p.instance->FlushParams(settings);
  ASSERT_EQ(p.Value(kShapingCurve), 1.0);
  host::InputStream stream(StateBytes({ 1.0, 3.0, 24.0, 0.0 }));
  ASSERT_TRUE(Load(p, stream));
  // Curve back at Classic (0) and Auto Blank off (0); the first four come from the stream.
  EXPECT_EQ(Values(p), (std::vector<double> { 1.0, 3.0, 24.0, 0.0, 0.0, 0.0 }));
  EXPECT_EQ(p.host.Journal().ParamRescans(), (std::vector<clap_param_rescan_flags> { CLAP_PARAM_RESCAN_VALUES }));
}

// A state saved with the curve but before "Auto Blank" holds five values; it loads whole, with
// auto blank off whatever it was.
TEST(State, AFiveValueStateLoadsWithAutoBlankOff)
{
  LoadedPlugin p;
  ASSERT_TRUE(p.Ready());
  const std::pair<clap_id, double> settings[] = { { kAutoBlank, 1.0 } };
  p.instance->FlushParams(settings);
  ASSERT_EQ(p.Value(kAutoBlank), 1.0);
  // The curve comes from the fifth value; only Auto Blank is reset.
  host::InputStream stream(StateBytes({ 1.0, 3.0, 24.0, 0.0, 1.0 }));
  ASSERT_TRUE(Load(p, stream));
  EXPECT_EQ(Values(p), (std::vector<double> { 1.0, 3.0, 24.0, 0.0, 1.0, 0.0 }));
  EXPECT_EQ(p.host.Journal().ParamRescans(), (std::vector<clap_param_rescan_flags> { CLAP_PARAM_RESCAN_VALUES }));
}

TEST(State, NonFiniteValuesInAStateAreConformed)
{
  LoadedPlugin p;
  ASSERT_TRUE(p.Ready());
  const double inf = std::numeric_limits<double>::infinity();
  // Only four values are given, so curve and Auto Blank keep their defaults. NaN, ±infinity and a
  // huge value each go to a different switch or range.
  host::InputStream stream(StateBytes({ std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1e308 }));
  ASSERT_TRUE(Load(p, stream));
  const double dither = p.Value(kDither);
  // NaN has no nearest step, so either switch position is accepted.
  EXPECT_TRUE(dither == 0.0 || dither == 1.0) << dither;
  // +inf is clamped to Power's maximum of 12. On the next line, -inf is clamped to Target Bits'
  // minimum of 6, and 1e308 turns Show Graph on.
  EXPECT_EQ(p.Value(kPower), 12.0);
  EXPECT_EQ(p.Value(kTargetBits), 6.0);
  EXPECT_EQ(p.Value(kShowGraph), 1.0);
}

// A host params extension without clear is reported, once, and gets no rescan; a host
// without the extension at all is not reported.
TEST(State, APartialHostParamsExtensionIsReportedAfterAGoodLoad)
{
  struct Case
  {
    const char* name;
    bool offered;
    bool logged;
  };
  // In the first case the host offers params but its clear is null, so the load logs once and
  // withholds the rescan. In the second the host offers no params extension at all, so the null
  // clear never matters and nothing is logged.
  const Case cases[] = {
    { "null clear", true, true },
    { "no params extension", false, false },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    host::HostConfig config;
    config.offered.params = c.offered;
    config.nullFunctions = { HostFunction::ParamsClear };
    LoadedPlugin p(config);
    ASSERT_TRUE(p.Ready());
    host::InputStream stream(StateBytes({ 1.0, 3.0, 24.0, 0.0, 1.0, 1.0 }));
    // The load still succeeds and sets every value; only the notification to the host is affected.
    EXPECT_TRUE(Load(p, stream));
    EXPECT_EQ(Values(p), (std::vector<double> { 1.0, 3.0, 24.0, 0.0, 1.0, 1.0 }));
    EXPECT_EQ(p.host.Journal().Count(HostFunction::ParamsRescan), 0u);
    const auto logs = p.host.Journal().Logs();
    if (c.logged)
    {
      ASSERT_EQ(logs.size(), 1u);
      EXPECT_EQ(logs[0].severity, CLAP_LOG_HOST_MISBEHAVING);
      EXPECT_EQ(logs[0].text, "clap_host_params is partially implemented");
    }
    else
      EXPECT_TRUE(logs.empty());
  }
}

TEST(State, WithoutAHostLogThePartialParamsReportGoesToTheErrorStream)
{
  host::HostConfig config;
  // With no host log, the report for the null clear has nowhere to go but standard error.
  config.offered.log = false;
  config.nullFunctions = { HostFunction::ParamsClear };
  LoadedPlugin p(config);
  ASSERT_TRUE(p.Ready());
  host::InputStream stream(StateBytes({ 1.0, 3.0, 24.0, 0.0 }));
  // The capture spans only the load, so the text compared is exactly what the load wrote,
  // including its trailing newline.
  StderrCapture capture;
  const bool loaded = Load(p, stream);
  const std::string text = capture.Text();
  EXPECT_TRUE(loaded);
  EXPECT_EQ(text, "clap_host_params is partially implemented\n");
}

} // namespace
} // namespace kit::test
