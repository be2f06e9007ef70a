#include "tests/lv2-hosts/installed_bundle.h"

#include <lv2/state/state.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace kit
{
namespace
{

using test::InstalledBundle;
using test::LilvOmbrix;

const void* PortValue(const char* symbol, void* userData, std::uint32_t* size, std::uint32_t* type)
{
  auto& lv2 = *static_cast<LilvOmbrix*>(userData);
  const LilvPlugin* plugin = lv2.Plugin();
  for (std::uint32_t i = 0; i < test::kControlPorts; ++i)
    if (std::strcmp(lilv_node_as_string(lilv_port_get_symbol(plugin, lilv_plugin_get_port_by_index(plugin, i))),
                    symbol) == 0)
    {
      *size = sizeof(float);
      *type = lv2.Map().Map(LV2_ATOM__Float);
      return &lv2.controls[i];
    }
  *size = 0;
  *type = 0;
  return nullptr;
}

// The port values a restored state brings, by symbol.
struct PortValues
{
  LilvOmbrix* lv2 = nullptr;
  std::map<std::string, float> values;
};

void SetPortValue(const char* symbol, void* userData, const void* value, std::uint32_t size, std::uint32_t type)
{
  auto& ports = *static_cast<PortValues*>(userData);
  if (size != sizeof(float) || type != ports.lv2->Map().Map(LV2_ATOM__Float)) return;
  float number = 0.0f;
  std::memcpy(&number, value, sizeof number);
  ports.values[symbol] = number;
}

// A session's round trip as a host makes it: the state of one instance taken through lilv,
// written to Turtle, read back and restored into a new instance, which takes the same four
// values for its ports and its own state.
TEST(LilvState, ASessionReopensWithTheSameParameters)
{
  const InstalledBundle bundle;
  LilvOmbrix first(bundle, kLv2StereoUri, 48000.0, 256);
  ASSERT_TRUE(first.Valid());
  first.controls = { 1.0f, 4.0f, 20.0f, 0.0f };
  first.Activate();
  first.Run(256);

  LilvState* state = lilv_state_new_from_instance(first.Plugin(), first.Instance(), first.Map().Feature(), nullptr,
                                                  nullptr, nullptr, nullptr, &PortValue, &first, 0, nullptr);
  ASSERT_NE(state, nullptr);
  // Beside the four port values, the plug-in's own property.
  EXPECT_EQ(lilv_state_get_num_properties(state), 1u);
  char* text = lilv_state_to_string(bundle.World(), first.Map().Feature(), first.Map().UnmapFeature(), state,
                                    "urn:com.felgard.ombrix:test-session", nullptr);
  ASSERT_NE(text, nullptr);
  const std::string turtle = text;
  lilv_free(text);
  EXPECT_NE(turtle.find(kLv2StateKeyUri), std::string::npos) << turtle;

  LilvOmbrix second(bundle, kLv2StereoUri, 48000.0, 256);
  ASSERT_TRUE(second.Valid());
  LilvState* reopened = lilv_state_new_from_string(bundle.World(), second.Map().Feature(), turtle.c_str());
  ASSERT_NE(reopened, nullptr);
  PortValues ports { &second, {} };
  lilv_state_restore(reopened, second.Instance(), &SetPortValue, &ports, 0, nullptr);
  lilv_state_free(reopened);
  EXPECT_EQ(
      ports.values,
      (std::map<std::string, float> {
          { "dither", 1.0f }, { "psychoacoustic_power", 4.0f }, { "target_bits", 20.0f }, { "show_graph", 0.0f } }));
  // The host puts the values into its ports; the plug-in's own state was restored as well, so
  // the reopened instance's state is the first one's, its property included.
  second.controls = { ports.values["dither"], ports.values["psychoacoustic_power"], ports.values["target_bits"],
                      ports.values["show_graph"] };
  LilvState* again = lilv_state_new_from_instance(second.Plugin(), second.Instance(), second.Map().Feature(), nullptr,
                                                  nullptr, nullptr, nullptr, &PortValue, &second, 0, nullptr);
  ASSERT_NE(again, nullptr);
  char* againText = lilv_state_to_string(bundle.World(), second.Map().Feature(), second.Map().UnmapFeature(), again,
                                         "urn:com.felgard.ombrix:test-session", nullptr);
  ASSERT_NE(againText, nullptr);
  EXPECT_EQ(std::string(againText), turtle);
  lilv_free(againText);
  lilv_state_free(again);
  lilv_state_free(state);
}

// A state restored into a fresh instance that was never run: its values are the plug-in's at
// once, before any port says them.
TEST(LilvState, RestoringSetsTheParametersWithoutARun)
{
  const InstalledBundle bundle;
  LilvOmbrix first(bundle, kLv2MonoUri, 44100.0, 64);
  ASSERT_TRUE(first.Valid());
  first.controls = { 1.0f, 0.0f, 8.0f, 1.0f };
  first.Activate();
  first.Run(64);
  LilvState* state = lilv_state_new_from_instance(first.Plugin(), first.Instance(), first.Map().Feature(), nullptr,
                                                  nullptr, nullptr, nullptr, &PortValue, &first, 0, nullptr);
  ASSERT_NE(state, nullptr);

  char* saved = lilv_state_to_string(bundle.World(), first.Map().Feature(), first.Map().UnmapFeature(), state,
                                     "urn:com.felgard.ombrix:s", nullptr);
  ASSERT_NE(saved, nullptr);

  LilvOmbrix second(bundle, kLv2MonoUri, 44100.0, 64);
  ASSERT_TRUE(second.Valid());
  LilvState* reopened = lilv_state_new_from_string(bundle.World(), second.Map().Feature(), saved);
  lilv_free(saved);
  ASSERT_NE(reopened, nullptr);
  // No port values given back: only the plug-in's own property restores.
  lilv_state_restore(reopened, second.Instance(), nullptr, nullptr, 0, nullptr);
  lilv_state_free(reopened);
  LilvState* restored =
      lilv_state_new_from_instance(second.Plugin(), second.Instance(), second.Map().Feature(), nullptr, nullptr,
                                   nullptr, nullptr, &PortValue, &second, 0, nullptr);
  ASSERT_NE(restored, nullptr);
  char* expected = lilv_state_to_string(bundle.World(), first.Map().Feature(), first.Map().UnmapFeature(), state,
                                        "urn:com.felgard.ombrix:s", nullptr);
  char* actual = lilv_state_to_string(bundle.World(), second.Map().Feature(), second.Map().UnmapFeature(), restored,
                                      "urn:com.felgard.ombrix:s", nullptr);
  // The ports of the second instance still hold the defaults; the property carries the state.
  const std::string expectedText = expected;
  const std::string actualText = actual;
  lilv_free(expected);
  lilv_free(actual);
  const auto property = [](const std::string& turtle)
  {
    const std::size_t start = turtle.find(kLv2StateKeyUri);
    return start == std::string::npos ? std::string() : turtle.substr(start, turtle.find('\n', start) - start);
  };
  EXPECT_FALSE(property(expectedText).empty()) << expectedText;
  EXPECT_EQ(property(actualText), property(expectedText));
  lilv_state_free(restored);
  lilv_state_free(state);
}

} // namespace
} // namespace kit
