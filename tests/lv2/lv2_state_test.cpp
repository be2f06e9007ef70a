/*
 * Checks the plug-in's LV2 state interface against a host-style store. Store's static Put and Get
 * are the C callbacks handed to save and restore, with the Store itself as the handle. Doubles
 * builds the expected chunk bytes, and Values reads back what the binding's parameters hold after
 * a save, a restore or a run. The tests trace how host port writes, runs and restored states
 * decide which value each parameter ends up with.
 */
#include "tests/support/lv2_instance.h"

#include <lv2/state/state.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <map>

namespace kit
{
namespace
{

using test::HostFeatures;
using test::Lv2Instance;

// A host's store for one state: properties by key, with their types and flags.
struct Store
{
  // One saved value: a private copy of the bytes plus the type URID and flags the plug-in passed.
  struct Property
  {
    std::vector<std::uint8_t> bytes;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
  };
  // Keyed by URID; a second Put under the same key replaces the first.
  std::map<std::uint32_t, Property> properties;

  // The handle is the Store given to save. The value's size bytes are copied, so the plug-in's
  // buffer need not outlive the call. Every put succeeds.
  static LV2_State_Status Put(LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size,
                              std::uint32_t type, std::uint32_t flags)
  {
    const auto* bytes = static_cast<const std::uint8_t*>(value);
    static_cast<Store*>(handle)->properties[key] = { std::vector<std::uint8_t>(bytes, bytes + size), type, flags };
    return LV2_STATE_SUCCESS;
  }
  // An unknown key returns nullptr and leaves size, type and flags untouched. Otherwise the
  // returned pointer stays owned by the Store and is valid until that property is replaced.
  static const void* Get(LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type,
                         std::uint32_t* flags)
  {
    auto& properties = static_cast<Store*>(handle)->properties;
    const auto found = properties.find(key);
    if (found == properties.end()) return nullptr;
    *size = found->second.bytes.size();
    *type = found->second.type;
    *flags = found->second.flags;
    // An empty value is still a value, at some address.
    static constexpr std::uint8_t kNothing = 0;
    // An empty vector's data() may be null, which would read as a missing property. Pointing at a
    // static byte with size 0 means the "nothing" case reaches the plug-in as an empty value,
    // which gets ERR_UNKNOWN rather than ERR_NO_PROPERTY.
    return found->second.bytes.empty() ? &kNothing : found->second.bytes.data();
  }
};

const LV2_State_Interface& StateInterface(const Lv2Instance& lv2)
{
  // The result of extension_data is dereferenced unchecked, so every test relies on the plug-in
  // offering the state interface.
  return *static_cast<const LV2_State_Interface*>(lv2.Descriptor().extension_data(LV2_STATE__interface));
}

// Each double's 8 bytes are appended in the machine's own byte order; for example, {1.0, 3.0}
// gives 16 bytes.
std::vector<std::uint8_t> Doubles(const std::vector<double>& values)
{
  std::vector<std::uint8_t> bytes;
  for (const double value : values)
  {
    std::uint8_t raw[8];
    std::memcpy(raw, &value, 8);
    bytes.insert(bytes.end(), raw, raw + 8);
  }
  return bytes;
}

std::vector<double> Values(const Lv2Instance& lv2)
{
  std::vector<double> values;
  // These are the binding's parameter values, not the ports, so they show what the plug-in
  // actually took.
  for (int i = 0; i < kOmbrixParamCount; ++i) values.push_back(lv2.Binding().GetParam(i)->Value());
  return values;
}

// The state is the CLAP plug-in's: the six values as little-endian doubles in index order,
// stored as one portable atom:Chunk.
TEST(Lv2State, SavesTheSixValuesAsTheStateChunk)
{
  Lv2Instance lv2(2, 48000.0);
  lv2.ConnectAll(16);
  // These are written to the ports, and the run copies them into the parameters before the save.
  lv2.controls = { 1.0f, 3.0f, 24.0f, 0.0f, 1.0f, 1.0f };
  lv2.Activate();
  lv2.Run(16);
  Store store;
  // With no features passed, the URID map must come from the instance's own host features.
  ASSERT_EQ(StateInterface(lv2).save(lv2.Handle(), &Store::Put, &store, 0, nullptr), LV2_STATE_SUCCESS);
  ASSERT_EQ(store.properties.size(), 1u);
  const Store::Property& property = store.properties.at(lv2.Map().Map(kLv2StateKeyUri));
  EXPECT_EQ(property.bytes, Doubles({ 1.0, 3.0, 24.0, 0.0, 1.0, 1.0 }));
  EXPECT_EQ(property.type, lv2.Map().Map(LV2_ATOM__Chunk));
  EXPECT_EQ(property.flags, std::uint32_t(LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE));
}

// A state saved between the host's port writes and the next run holds what that run takes: the
// values of the ports the host set since the last run (Ardour's headless save sets ports and
// saves before any audio runs), and the parameter's own value where no port says otherwise.
TEST(Lv2State, ASaveBeforeTheNextRunHoldsThePortsTheHostSet)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case
  {
    const char* name;
    bool runFirst;
    bool restoreFirst;
    std::array<float, kOmbrixParamCount> ports;
    std::vector<double> saved;
  };
  // In the conformed row, each value is turned into the parameter's own kind: 0.7 becomes 1, 8.6
  // becomes 9, 40 is held to 32 and -3 to 0. The on-off ports read 0.6 and 0.5 as 1.
  const Case cases[] = {
    { "ports set before any run",
      false,
      false,
      { 1.0f, 12.0f, 13.0f, 0.0f, 1.0f, 1.0f },
      { 1.0, 12.0, 13.0, 0.0, 1.0, 1.0 } },
    { "ports set after a run",
      true,
      false,
      { 0.0f, 11.0f, 14.0f, 1.0f, 1.0f, 1.0f },
      { 0.0, 11.0, 14.0, 1.0, 1.0, 1.0 } },
    { "values conformed as the run conforms them", false, false, { 0.7f, 8.6f, 40.0f, -3.0f, 0.6f, 0.5f },
      { 1.0, 9.0, 32.0, 0.0, 1.0, 1.0 } },
    { "a NaN port names no value",
      true,
      false,
      { nan, 4.0f, nan, 0.0f, nan, nan },
      { 0.0, 4.0, 16.0, 0.0, 0.0, 0.0 } },
    { "ports unchanged since the run keep a restored state", true, true, { 0.0f, 9.0f, 16.0f, 1.0f, 0.0f, 0.0f },
      { 1.0, 5.0, 20.0, 0.0, 0.0, 0.0 } },
    { "a restored state stands against ports never run that still hold other values", false, true,
      { 0.0f, 9.0f, 16.0f, 1.0f, 0.0f, 0.0f }, { 1.0, 5.0, 20.0, 0.0, 0.0, 0.0 } },
    { "a port set after the restore is taken", false, true, { 0.0f, 9.0f, 12.0f, 1.0f, 1.0f, 1.0f },
      { 1.0, 5.0, 12.0, 0.0, 1.0, 1.0 } },
  };
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.name);
    Lv2Instance lv2(2, 48000.0);
    lv2.ConnectAll(32);
    lv2.Activate();
    if (row.runFirst) lv2.Run(32);
    if (row.restoreFirst)
    {
      Store restored;
      // Only four doubles, as an older state would hold; the last two parameters then come back as
      // 0.
      restored.properties[lv2.Map().Map(kLv2StateKeyUri)] = { Doubles({ 1.0, 5.0, 20.0, 0.0 }),
                                                              lv2.Map().Map(LV2_ATOM__Chunk), LV2_STATE_IS_POD };
      ASSERT_EQ(StateInterface(lv2).restore(lv2.Handle(), &Store::Get, &restored, 0, nullptr), LV2_STATE_SUCCESS);
    }
    // The ports are set after any restore, and the save happens before the next run reads them.
    lv2.controls = row.ports;
    Store store;
    ASSERT_EQ(StateInterface(lv2).save(lv2.Handle(), &Store::Put, &store, 0, nullptr), LV2_STATE_SUCCESS);
    const std::vector<std::uint8_t> bytes = store.properties.at(lv2.Map().Map(kLv2StateKeyUri)).bytes;
    EXPECT_EQ(bytes, Doubles(row.saved));
    // The run then takes the same values: the state and the audio agree.
    lv2.Run(32);
    // The run after the save reaches the values that were saved, so state and audio agree.
    EXPECT_EQ(Values(lv2), row.saved);
  }
}

