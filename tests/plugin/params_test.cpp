// The params extension's answers outside processing: the six parameters' info, values, and
// the conversions between values and texts, with the ids and pointers a host may get wrong.
#include "tests/plugin/plugin_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace kit::test
{
namespace
{

// Ombrix.clap loaded with one instance; each test starts only when it is there.
struct Params : ::testing::Test
{
  void SetUp() override { ASSERT_TRUE(p.Ready()); }

  LoadedPlugin p;
};

TEST_F(Params, SixParametersWithTheirRangesDefaultsAndFlags)
{
  const auto& params = p.Params();
  ASSERT_EQ(params.count(p.Plugin()), 6u);
  struct Case
  {
    const char* name;
    double min;
    double max;
    double defaultValue;
    std::uint32_t flags;
  };
  // Every one stepped, automatable and requiring process; the curve's values are its texts.
  const Case cases[] = {
    { "Dither", 0, 1, 0, 0x8021u },         { "Psychoacoustic Power", 0, 12, 9, 0x8021u },
    { "Target Bits", 6, 32, 16, 0x8021u },  { "Show Graph", 0, 1, 1, 0x8021u },
    { "Shaping Curve", 0, 1, 0, 0x18021u }, { "Auto Blank", 0, 1, 0, 0x8021u },
  };
  for (std::uint32_t index = 0; index < 6; ++index)
  {
    const Case& c = cases[index];
    SCOPED_TRACE(c.name);
    clap_param_info info {};
    std::memset(&info, 0xAB, sizeof info); // every field must be written
    ASSERT_TRUE(params.get_info(p.Plugin(), index, &info));
    EXPECT_EQ(info.id, index);
    EXPECT_EQ(info.flags, c.flags);
    EXPECT_EQ(info.cookie, nullptr);
    EXPECT_STREQ(info.name, c.name);
    EXPECT_STREQ(info.module, "");
    EXPECT_EQ(info.min_value, c.min);
    EXPECT_EQ(info.max_value, c.max);
    EXPECT_EQ(info.default_value, c.defaultValue);
    EXPECT_EQ(p.Value(index), c.defaultValue);
  }
}

// Ids beyond the six, including CLAP's invalid id, and null out-pointers are refused by
// every function and leave the caller's memory alone.
TEST_F(Params, InvalidIdsAndNullPointersAreRefusedEverywhere)
{
  const auto& params = p.Params();
  for (const clap_id id : { clap_id(6), clap_id(7), CLAP_INVALID_ID, clap_id(0x80000000u) })
  {
    SCOPED_TRACE(id);
    clap_param_info info {};
    info.id = 77;
    EXPECT_FALSE(params.get_info(p.Plugin(), id, &info));
    EXPECT_EQ(info.id, 77u);
    double value = 3.5;
    EXPECT_FALSE(params.get_value(p.Plugin(), id, &value));
    EXPECT_EQ(value, 3.5);
    std::array<char, 64> text {};
    text[0] = 'x';
    EXPECT_FALSE(params.value_to_text(p.Plugin(), id, 1.0, text.data(), std::uint32_t(text.size())));
    EXPECT_EQ(text[0], 'x');
    EXPECT_FALSE(params.text_to_value(p.Plugin(), id, "1", &value));
    EXPECT_EQ(value, 3.5);
  }
  std::array<char, 64> text {};
  double value = 0.0;
  EXPECT_FALSE(params.get_info(p.Plugin(), 0, nullptr));
  EXPECT_FALSE(params.get_value(p.Plugin(), 0, nullptr));
  EXPECT_FALSE(params.value_to_text(p.Plugin(), 0, 1.0, nullptr, 64));
  EXPECT_FALSE(params.value_to_text(p.Plugin(), 0, 1.0, text.data(), 0));
  EXPECT_FALSE(params.text_to_value(p.Plugin(), 0, nullptr, &value));
  EXPECT_FALSE(params.text_to_value(p.Plugin(), 0, "on", nullptr));
}

TEST_F(Params, ValuesReadAsTheirDisplayTexts)
{
  const auto& params = p.Params();
  struct Case
  {
    clap_id id;
    double value;
    const char* text;
  };
  const Case cases[] = {
    { kDither, 0.0, "off" },     { kDither, 1.0, "on" },      { kDither, 0.7, "on" }, // conformed to the step first
    { kShowGraph, 0.0, "off" },  { kShowGraph, 1.0, "on" },   { kPower, 0.0, "off" },
    { kPower, 5.0, "5" },        { kPower, 12.0, "12" },      { kPower, 40.0, "12" },
    { kTargetBits, 24.0, "24" }, { kTargetBits, 16.5, "17" }, // halves away from zero
    { kTargetBits, 2.0, "6" },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.value));
    std::array<char, 64> text {};
    ASSERT_TRUE(params.value_to_text(p.Plugin(), c.id, c.value, text.data(), std::uint32_t(text.size())));
    EXPECT_STREQ(text.data(), c.text);
  }
}

