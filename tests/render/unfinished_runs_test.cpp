// Runs of ombrix-render that do not finish leave every file as it was: SIGINT, SIGTERM or SIGHUP
// during the audio pass or the editor's pass ends the run with 128 + the signal's number and one
// line naming what was not written (of a batch, every output not written, begun or not, and how
// many were), and no temporary file stays behind; a signal once every output is in place is no
// failure; an editor's pass that fails keeps the old OUTPUT and picture; what a run killed
// outright leaves goes with the next run into its folder, and nothing else does. The tests signal
// once the progress display, on a terminal of the test's own, shows the pass under way, or once
// the run is held where the test wants it.
#include "render/audio_files.h"
#include "render/folder_contents.h"
#include "render/render_process.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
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

// Waits until condition holds, for at most kTimeout; whether it came true.
template <class Condition>
bool WaitFor(Condition condition)
{
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The hidden working folders in folder.
std::set<std::string> WorkingFolders(const fs::path& folder)
{
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".ombrix-pending.")) names.insert(entry.path().filename());
  return names;
}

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

TEST_F(UnfinishedRuns, AStopSignalInABatchNamesEveryOutputNotWrittenAndCountsThoseWritten)
{
  for (const StopSignal& stop : kStopSignals)
  {
    SCOPED_TRACE(stop.name);
    MakeFolder();
    fs::create_directories(folder / "done");
    ASSERT_TRUE(WriteSweep(Path("first.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 9600));
    ASSERT_TRUE(WriteSweep(Path("third.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 9600));
    ASSERT_TRUE(WriteSweep(Path("fourth.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 9600));
    // The second input is a pipe the test feeds: the batch waits in it, the third and fourth not begun.
    ASSERT_EQ(::mkfifo(Path("held.wav").c_str(), 0644), 0);
    const std::string bytes = FileBytes(Path("first.wav"));
    const auto before = Contents(folder);
    ProcessOptions options;
    options.folder = folder.string();
    RenderProcess render(
        { "--plugin", OMBRIX_CLAP_PATH, "-j", "1", "first.wav", "held.wav", "third.wav", "fourth.wav", "-o", "done" },
        options);
    ASSERT_TRUE(render.Started());
    ASSERT_TRUE(render.ReadUntil([&] { return render.Out().find("done/first.wav") != std::string::npos; }, kTimeout))
        << render.Err();
    int held = -1;
    // Open once the batch reads it; a pipe without a reader takes no writer.
    ASSERT_TRUE(WaitFor([&] { return (held = ::open(Path("held.wav").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }));
    EXPECT_EQ(::write(held, bytes.data(), 32768), 32768);
    render.Signal(stop.number);
    EXPECT_EQ(render.Wait(), 128 + stop.number);
    ::close(held);
    EXPECT_TRUE(render.Err().ends_with(std::string("ombrix-render: interrupted by ") + stop.name +
                                       ": done/held.wav, done/third.wav and done/fourth.wav were not written"
                                       " (1 of 4 files written)\n"))
        << render.Err();
    auto after = Contents(folder);
    EXPECT_TRUE(after.contains("done/first.wav"));
    after.erase("done/first.wav");
    EXPECT_EQ(after, before);
  }
}

TEST_F(UnfinishedRuns, AStopSignalOnceEveryOutputIsInPlaceIsNoFailure)
{
  for (const StopSignal& stop : kStopSignals)
  {
    SCOPED_TRACE(stop.name);
    MakeFolder();
    ASSERT_TRUE(WriteSweep(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 9600));
    const auto before = Contents(folder);
    ProcessOptions options;
    options.folder = folder.string();
    // The report waits for a reader: the run cannot end before the signal.
    options.stdoutFull = true;
    RenderProcess render({ "--plugin", OMBRIX_CLAP_PATH, "in.wav", "out.wav" }, options);
    ASSERT_TRUE(render.Started());
    ASSERT_TRUE(WaitFor([&] { return FileBytes(Path("out.wav")).starts_with("RIFF"); }));
    render.Signal(stop.number);
    EXPECT_EQ(render.Wait(), 0);
    EXPECT_TRUE(render.Err().ends_with(std::string("ombrix-render: interrupted by ") + stop.name +
                                       " after every output was written\n"))
        << render.Err();
    // The report is whole, or was not begun.
    const std::string report = render.OutAfterFiller();
    EXPECT_TRUE(report.empty() || (report.starts_with("ombrix-render: out.wav\n") &&
                                   report.find("noise by octave") != std::string::npos && report.ends_with("\n")))
        << report;
    auto after = Contents(folder);
    EXPECT_TRUE(after.at("out.wav").bytes.starts_with("RIFF"));
    after.erase("out.wav");
    auto expected = before;
    expected.erase("out.wav");
    EXPECT_EQ(after, expected);
  }
}

TEST_F(UnfinishedRuns, WhatARunKilledOutrightLeftGoesWithTheNextRunAndNothingElse)
{
  MakeFolder();
  ASSERT_TRUE(WriteSweep(Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 9600));
  // Hidden entries of the user's own, one named almost as a working folder.
  PutBytes(Path(".notes"), "the user's own");
  fs::create_directories(folder / ".ombrix-pending.notes");
  PutBytes(Path(".ombrix-pending.notes/list.txt"), "the user's own");
  const std::string bytes = FileBytes(Path("in.wav"));
  // Held in their audio passes by standard input that stops half-way.
  const auto holdRun = [&](const std::string& output)
  {
    ProcessOptions options;
    options.folder = folder.string();
    options.stdinPipe = true;
    options.stderrTerminal = true;
    auto render = std::make_unique<RenderProcess>(std::vector<std::string> { "--plugin", OMBRIX_CLAP_PATH, "-", output },
                                                  options);
    EXPECT_TRUE(render->Started());
    EXPECT_TRUE(render->Feed(bytes.substr(0, bytes.size() / 2)));
    EXPECT_TRUE(render->ReadUntil([&] { return render->Err().find("audio") != std::string::npos; }, kTimeout))
        << render->Err();
    return render;
  };
  const std::set<std::string> none = WorkingFolders(folder);
  std::unique_ptr<RenderProcess> killed = holdRun("killed.wav");
  killed->Signal(SIGKILL);
  EXPECT_EQ(killed->Wait(), -1);
  const std::set<std::string> leftover = WorkingFolders(folder);
  ASSERT_EQ(leftover.size(), none.size() + 1) << "SIGKILL left no working folder to clean";
  std::unique_ptr<RenderProcess> running = holdRun("running.wav");
  // The running one's working file may still grow while its writer drains: its folder is
  // counted, not its bytes.
  const auto withoutRunning = [&](auto contents)
  {
    for (const std::string& name : WorkingFolders(folder))
      if (!leftover.contains(name)) std::erase_if(contents, [&](const auto& entry) { return entry.first.starts_with(name); });
    return contents;
  };
  const auto before = withoutRunning(Contents(folder));

  ProcessOptions options;
  options.folder = folder.string();
  RenderProcess next({ "--plugin", OMBRIX_CLAP_PATH, "-q", "in.wav", "next.wav" }, options);
  ASSERT_TRUE(next.Started());
  EXPECT_EQ(next.Wait(), 0) << next.Err();

  auto expected = before;
  for (const std::string& name : leftover)
    if (!none.contains(name)) std::erase_if(expected, [&](const auto& entry) { return entry.first.starts_with(name); });
  auto after = withoutRunning(Contents(folder));
  EXPECT_TRUE(after.contains("next.wav"));
  after.erase("next.wav");
  EXPECT_EQ(after, expected);
  // The running one's folder is still there, and goes when it stops.
  EXPECT_EQ(WorkingFolders(folder).size(), leftover.size());
  running->Signal(SIGTERM);
  EXPECT_EQ(running->Wait(), 128 + SIGTERM);
  EXPECT_EQ(WorkingFolders(folder), none);
}

} // namespace
} // namespace kit::render