// A port the host never connected leaves the parameter's value in the state.
TEST(Lv2State, AnUnconnectedPortSavesTheParametersValue)
{
  // Nothing is connected or run, so the saved values are the parameters' starting values.
  Lv2Instance lv2(2, 48000.0);
  Store store;
  ASSERT_EQ(StateInterface(lv2).save(lv2.Handle(), &Store::Put, &store, 0, nullptr), LV2_STATE_SUCCESS);
  EXPECT_EQ(store.properties.at(lv2.Map().Map(kLv2StateKeyUri)).bytes, Doubles({ 0.0, 9.0, 16.0, 1.0, 0.0, 0.0 }));
}

TEST(Lv2State, RestoresWhatAStateHoldsAndFailsSoundlyOnOtherStates)
{
  struct Case
  {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool chunkType;
    LV2_State_Status status;
    std::vector<double> values;
  };
  // Each instance starts with "Shaping Curve" at "ITU-R 468" and "Auto Blank" on, so a state
  // without them shows.
  const std::vector<double> before { 0.0, 9.0, 16.0, 1.0, 1.0, 1.0 };
  // Short or overlong states still set the values they cover but report ERR_UNKNOWN. For example,
  // three doubles set indices 0 to 2 and leave index 3 at its starting 1.0. A wrong type or an
  // empty value changes nothing.
  const Case cases[] = {
    { "a whole state",
      Doubles({ 1.0, 2.0, 8.0, 0.0, 1.0, 1.0 }),
      true,
      LV2_STATE_SUCCESS,
      { 1.0, 2.0, 8.0, 0.0, 1.0, 1.0 } },
    { "values conformed",
      Doubles({ 0.7, 8.6, 40.0, -3.0, 0.6, 7.0 }),
      true,
      LV2_STATE_SUCCESS,
      { 1.0, 9.0, 32.0, 0.0, 1.0, 1.0 } },
    { "four values, saved before the curve, load as Classic without auto blank",
      Doubles({ 1.0, 2.0, 8.0, 0.0 }),
      true,
      LV2_STATE_SUCCESS,
      { 1.0, 2.0, 8.0, 0.0, 0.0, 0.0 } },
    { "five values, saved before auto blank, load without it",
      Doubles({ 1.0, 2.0, 8.0, 0.0, 1.0 }),
      true,
      LV2_STATE_SUCCESS,
      { 1.0, 2.0, 8.0, 0.0, 1.0, 0.0 } },
    { "three values set what they cover",
      Doubles({ 1.0, 2.0, 8.0 }),
      true,
      LV2_STATE_ERR_UNKNOWN,
      { 1.0, 2.0, 8.0, 1.0, 1.0, 1.0 } },
    { "seven values set six",
      Doubles({ 1.0, 2.0, 8.0, 0.0, 0.0, 0.0, 5.0 }),
      true,
      LV2_STATE_ERR_UNKNOWN,
      { 1.0, 2.0, 8.0, 0.0, 0.0, 0.0 } },
    { "another type", Doubles({ 1.0, 2.0, 8.0, 0.0, 0.0, 0.0 }), false, LV2_STATE_ERR_BAD_TYPE, before },
    { "nothing", {}, true, LV2_STATE_ERR_UNKNOWN, before },
  };
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.name);
    Lv2Instance lv2(1, 48000.0);
    // Starting the last two parameters at 1 makes it visible when a short state resets them to 0.
    lv2.Binding().GetParam(kParamShapingCurve)->Set(1.0);
    lv2.Binding().GetParam(kParamAutoBlank)->Set(1.0);
    Store store;
    // The chunkType field chooses between atom:Chunk and atom:Double as the stored type, so the
    // bytes alone never decide the rejection.
    store.properties[lv2.Map().Map(kLv2StateKeyUri)] = {
      row.bytes, lv2.Map().Map(row.chunkType ? LV2_ATOM__Chunk : LV2_ATOM__Double), LV2_STATE_IS_POD
    };
    EXPECT_EQ(StateInterface(lv2).restore(lv2.Handle(), &Store::Get, &store, 0, nullptr), row.status);
    EXPECT_EQ(Values(lv2), row.values);
  }
}

