// States saved before parameters were appended: a plug-in of four parameters whose first two
// are the original ones reads every state it ever saved, the older ones setting the appended
// parameters to their defaults, whatever they were; a state that ends inside a value, or
// before the original parameters are all read, fails as before.
#include "delegate/plugin_base.h"

#include <gtest/gtest.h>

#include <vector>

namespace kit
{
namespace
{

class FourParams : public IPluginBase
{
public:
  explicit FourParams(int originalCount)
      : IPluginBase(4, 1, originalCount)
  {
    GetParam(0)->SetupInt("First", 1, 0, 10);
    GetParam(1)->SetupInt("Second", 2, 0, 10);
    GetParam(2)->SetupEnum("Third", 1, 3, "", 0, "", { "a", "b", "c" });
    GetParam(3)->SetupBool("Fourth", true);
  }
  void OnParamChange(int index, ChangeSource source, int sampleOffset) override
  {
    if (source == ChangeSource::kPreset && sampleOffset == -1) announced.push_back(index);
  }
  void Set(std::vector<double> values)
  {
    for (std::size_t i = 0; i < values.size(); ++i) GetParam(int(i))->Set(values[i]);
  }
  [[nodiscard]] std::vector<double> Values() const
  {
    std::vector<double> values;
    for (int i = 0; i < NParams(); ++i) values.push_back(GetParam(i)->Value());
    return values;
  }

  std::vector<int> announced;
};

StateChunk ChunkOf(const std::vector<double>& values, int extraBytes = 0)
{
  StateChunk chunk;
  EXPECT_TRUE(chunk.Append(values.data(), int(values.size() * sizeof(double))));
  const std::vector<std::uint8_t> extra(std::size_t(extraBytes), 0x40);
  EXPECT_TRUE(chunk.Append(extra.data(), extraBytes));
  return chunk;
}

TEST(AppendedParamsState, OlderStatesLoadWithTheAppendedParametersAtTheirDefaults)
{
  struct Case
  {
    const char* name;
    std::vector<double> values;
    int extraBytes;
    int expectedEnd;
    std::vector<double> expected;
  };
  // Each load starts from 7, 8, 2, 0: none of them a default.
  const Case cases[] = {
    { "every value", { 3, 4, 0, 1 }, 0, 32, { 3, 4, 0, 1 } },
    { "saved before the fourth", { 3, 4, 0 }, 0, 24, { 3, 4, 0, 1 } },
    { "saved before the third", { 3, 4 }, 0, 16, { 3, 4, 1, 1 } },
    { "ending inside the third", { 3, 4 }, 4, -1, { 3, 4, 2, 0 } },
    { "ending before the second", { 3 }, 0, -1, { 3, 8, 2, 0 } },
    { "empty", {}, 0, -1, { 7, 8, 2, 0 } },
    { "longer than any state", { 3, 4, 0, 1, 5 }, 0, 32, { 3, 4, 0, 1 } },
    { "conformed", { 3.4, 40, 2.6 }, 0, 24, { 3, 10, 2, 1 } },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    FourParams plugin(2);
    plugin.Set({ 7, 8, 2, 0 });
    EXPECT_EQ(plugin.UnserializeParams(ChunkOf(c.values, c.extraBytes), 0), c.expectedEnd);
    EXPECT_EQ(plugin.Values(), c.expected);
    // Every parameter is announced, whatever the state held.
    EXPECT_EQ(plugin.announced, (std::vector<int> { 0, 1, 2, 3 }));
  }
}

// Without original parameters named, or with more named than there are, every state must
// hold them all.
TEST(AppendedParamsState, EveryParameterIsOriginalUnlessToldOtherwise)
{
  for (const int originalCount : { 0, 4, 9, -1 })
  {
    SCOPED_TRACE(originalCount);
    FourParams plugin(originalCount);
    EXPECT_EQ(plugin.OriginalParamCount(), 4);
    plugin.Set({ 7, 8, 2, 0 });
    EXPECT_EQ(plugin.UnserializeParams(ChunkOf({ 3, 4, 0 }), 0), -1);
    EXPECT_EQ(plugin.Values(), (std::vector<double> { 3, 4, 0, 0 }));
  }
}

} // namespace
} // namespace kit
