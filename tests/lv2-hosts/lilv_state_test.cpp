#include "tests/lv2-hosts/installed_bundle.h"

#include <lv2/state/state.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace kit
{
namespace
{

using test::InstalledBundle;
using test::LilvOmbrix;

const void* PortValue(const char* symbol, void* userData, std::uint32_t* size, std::uint32_t* type)
{
  auto& lv2 = *static_cast<LilvOmbrix*>(userData);
  for (std::uint32_t i = 0; i < test::kControlPorts; ++i)
    if (std::strcmp(test::kControlSymbols[i], symbol) == 0)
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
// written to Turtle, read back and restored into a new instance, which takes the same six
// values for its ports and its own state.
TEST(LilvState, ASessionReopensWithTheSameParameters)
{
  const InstalledBundle bundle;
  LilvOmbrix first(bundle, kLv2StereoUri, 48000.0, 256);
  ASSERT_TRUE(first.Valid());
  first.controls = { 1.0f, 4.0f, 20.0f, 0.0f, 1.0f, 1.0f };
  first.Activate();
  first.Run(256);

  LilvState* state = lilv_state_new_from_instance(first.Plugin(), first.Instance(), first.Map().Feature(), nullptr,
                                                  nullptr, nullptr, nullptr, &PortValue, &first, 0, nullptr);
  ASSERT_NE(state, nullptr);
  // Beside the six port values, the plug-in's own property.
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
  EXPECT_EQ(ports.values, (std::map<std::string, float> { { "dither", 1.0f },
                                                          { "psychoacoustic_power", 4.0f },
                                                          { "target_bits", 20.0f },
                                                          { "show_graph", 0.0f },
                                                          { "shaping_curve", 1.0f },
                                                          { "auto_blank", 1.0f } }));
  // The host puts the values into its ports; the plug-in's own state was restored as well, so
  // the reopened instance's state is the first one's, its property included.
  for (std::uint32_t i = 0; i < test::kControlPorts; ++i) second.controls[i] = ports.values[test::kControlSymbols[i]];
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
  first.controls = { 1.0f, 0.0f, 8.0f, 1.0f, 1.0f };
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

// A session saved by the release before "Shaping Curve": four port values and the 32-byte
// state of four values, as lilv writes them.
constexpr char kSessionBeforeTheCurve[] = R"(@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .

<urn:com.felgard.ombrix:old-session>
	a pset:Preset ;
	lv2:appliesTo <urn:com.felgard.ombrix:stereo> ;
	lv2:port [
		lv2:symbol "dither" ;
		pset:value 1.0
	] , [
		lv2:symbol "psychoacoustic_power" ;
		pset:value 4.0
	] , [
		lv2:symbol "show_graph" ;
		pset:value 0.0
	] , [
		lv2:symbol "target_bits" ;
		pset:value 20.0
	] ;
	state:state [
		<urn:com.felgard.ombrix:state> "AAAAAAAA8D8AAAAAAAAQQAAAAAAAADRAAAAAAAAAAAA="^^xsd:base64Binary
	] .
)";

// The plug-in's own state as its state interface saves it now.
std::vector<double> SavedValues(LilvOmbrix& lv2)
{
  struct Saved
  {
    std::vector<double> values;
  } saved;
  const auto* state =
      static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(lv2.Instance(), LV2_STATE__interface));
  const LV2_Feature mapFeature { LV2_URID__map, lv2.Map().Feature() };
  const LV2_Feature* features[] = { &mapFeature, nullptr };
  const auto store = [](LV2_State_Handle handle, std::uint32_t, const void* value, std::size_t size, std::uint32_t,
                        std::uint32_t) -> LV2_State_Status
  {
    auto& values = static_cast<Saved*>(handle)->values;
    values.resize(size / sizeof(double));
    std::memcpy(values.data(), value, values.size() * sizeof(double));
    return LV2_STATE_SUCCESS;
  };
  EXPECT_EQ(state->save(lilv_instance_get_handle(lv2.Instance()), store, &saved, 0, features), LV2_STATE_SUCCESS);
  return saved.values;
}

// An old session reopens as it was, with the curve at "Classic" and "Auto Blank" off whatever
// the instance had: the host's ports get the four values the session holds, the plug-in its own
// state.
TEST(LilvState, ASessionSavedBeforeTheCurveReopensWithTheClassicCurve)
{
  const InstalledBundle bundle;
  LilvOmbrix lv2(bundle, kLv2StereoUri, 48000.0, 64);
  ASSERT_TRUE(lv2.Valid());
  lv2.controls[test::kCurvePort] = 1.0f;
  lv2.controls[test::kAutoBlankPort] = 1.0f;
  lv2.Activate();
  lv2.Run(64);
  ASSERT_EQ(SavedValues(lv2), (std::vector<double> { 0.0, 9.0, 16.0, 1.0, 1.0, 1.0 }));

  LilvState* old = lilv_state_new_from_string(bundle.World(), lv2.Map().Feature(), kSessionBeforeTheCurve);
  ASSERT_NE(old, nullptr);
  PortValues ports { &lv2, {} };
  lilv_state_restore(old, lv2.Instance(), &SetPortValue, &ports, 0, nullptr);
  lilv_state_free(old);
  EXPECT_EQ(
      ports.values,
      (std::map<std::string, float> {
          { "dither", 1.0f }, { "psychoacoustic_power", 4.0f }, { "target_bits", 20.0f }, { "show_graph", 0.0f } }));
  EXPECT_EQ(SavedValues(lv2), (std::vector<double> { 1.0, 4.0, 20.0, 0.0, 0.0, 0.0 }));
}

} // namespace
} // namespace kit