TEST(Lv2State, AStateWithoutOurPropertyOrMapChangesNothing)
{
  // The instance is made with HostFeatures whose first field is false, so a save with no features
  // passed has no map and stores nothing.
  Lv2Instance lv2(2, 48000.0, HostFeatures { false, 512 });
  Store store;
  EXPECT_EQ(StateInterface(lv2).save(lv2.Handle(), &Store::Put, &store, 0, nullptr), LV2_STATE_ERR_NO_FEATURE);
  EXPECT_TRUE(store.properties.empty());
  // The map may come with the call instead.
  test::UridMap map;
  const LV2_Feature mapFeature { LV2_URID__map, map.Feature() };
  const LV2_Feature* features[] = { &mapFeature, nullptr };
  EXPECT_EQ(StateInterface(lv2).save(lv2.Handle(), &Store::Put, &store, 0, features), LV2_STATE_SUCCESS);
  // The key is looked up through the map passed with the call, not the instance's own map.
  EXPECT_EQ(store.properties.at(map.Map(kLv2StateKeyUri)).bytes, Doubles({ 0.0, 9.0, 16.0, 1.0, 0.0, 0.0 }));

  Store empty;
  // A store without our key reports ERR_NO_PROPERTY even when the map is available.
  EXPECT_EQ(StateInterface(lv2).restore(lv2.Handle(), &Store::Get, &empty, 0, features), LV2_STATE_ERR_NO_PROPERTY);
  EXPECT_EQ(StateInterface(lv2).restore(lv2.Handle(), &Store::Get, &store, 0, nullptr), LV2_STATE_ERR_NO_FEATURE);
  // Neither failed restore, nor the saves, moved any parameter from its starting value.
  EXPECT_EQ(Values(lv2), (std::vector<double> { 0.0, 9.0, 16.0, 1.0, 0.0, 0.0 }));
}

