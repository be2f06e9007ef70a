// The 20 ms main-thread tick: a host timer when the host offers timer support, otherwise a
// ticker thread asking for main-thread callbacks; started at init, gone when destroy returns,
// and never a host call before init or after destroy began but the timer's unregistration.
// What the tick does, and which timer id and callback run it, is tested in-process, where the
// editor it feeds can be seen (tests/clap/host_tick_test.cpp).
#include "tests/plugin/plugin_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit::test
{
namespace
{

using host::HostFunction;
using host::InstancePhase;
using host::ThreadRole;

host::HostConfig WithoutTimers()
{
  host::HostConfig config;
  config.offered.timerSupport = false;
  return config;
}

std::vector<std::string> Names(const std::vector<host::HostCall>& calls)
{
  std::vector<std::string> names;
  for (const host::HostCall& call : calls)
    names.push_back(std::string(host::HostFunctionName(call.function)) + " in " + host::InstancePhaseName(call.phase));
  return names;
}

TEST(Timers, AHostTimerOf20MsIsRegisteredAtInitAndUnregisteredFirstInDestroy)
{
  host::Host host;
  auto library = LoadOmbrix();
  ASSERT_NE(library, nullptr);
  RawInstance raw(host, *library);
  ASSERT_NE(raw.Plugin(), nullptr);
  EXPECT_TRUE(host.Journal().Calls().empty()); // nothing between create_plugin and init
  ASSERT_TRUE(raw.Init());

  const auto registrations = host.Journal().TimerRegistrations();
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_EQ(registrations[0].periodMs, 20u);
  for (const host::HostCall& call : host.Journal().Calls())
    if (call.function == HostFunction::RegisterTimer)
    {
      EXPECT_EQ(call.phase, InstancePhase::Initialising);
      EXPECT_EQ(call.role, ThreadRole::Main);
    }
  EXPECT_NE(raw.Plugin()->get_extension(raw.Plugin(), CLAP_EXT_TIMER_SUPPORT), nullptr);

  ASSERT_TRUE(raw.Activate());
  raw.Destroy();
  std::vector<host::HostCall> inDestroy;
  for (const host::HostCall& call : host.Journal().Calls())
    if (call.phase == InstancePhase::Destroying) inDestroy.push_back(call);
  ASSERT_FALSE(inDestroy.empty());
  EXPECT_EQ(inDestroy.front().function, HostFunction::UnregisterTimer) << testing::PrintToString(Names(inDestroy));
  EXPECT_EQ(host.Journal().TimerUnregistrations(), (std::vector<clap_id> { registrations[0].id }));
  EXPECT_TRUE(host.ActiveTimers().empty());
}

// A host that refuses the timer still gets the tick, through main-thread callbacks.
TEST(Timers, ARefusedHostTimerFallsBackToTheTicker)
{
  host::HostConfig config;
  config.timerRegistrationSucceeds = false;
  LoadedPlugin p(config);
  ASSERT_TRUE(p.Ready());
  EXPECT_EQ(p.host.Journal().Count(HostFunction::RegisterTimer), 1u);
  EXPECT_TRUE(WaitUntil([&] { return p.host.Journal().Count(HostFunction::RequestCallback) > 0; }));
  p.instance.reset();
  EXPECT_EQ(p.host.Journal().Count(HostFunction::UnregisterTimer), 0u);
}

// Without host timers a ticker thread asks for callbacks, one at a time: the next request
// comes only after on_main_thread served the last.
TEST(Timers, WithoutHostTimersTheTickerAsksForMainThreadCallbacks)
{
  LoadedPlugin p(WithoutTimers());
  ASSERT_TRUE(p.Ready());
  EXPECT_EQ(p.Plugin()->get_extension(p.Plugin(), CLAP_EXT_TIMER_SUPPORT), nullptr);
  const auto requests = [&] { return p.host.Journal().Count(HostFunction::RequestCallback); };
  for (std::size_t served = 0; served < 3; ++served)
  {
    ASSERT_TRUE(WaitUntil([&] { return requests() > served; }));
    EXPECT_EQ(requests(), served + 1); // coalesced until served
    p.instance->Idle();
  }
  for (const host::HostCall& call : p.host.Journal().Calls())
    if (call.function == HostFunction::RequestCallback)
    {
      EXPECT_EQ(call.role, ThreadRole::Other);
    }
  p.instance.reset();
  EXPECT_TRUE(p.host.Journal().CallsOutsideInstanceLife().empty())
      << testing::PrintToString(Names(p.host.Journal().CallsOutsideInstanceLife()));
}

// The whole host journal of short lives: no host call before init, none after destroy
// began except the host timer's unregistration.
TEST(Timers, ShortLivesCallTheHostOnlyBetweenInitAndDestroy)
{
  enum class Life
  {
    CreateDestroy,
    InitDestroy,
    DestroyWithATickPending
  };
  struct Case
  {
    const char* name;
    bool hostTimers;
    Life life;
  };
  const Case cases[] = {
    { "create, destroy; host timers", true, Life::CreateDestroy },
    { "create, destroy; ticker", false, Life::CreateDestroy },
    { "init, destroy; host timers", true, Life::InitDestroy },
    { "init, destroy; ticker", false, Life::InitDestroy },
    { "destroy with a tick pending", false, Life::DestroyWithATickPending },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    host::HostConfig config;
    config.offered.timerSupport = c.hostTimers;
    host::Host host(config);
    auto library = LoadOmbrix();
    ASSERT_NE(library, nullptr);
    RawInstance raw(host, *library);
    ASSERT_NE(raw.Plugin(), nullptr);
    if (c.life != Life::CreateDestroy)
    {
      ASSERT_TRUE(raw.Init());
    }
    if (c.life == Life::DestroyWithATickPending)
    {
      ASSERT_TRUE(WaitUntil([&] { return host.Journal().Count(HostFunction::RequestCallback) > 0; }));
    }
    raw.Destroy();

    const auto outside = host.Journal().CallsOutsideInstanceLife();
    const bool unregisters = c.hostTimers && c.life != Life::CreateDestroy;
    ASSERT_EQ(outside.size(), unregisters ? 1u : 0u) << testing::PrintToString(Names(outside));
    if (unregisters)
    {
      EXPECT_EQ(outside[0].function, HostFunction::UnregisterTimer);
    }
  }
}

} // namespace
} // namespace kit::test
