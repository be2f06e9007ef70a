// ombrix-render's progress display: on a terminal one line for the audio pass and one for the
// editor's pass, redrawn in place and erased before the report; nothing with --quiet (which also
// silences the report) and nothing when stderr is no terminal.
#include "render/render_process.h"
#include "support/test_folder.h"
#include "tools/render/progress_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace kit::render
{
namespace
{

namespace fs = std::filesystem;

TEST(ProgressText, SaysTheShareTheTimeAndTheSpeed)
{
  struct Case
  {
    std::int64_t done;
    std::int64_t total;
    double elapsed;
    const char* text;
  };
  const Case cases[] = {
    { 24000, 48000, 0.25, "audio  50%  0:00.5 of 0:01.0  2x" },
    { 0, 480000, 0.0, "audio   0%  0:00.0 of 0:10.0" },
    { 48000 * 3725, 48000 * 7200, 10.0, "audio  52%  1:02:05.0 of 2:00:00.0  372x" },
    // A stream of unknown length: no share, and the total said to be unknown.
    { 48000 * 61, -1, 1.0, "audio  1:01.0 of an unknown total  61x" },
  };
  for (const Case& c : cases) EXPECT_EQ(PassText("audio", c.done, c.total, 48000.0, c.elapsed), c.text);
}

class Progress : public testing::Test
{
protected:
  void SetUp() override { folder = test::FreshTestFolder("ombrix-progress"); }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
};

TEST_F(Progress, OnATerminalEachPassHasALineErasedBeforeTheReport)
{
  ProcessOptions options;
  options.folder = folder.string();
  options.stderrTerminal = true;
  RenderProcess render({ "--plugin", OMBRIX_CLAP_PATH, "--snapshot", "pic.png", "--demo", "out.wav" }, options);
  ASSERT_TRUE(render.Started());
  ASSERT_EQ(render.Wait(), 0) << render.Err();
  const std::string& said = render.Err();
  EXPECT_NE(said.find("\r\033[Kombrix-render: audio   0%  0:00.0 of 0:10.0"), std::string::npos) << said;
  EXPECT_NE(said.find("\r\033[Kombrix-render: editor   0%  0:00.0 of 0:05.0"), std::string::npos) << said;
  // Drawn in place, never on a line of its own, and gone at the end.
  EXPECT_EQ(said.find('\n'), std::string::npos) << said;
  EXPECT_TRUE(said.ends_with("\r\033[K")) << said;
  EXPECT_TRUE(render.Out().starts_with("ombrix-render: out.wav\n")) << render.Out();
}

// However narrow the terminal, each drawing of the line fits it, so that none wraps onto a
// second line that the next drawing would leave behind.
TEST_F(Progress, TheLineFitsTheTerminalsWidth)
{
  for (const unsigned short columns : { std::uint16_t(20), std::uint16_t(34), std::uint16_t(200) })
  {
    SCOPED_TRACE(columns);
    ProcessOptions options;
    options.folder = folder.string();
    options.stderrTerminal = true;
    options.terminalColumns = columns;
    RenderProcess render({ "--plugin", OMBRIX_CLAP_PATH, "--snapshot", "pic.png", "--demo", "out.wav" }, options);
    ASSERT_TRUE(render.Started());
    ASSERT_EQ(render.Wait(), 0) << render.Err();
    const std::string& said = render.Err();
    const std::string erase = "\r\033[K";
    std::size_t drawings = 0;
    for (std::size_t at = said.find(erase); at != std::string::npos;)
    {
      const std::size_t next = said.find(erase, at + erase.size());
      const std::string drawn =
          said.substr(at + erase.size(), next == std::string::npos ? next : next - at - erase.size());
      EXPECT_LT(drawn.size(), columns) << drawn;
      drawings += drawn.empty() ? 0u : 1u;
      at = next;
    }
    EXPECT_GE(drawings, 2u) << said;
    if (columns == 200)
    {
      EXPECT_NE(said.find("ombrix-render: audio   0%  0:00.0 of 0:10.0"), std::string::npos) << said;
    }
  }
}

// A stream whose header holds a placeholder for its length shows no total, and says so,
// rather than a wrong one.
TEST_F(Progress, AStreamOfUnknownLengthSaysItsTotalIsUnknown)
{
  // 16-bit stereo at 48 kHz, SoX's placeholder for the length, then a second of silence.
  std::string stream("RIFF\x24\xf0\xff\x7fWAVEfmt \x10\0\0\0\x01\0\x02\0\x80\xbb\0\0\0\xee\x02\0\x04\0\x10\0"
                     "data\0\xf0\xff\x7f",
                     44);
  stream.append(48000 * 4, '\0');
  ProcessOptions options;
  options.folder = folder.string();
  options.stderrTerminal = true;
  options.stdinPipe = true;
  RenderProcess render({ "--plugin", OMBRIX_CLAP_PATH, "-", "out.wav" }, options);
  ASSERT_TRUE(render.Started());
  ASSERT_TRUE(render.Feed(stream));
  ASSERT_EQ(render.Wait(), 0) << render.Err();
  EXPECT_NE(render.Err().find("\r\033[Kombrix-render: audio  0:00.0 of an unknown total"), std::string::npos)
      << render.Err();
  EXPECT_EQ(render.Err().find('%'), std::string::npos) << render.Err();
}

TEST_F(Progress, QuietOrNoTerminalMeansNoProgress)
{
  struct Case
  {
    const char* name;
    bool terminal;
    bool quiet;
  };
  for (const Case& c : { Case { "quiet on a terminal", true, true }, Case { "a pipe", false, false },
                         Case { "quiet on a pipe", false, true } })
  {
    SCOPED_TRACE(c.name);
    ProcessOptions options;
    options.folder = folder.string();
    options.stderrTerminal = c.terminal;
    std::vector<std::string> arguments { "--plugin", OMBRIX_CLAP_PATH, "--demo", "out.wav" };
    if (c.quiet) arguments.insert(arguments.begin(), "-q");
    RenderProcess render(arguments, options);
    ASSERT_TRUE(render.Started());
    ASSERT_EQ(render.Wait(), 0) << render.Err();
    EXPECT_EQ(render.Err(), "");
    // --quiet silences the report too.
    EXPECT_EQ(render.Out().empty(), c.quiet) << render.Out();
  }
}

} // namespace
} // namespace kit::render
