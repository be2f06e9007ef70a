// Runs of ombrix-render that do not finish leave every file as it was: SIGINT, SIGTERM or SIGHUP
// during the audio pass or the editor's pass ends the run with 128 + the signal's number and one
// line naming what was not written, and no temporary file stays behind; an editor's pass that
// fails keeps the old OUTPUT and picture. The tests signal once the progress display, on a
// terminal of the test's own, shows the pass under way.
#include "render/audio_files.h"
#include "render/folder_contents.h"
#include "render/render_process.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace kit::render
{
namespace
{

namespace fs = std::filesystem;

constexpr std::chrono::seconds kTimeout { 60 };

struct StopSignal
{
  int number;
  const char* name;
};
constexpr StopSignal kStopSignals[] = { { SIGINT, "SIGINT" }, { SIGTERM, "SIGTERM" }, { SIGHUP, "SIGHUP" } };

// What a terminal shows: its line ends as the program wrote them.
std::string AsWritten(std::string text)
{
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 1);
  return text;
}

class UnfinishedRuns : public testing::Test
{
protected:
  void SetUp() override { folder = test::FreshTestFolder("ombrix-unfinished"); }
  void TearDown() override { fs::remove_all(folder); }

  // A fresh folder with an earlier OUTPUT and picture.
  void MakeFolder()
  {
    fs::remove_all(folder);
    fs::create_directories(folder);
    PutBytes(Path("out.wav"), "an earlier master");
    PutBytes(Path("pic.png"), std::string("\x89PNG\r\n\x1a\n", 8) + "an earlier picture");
  }
  [[nodiscard]] std::string Path(const std::string& name) const { return (folder / name).string(); }

  fs::path folder;
};

TEST_F(UnfinishedRuns, AStopSignalInTheAudioPassLeavesEverythingAsItWas)
{
  // Standard input that stops half-way holds the run in its audio pass.
  const std::string sweep = (fs::temp_directory_path() / ("ombrix-sweep-" + std::to_string(::getpid()))).string();
  ASSERT_TRUE(WriteSweep(sweep, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 96000));
  const std::string bytes = FileBytes(sweep);
  fs::remove(sweep);
  for (const StopSignal& stop : kStopSignals)
  {
    SCOPED_TRACE(stop.name);
    MakeFolder();
    const auto before = Contents(folder);
    ProcessOptions options;
    options.folder = folder.string();
    options.stdinPipe = true;
    options.stderrTerminal = true;
    RenderProcess render({ "--plugin", OMBRIX_CLAP_PATH, "-", "out.wav" }, options);
    ASSERT_TRUE(render.Started());
    ASSERT_TRUE(render.Feed(bytes.substr(0, bytes.size() / 2)));
    ASSERT_TRUE(render.ReadUntil([&] { return render.Err().find("audio") != std::string::npos; }, kTimeout))
        << render.Err();
    render.Signal(stop.number);
    // Its input stays open until it has ended: the signal alone must end it.
    ASSERT_TRUE(render.ReadToEnd(kTimeout));
    EXPECT_EQ(render.Wait(), 128 + stop.number);
    EXPECT_TRUE(AsWritten(render.Err())
                    .ends_with(std::string("\r\033[Kombrix-render: interrupted by ") + stop.name +
                               ": out.wav was not written\n"))
        << render.Err();
    EXPECT_EQ(Contents(folder), before);
  }
}

TEST_F(UnfinishedRuns, AStopSignalInTheEditorsPassKeepsTheOldOutputAndPicture)
{
  for (const StopSignal& stop : kStopSignals)
  {
    SCOPED_TRACE(stop.name);
    MakeFolder();
    // Ten seconds: the editor's pass draws five of them, long after its first progress.
    ASSERT_TRUE(WriteSweep(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 480000));
    const auto before = Contents(folder);
    ProcessOptions options;
    options.folder = folder.string();
    options.stderrTerminal = true;
    RenderProcess render({ "--plugin", OMBRIX_CLAP_PATH, "--snapshot", "pic.png", "in.wav", "out.wav" }, options);
    ASSERT_TRUE(render.Started());
    ASSERT_TRUE(render.ReadUntil([&] { return render.Err().find("editor") != std::string::npos; }, kTimeout))
        << render.Err();
    render.Signal(stop.number);
    EXPECT_EQ(render.Wait(), 128 + stop.number);
    EXPECT_TRUE(AsWritten(render.Err())
                    .ends_with(std::string("\r\033[Kombrix-render: interrupted by ") + stop.name +
                               ": out.wav and pic.png were not written\n"))
        << render.Err();
    EXPECT_TRUE(render.Out().empty()) << render.Out();
    EXPECT_EQ(Contents(folder), before);
  }
}

TEST_F(UnfinishedRuns, AnEditorsPassThatFailsKeepsTheOldOutputAndPicture)
{
  MakeFolder();
  // A FLAC file cut in half: its header promises twice the frames it holds. The audio pass
  // dithers what is there; the editor's pass, asked for the promised middle, runs out first.
  ASSERT_TRUE(WriteSweep(Path("whole.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 48000, 96000));
  const std::string whole = FileBytes(Path("whole.flac"));
  fs::remove(Path("whole.flac"));
  PutBytes(Path("cut.flac"), whole.substr(0, whole.size() / 3));
  const auto before = Contents(folder);
  ProcessOptions options;
  options.folder = folder.string();
  RenderProcess render({ "--plugin", OMBRIX_CLAP_PATH, "--snapshot", "pic.png", "cut.flac", "out.wav" }, options);
  ASSERT_TRUE(render.Started());
  EXPECT_EQ(render.Wait(), 1);
  EXPECT_TRUE(render.Err().starts_with("ombrix-render: cannot read the input after frame ")) << render.Err();
  EXPECT_EQ(std::count(render.Err().begin(), render.Err().end(), '\n'), 1) << render.Err();
  EXPECT_EQ(Contents(folder), before);
}

} // namespace
} // namespace kit::render
