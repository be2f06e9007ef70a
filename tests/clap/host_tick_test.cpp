// The 20 ms main-thread tick, seen where it shows: a value the host set reaches the open
// editor's knob on the tick and not before. Only the instance's own host timer runs it; without
// host timers it runs in on_main_thread after the ticker asked for a callback.
#include "engine/ombrix_params.h"
#include "graphics/control.h"
#include "graphics/draw_context.h"
#include "support/preference_folder.h"
#include "support/wait_until.h"
#include "tests/support/hosted_plugin.h"

#include <gtest/gtest.h>

#include <utility>

namespace kit::test
{
namespace
{

// The instance with its editor open (drawn headless) and "Target Bits" set to 24 by the host
// through a flush; the editor's bits knob still shows 16 until a tick.
struct BitsFromTheHost
{
  explicit BitsFromTheHost(host::HostConfig config = {})
      : plugin(std::move(config))
  {
    EXPECT_NE(plugin.Ombrix().OpenEditorWindow(nullptr), nullptr);
    const std::pair<clap_id, double> bits[] = { { kParamTargetBits, 24.0 } };
    plugin.instance->FlushParams(bits);
    EXPECT_EQ(plugin.Ombrix().GetParam(kParamTargetBits)->Value(), 24.0);
  }
  ~BitsFromTheHost() { plugin.Ombrix().CloseEditorWindow(); }
  BitsFromTheHost(const BitsFromTheHost&) = delete;
  BitsFromTheHost& operator=(const BitsFromTheHost&) = delete;

  // Whether the editor's "Target Bits" knob shows 24.
  [[nodiscard]] bool KnobShows24() const
  {
    const ui::IDrawContext* editor = plugin.Ombrix().EditorGraphics();
    const IParam& bits = *plugin.Ombrix().GetParam(kParamTargetBits);
    for (int i = 0; editor && editor->GetControl(i); ++i)
    {
      const ui::IControl& control = *editor->GetControl(i);
      if (control.ParamIndexOf() == kParamTargetBits) return control.GetValue() == bits.ToNormalized(24.0);
    }
    ADD_FAILURE() << "no control shows Target Bits";
    return false;
  }

  PreferenceFolder preferences; // before the plug-in, so that it outlives the editor
  HostedPlugin plugin;
};

TEST(HostTick, OnlyTheOwnTimerIdRunsTheTick)
{
  BitsFromTheHost fixture;
  const auto* timers = fixture.plugin.instance->Extension<clap_plugin_timer_support>(CLAP_EXT_TIMER_SUPPORT);
  ASSERT_NE(timers, nullptr);
  const std::vector<host::TimerRegistration> registered = fixture.plugin.host.Journal().TimerRegistrations();
  ASSERT_FALSE(registered.empty());
  const clap_id own = registered.front().id;
  for (const clap_id id : { own + 100, clap_id(0), CLAP_INVALID_ID })
  {
    SCOPED_TRACE(id);
    timers->on_timer(fixture.plugin.instance->Plugin(), id);
    EXPECT_FALSE(fixture.KnobShows24());
  }
  timers->on_timer(fixture.plugin.instance->Plugin(), own);
  EXPECT_TRUE(fixture.KnobShows24());
}

TEST(HostTick, WithoutHostTimersTheTickRunsInOnMainThread)
{
  host::HostConfig config;
  config.offered.timerSupport = false;
  BitsFromTheHost fixture(config);
  EXPECT_FALSE(fixture.KnobShows24());
  ASSERT_TRUE(WaitUntil([&] { return fixture.plugin.Count(host::HostFunction::RequestCallback) > 0; }));
  fixture.plugin.instance->Idle();
  EXPECT_TRUE(fixture.KnobShows24());
}

} // namespace
} // namespace kit::test