// A restored state holds until the host's ports say otherwise: ports that still show the
// values the host restored with it change nothing.
TEST(Lv2State, RestoredValuesStandAgainstPortsThatShowThem)
{
  Lv2Instance lv2(2, 48000.0);
  lv2.ConnectAll(32);
  lv2.Activate();
  lv2.Run(32);
  Store store;
  store.properties[lv2.Map().Map(kLv2StateKeyUri)] = { Doubles({ 1.0, 5.0, 20.0, 0.0, 1.0, 1.0 }),
                                                       lv2.Map().Map(LV2_ATOM__Chunk), LV2_STATE_IS_POD };
  ASSERT_EQ(StateInterface(lv2).restore(lv2.Handle(), &Store::Get, &store, 0, nullptr), LV2_STATE_SUCCESS);
  // The ports now show the restored values, so the run leaves the restored state in place.
  lv2.controls = { 1.0f, 5.0f, 20.0f, 0.0f, 1.0f, 1.0f };
  lv2.Run(32);
  EXPECT_EQ(Values(lv2), (std::vector<double> { 1.0, 5.0, 20.0, 0.0, 1.0, 1.0 }));
  // A port that differs from what was restored is taken on the next run.
  lv2.controls[kParamTargetBits] = 10.0f;
  lv2.Run(32);
  EXPECT_EQ(lv2.Binding().GetParam(kParamTargetBits)->Value(), 10.0);
}

} // namespace
} // namespace kit
