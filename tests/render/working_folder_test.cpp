// A working folder is named for the process that made it and locked while that process lives;
// a later run removes the working folders whose maker has ended (its process gone, or its id
// now another process's) and leaves everything else: folders in use, being made, another user's,
// files and links, and names that only look alike.
#include "render/audio_files.h"
#include "render/folder_contents.h"
#include "support/test_folder.h"
#include "tools/render/working_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kit::render
{
namespace
{

namespace fs = std::filesystem;

// This process's start time in clock ticks after boot: the 22nd field of its stat line.
unsigned long long OwnStartTicks()
{
  std::ifstream in("/proc/self/stat");
  const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int i = 3; i < 22; ++i) fields >> field;
  unsigned long long ticks = 0;
  fields >> ticks;
  return ticks;
}

// The id of a process that has ended and been reaped.
pid_t EndedProcessId()
{
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

class WorkingFolderTest : public testing::Test
{
protected:
  void SetUp() override { folder = test::FreshTestFolder("ombrix-working"); }
  void TearDown() override { fs::remove_all(folder); }
  [[nodiscard]] std::string Path(const std::string& name) const { return (folder / name).string(); }

  fs::path folder;
};

TEST_F(WorkingFolderTest, ALaterRunRemovesOnlyTheFoldersWhoseMakerHasEnded)
{
  const std::string ended = std::to_string(EndedProcessId());
  const std::string self = std::to_string(::getpid());
  const std::string start = std::to_string(OwnStartTicks());
  const std::string laterStart = std::to_string(OwnStartTicks() + 1);
  struct Case
  {
    std::string name;
    bool removed;
  };
  const std::vector<Case> folders {
    { ".ombrix-pending." + ended + ".12345.Ab12Cd", true },      // its process is gone
    { ".ombrix-pending." + self + "." + laterStart + ".Ab12Cd", true }, // its id is another process's now
    { ".ombrix-pending." + self + "." + start + ".Ab12Cd", false },     // made, not yet locked
    { ".ombrix-pending." + ended + ".12345.Ab12C", false },
    { ".ombrix-pending." + ended + ".12345.Ab12Cd.x", false },
    { ".ombrix-pending." + ended + ".12345.Ab-2Cd", false },
    { ".ombrix-pending.-" + ended + ".12345.Ab12Cd", false },
    { ".ombrix-pending." + ended + "..Ab12Cd", false },
    { ".ombrix-pending.0.12345.Ab12Cd", false },
    { "ombrix-pending." + ended + ".12345.Ab12Cd", false },
    { ".ombrix-pending", false },
  };
  for (const Case& c : folders)
  {
    fs::create_directories(folder / c.name);
    PutBytes(Path(c.name + "/out.wav"), "half a master");
  }
  // Locked by a process this one cannot see (another process-id namespace, another machine).
  const std::string lockedName = ".ombrix-pending." + ended + ".777.Zz99Yy";
  fs::create_directories(folder / lockedName);
  const int lock = ::open(Path(lockedName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  // A working folder in use.
  const WorkingFolder live = MakeWorkingFolder(folder.string());
  ASSERT_FALSE(live.path.empty());
  PutBytes(live.path + "/out.wav", "a master being made");
  // Not folders, though named as one.
  const std::string fileName = ".ombrix-pending." + ended + ".12345.Fi1eAa";
  PutBytes(Path(fileName), "a file");
  fs::create_directories(folder / "kept");
  PutBytes(Path("kept/notes.txt"), "notes");
  const std::string linkName = ".ombrix-pending." + ended + ".12345.L1nkAa";
  fs::create_symlink("kept", Path(linkName));
  // Another user's, when this test may make one.
  const std::string othersName = ".ombrix-pending." + ended + ".12345.0therA";
  fs::create_directories(folder / othersName);
  const bool othersMade = ::geteuid() == 0 && ::chown(Path(othersName).c_str(), 4242, 4242) == 0;

  const auto before = Contents(folder);
  RemoveAbandonedWorkingFolders(folder.string());
  auto expected = before;
  for (const Case& c : folders)
    if (c.removed)
    {
      expected.erase(c.name);
      expected.erase(c.name + "/out.wav");
    }
  if (!othersMade) expected.erase(othersName);
  auto after = Contents(folder);
  if (!othersMade) after.erase(othersName);
  EXPECT_EQ(after, expected);
  for (const Case& c : folders)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(!fs::exists(folder / c.name), c.removed);
  }
  ::close(lock);
  ::close(live.lock);
}

TEST_F(WorkingFolderTest, ItsNameTellsItsMakerAndLeavesRoomForAnyTargetName)
{
  // Beside a target of the longest name a file system takes, the folder still fits.
  const WorkingFolder made = MakeWorkingFolder(folder.string());
  ASSERT_FALSE(made.path.empty());
  const std::string name = fs::path(made.path).filename().string();
  EXPECT_TRUE(name.starts_with(".ombrix-pending." + std::to_string(::getpid()) + "." +
                               std::to_string(OwnStartTicks()) + "."))
      << name;
  const std::string longest(251, 'n');
  PutBytes(made.path + "/" + longest + ".wav", "a master");
  EXPECT_EQ(FileBytes(made.path + "/" + longest + ".wav"), "a master");
  // A run that looks again leaves it: this process holds it.
  RemoveAbandonedWorkingFolders(folder.string());
  EXPECT_TRUE(fs::is_directory(made.path));
  ::close(made.lock);
}

} // namespace
} // namespace kit::render
