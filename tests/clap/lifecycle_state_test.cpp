// The instance's lifecycle state: each state follows only the states that CLAP's order of calls
// leads from, together with the steps the instance bears from hosts that break that order, and
// a step is taken only from the states it names, answering the state it left.
#include "clap/clap_plugin_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

namespace kit
{
namespace
{

using enum Lifecycle;

constexpr Lifecycle kStates[] = { kCreated, kInitialised, kActivating, kActive, kProcessing, kDestroying };

const char* Name(Lifecycle state)
{
  switch (state)
  {
  case kCreated:
    return "created";
  case kInitialised:
    return "initialised";
  case kActivating:
    return "activating";
  case kActive:
    return "active";
  case kProcessing:
    return "processing";
  case kDestroying:
    return "destroying";
  }
  return "?";
}

// A CLAP base without a host, whose lifecycle the test moves itself.
struct Instance : ClapPluginBase
{
  Instance()
      : ClapPluginBase(nullptr, nullptr)
  {
  }
  using ClapPluginBase::SetLifecycle;
};

TEST(LifecycleState, EachStateFollowsOnlyTheStatesTheHostsCallsLeadFrom)
{
  struct Case
  {
    Lifecycle to;
    std::vector<Lifecycle> from;
  };
  const Case cases[] = {
    // Only the factory makes an instance.
    { kCreated, {} },
    // init; a first activation that failed; deactivate, also while still processing.
    { kInitialised, { kCreated, kActivating, kActive, kProcessing } },
    // activate, also again without a deactivate between; never before init or while processing.
    { kActivating, { kInitialised, kActive } },
    // The activation succeeded (or a repeated one failed, the one before standing); stop processing.
    { kActive, { kActivating, kProcessing } },
    // start processing, only while active.
    { kProcessing, { kActive } },
    // destroy, at any stage, once.
    { kDestroying, { kCreated, kInitialised, kActivating, kActive, kProcessing } },
  };
  for (const Case& c : cases)
    for (const Lifecycle from : kStates)
    {
      const bool expected = std::find(c.from.begin(), c.from.end(), from) != c.from.end();
      EXPECT_EQ(ClapPluginBase::MayFollow(from, c.to), expected) << Name(from) << " to " << Name(c.to);
    }
}

TEST(LifecycleState, AStepIsTakenOnlyFromTheStatesItNamesAndAnswersTheOneItLeft)
{
  struct Step
  {
    const char* what;
    std::initializer_list<Lifecycle> from;
    Lifecycle to;
    std::optional<Lifecycle> left; // nothing: refused
    Lifecycle after;
  };
  const Step steps[] = {
    { "activate before init", { kInitialised, kActive }, kActivating, std::nullopt, kCreated },
    { "init", { kCreated }, kInitialised, kCreated, kInitialised },
    { "init again", { kCreated }, kInitialised, std::nullopt, kInitialised },
    { "a step CLAP's order has not, though named", { kInitialised }, kProcessing, std::nullopt, kInitialised },
    { "activate", { kInitialised, kActive }, kActivating, kInitialised, kActivating },
    { "start processing while activating", { kActive }, kProcessing, std::nullopt, kActivating },
    { "activated", { kActivating }, kActive, kActivating, kActive },
    { "start processing", { kActive }, kProcessing, kActive, kProcessing },
    { "activate while processing", { kInitialised, kActive }, kActivating, std::nullopt, kProcessing },
    { "deactivate while processing", { kActive, kProcessing }, kInitialised, kProcessing, kInitialised },
    { "stop processing while inactive", { kProcessing }, kActive, std::nullopt, kInitialised },
    { "destroy",
      { kCreated, kInitialised, kActivating, kActive, kProcessing },
      kDestroying,
      kInitialised,
      kDestroying },
    { "destroy again", { kDestroying }, kDestroying, std::nullopt, kDestroying },
  };
  Instance instance;
  EXPECT_EQ(instance.CurrentLifecycle(), kCreated);
  for (const Step& step : steps)
  {
    SCOPED_TRACE(step.what);
    const std::optional<Lifecycle> left = instance.SetLifecycle(step.from, step.to);
    EXPECT_EQ(left.has_value(), step.left.has_value());
    if (left && step.left)
    {
      EXPECT_EQ(Name(*left), Name(*step.left));
    }
    EXPECT_EQ(Name(instance.CurrentLifecycle()), Name(step.after));
    EXPECT_EQ(instance.IsActive(), step.after == kActive || step.after == kProcessing);
    EXPECT_EQ(instance.IsDestroying(), step.after == kDestroying);
  }
}

} // namespace
} // namespace kit
