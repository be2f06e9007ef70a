// Every output is on the disk before it takes its target's place, and its folder's new entry is
// written back after the rename, so that a power cut leaves the old file or the whole new one.
// The order is read from the system calls of a real run, traced by strace.
#include "render/audio_files.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace kit::render
{
namespace
{

namespace fs = std::filesystem;

struct Traced
{
  int exitCode = -1;
  std::string said;
  std::vector<std::string> calls; // one line per system call, in order
};

// ombrix-render run in folder with arguments, its fsync and rename calls traced.
Traced TracedRun(const fs::path& folder, const std::string& arguments)
{
  Traced run;
  const std::string log = folder.string() + ".trace";
  // LeakSanitizer, where built in, cannot check a process that another one traces.
  const std::string command = "cd '" + folder.string() + "' && ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\"" +
                              " strace -f -y -qq -e trace=fsync,fdatasync,rename,renameat,renameat2 -o '" + log +
                              "' " + OMBRIX_RENDER_PATH + " --plugin " + OMBRIX_CLAP_PATH + " -q " + arguments +
                              " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer {};
  while (std::fgets(buffer.data(), int(buffer.size()), pipe)) run.said += buffer.data();
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(FileBytes(log));
  for (std::string line; std::getline(lines, line);) run.calls.push_back(line);
  fs::remove(log);
  return run;
}

// The first call from `from` on that holds every one of parts; calls.size() when none does.
std::size_t Find(const std::vector<std::string>& calls, std::size_t from, const std::vector<std::string>& parts)
{
  for (std::size_t i = from; i < calls.size(); ++i)
  {
    bool all = true;
    for (const std::string& part : parts) all = all && calls[i].find(part) != std::string::npos;
    if (all) return i;
  }
  return calls.size();
}

class DurableCommit : public testing::Test
{
protected:
  void SetUp() override { folder = test::FreshTestFolder("ombrix-durable"); }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
};

TEST_F(DurableCommit, AnOutputReachesTheDiskBeforeItsRenameAndItsFolderAfter)
{
  ASSERT_EQ(std::system("strace -V > /dev/null 2>&1"), 0) << "strace is missing (tools/install-deps.sh --tests)";
  struct Case
  {
    const char* name;
    std::string arguments;
    std::vector<std::string> outputs; // as the program names them
  };
  const std::vector<Case> cases {
    { "one output replacing another", "in.wav out.wav", { "out.wav" } },
    { "an output and its picture", "--snapshot pic.png in.wav out.wav", { "pic.png", "out.wav" } },
    { "a batch", "-j 1 in.wav other.wav -o done", { "done/in.wav", "done/other.wav" } },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder / "done");
    ASSERT_TRUE(WriteSweep((folder / "in.wav").string(), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, 9600));
    ASSERT_TRUE(WriteSweep((folder / "other.wav").string(), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, 4410));
    PutBytes((folder / "out.wav").string(), "an earlier master");
    const Traced run = TracedRun(folder, c.arguments);
    ASSERT_EQ(run.exitCode, 0) << run.said;
    std::string trace;
    for (const std::string& call : run.calls) trace += call + "\n";
    SCOPED_TRACE(trace);
    for (const std::string& output : c.outputs)
    {
      SCOPED_TRACE(output);
      const fs::path target(output);
      const std::string parent = fs::canonical(folder / target.parent_path()).string();
      // rename("./.ombrix-pending.N.N.XXXXXX/output", "out.wav") = 0, or renameat2(..., "out.wav", ...)
      const std::size_t renamed = Find(run.calls, 0, { "rename", ", \"" + output + "\"", "= 0" });
      ASSERT_LT(renamed, run.calls.size()) << "never renamed into place";
      // fsync(4</path/.ombrix-pending.N.N.XXXXXX/output>) = 0, of the file renamed
      const std::string& call = run.calls[renamed];
      const std::size_t from = call.find("/.ombrix-pending.");
      ASSERT_NE(from, std::string::npos) << call;
      const std::string working = call.substr(from, call.find('"', from) - from);
      const std::size_t synced = Find(run.calls, 0, { "fsync(", working + ">)", "= 0" });
      const std::size_t folderSynced = Find(run.calls, renamed, { "fsync(", "<" + parent + ">)", "= 0" });
      ASSERT_LT(synced, run.calls.size()) << "the file never reached the disk";
      EXPECT_LT(synced, renamed) << "renamed before it was on the disk";
      EXPECT_LT(folderSynced, run.calls.size()) << "its folder was not written back after the rename";
    }
  }
}

} // namespace
} // namespace kit::render