// Text is never cut: a buffer must hold the whole text and its terminator.
TEST_F(Params, ValueToTextNeedsRoomForTheWholeText)
{
  const auto& params = p.Params();
  struct Case
  {
    clap_id id;
    double value;
    const char* text;
  };
  const Case cases[] = {
    { kPower, 0.0, "off" },
    { kTargetBits, 24.0, "24" },
    { kPower, 5.0, "5" },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    const auto fits = std::uint32_t(std::strlen(c.text) + 1);
    std::array<char, 8> text {};
    text.fill('#');
    EXPECT_FALSE(params.value_to_text(p.Plugin(), c.id, c.value, text.data(), fits - 1));
    EXPECT_EQ(text[0], '#');
    ASSERT_TRUE(params.value_to_text(p.Plugin(), c.id, c.value, text.data(), fits));
    EXPECT_STREQ(text.data(), c.text);
    EXPECT_EQ(text[fits], '#'); // nothing written past the capacity
  }
  std::array<char, 1> one {};
  EXPECT_FALSE(params.value_to_text(p.Plugin(), kPower, 5.0, one.data(), 1));
}

TEST_F(Params, AnyTextYieldsAConformedValue)
{
  const auto& params = p.Params();
  struct Case
  {
    clap_id id;
    const char* text;
    double value;
  };
  const Case cases[] = {
    { kTargetBits, "24", 24.0 },
    { kTargetBits, "99", 32.0 },
    { kTargetBits, "16.6", 17.0 },
    { kTargetBits, "3", 6.0 },
    { kTargetBits, "-20", 6.0 },
    { kTargetBits, "20 bits", 20.0 },
    { kTargetBits, "nonsense", 6.0 },
    { kPower, "off", 0.0 },
    { kPower, "7", 7.0 },
    { kPower, "", 0.0 },
    { kDither, "on", 1.0 },
    { kDither, "off", 0.0 },
    { kDither, "maybe", 0.0 },
    { kShowGraph, "on", 1.0 },
    { kShowGraph, "ON", 1.0 },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string("\"") + c.text + "\" for id " + std::to_string(c.id));
    double value = -99.0;
    ASSERT_TRUE(params.text_to_value(p.Plugin(), c.id, c.text, &value));
    EXPECT_EQ(value, c.value);
  }
  // Parsing converts; it does not set.
  EXPECT_EQ(p.Value(kTargetBits), 16.0);
}

// A host that round-trips a switch through text keeps it: "on" and "off" in any letter case,
// 1 and 0, and other numbers as the switch's rounding and range make them. The texts shown
// stay "on" and "off".
TEST_F(Params, SwitchesReadTheirTextsInAnyCaseAndNumbers)
{
  const auto& params = p.Params();
  struct Case
  {
    const char* text;
    double value;
  };
  const Case cases[] = {
    { "on", 1.0 },  { "ON", 1.0 },  { "On", 1.0 },  { "oN", 1.0 },  { "off", 0.0 }, { "OFF", 0.0 }, { "Off", 0.0 },
    { "oFf", 0.0 }, { "1", 1.0 },   { "0", 0.0 },   { "1.0", 1.0 }, { " 1", 1.0 },  { "0.7", 1.0 }, { "0.5", 1.0 },
    { "0.4", 0.0 }, { "-0", 0.0 },  { "2", 1.0 },   { "-3", 0.0 },  { "1e9", 1.0 }, { "inf", 1.0 }, { "-inf", 0.0 },
    { "", 0.0 },    { "onn", 0.0 }, { "yes", 0.0 }, { "o n", 0.0 },
  };
  for (const clap_id id : { kDither, kShowGraph, kAutoBlank })
  {
    for (const Case& c : cases)
    {
      SCOPED_TRACE(std::string("\"") + c.text + "\" for id " + std::to_string(id));
      double value = -99.0;
      ASSERT_TRUE(params.text_to_value(p.Plugin(), id, c.text, &value));
      EXPECT_EQ(value, c.value);
    }
    std::array<char, 16> text {};
    ASSERT_TRUE(params.value_to_text(p.Plugin(), id, 1.0, text.data(), 16));
    EXPECT_STREQ(text.data(), "on");
    ASSERT_TRUE(params.value_to_text(p.Plugin(), id, 0.0, text.data(), 16));
    EXPECT_STREQ(text.data(), "off");
  }
}

// "Shaping Curve" reads its two texts in any letter case, and 0 and 1 (other numbers as its
// rounding and range make them); it shows its texts.
TEST_F(Params, TheShapingCurveReadsItsTextsInAnyCaseAndNumbers)
{
  const auto& params = p.Params();
  struct Case
  {
    const char* text;
    double value;
  };
  const Case cases[] = {
    { "Classic", 0.0 },   { "classic", 0.0 },    { "CLASSIC", 0.0 }, { "ITU-R 468", 1.0 }, { "itu-r 468", 1.0 },
    { "Itu-R 468", 1.0 }, { "0", 0.0 },          { "1", 1.0 },       { "1.0", 1.0 },       { "0.4", 0.0 },
    { "0.6", 1.0 },       { "7", 1.0 },          { "-1", 0.0 },      { "", 0.0 },          { "468", 1.0 },
    { "ITU-R", 0.0 },     { "itu-r 4680", 0.0 },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    double value = -99.0;
    ASSERT_TRUE(params.text_to_value(p.Plugin(), kShapingCurve, c.text, &value));
    EXPECT_EQ(value, c.value);
  }
  const std::pair<double, const char*> shown[] = { { 0.0, "Classic" }, { 1.0, "ITU-R 468" }, { 0.7, "ITU-R 468" } };
  for (const auto& [value, expected] : shown)
  {
    std::array<char, 16> text {};
    ASSERT_TRUE(params.value_to_text(p.Plugin(), kShapingCurve, value, text.data(), 16));
    EXPECT_STREQ(text.data(), expected);
  }
}

} // namespace
} // namespace kit::test
