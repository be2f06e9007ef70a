// A pending file takes its target's place only when committed, keeping the mode of the file it
// replaces and writing through a symbolic link, whatever the length of the target's name;
// uncommitted it leaves nothing behind; several are committed together or not at all, the files
// replaced before a failed rename put back; one that is to keep what it finds leaves a file that
// came to its target meanwhile as it is.
#include "render/audio_files.h"
#include "render/folder_contents.h"
#include "support/test_folder.h"
#include "tools/render/pending_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace kit::render
{
namespace
{

namespace fs = std::filesystem;

class PendingFileTest : public testing::Test
{
protected:
  void SetUp() override { folder = test::FreshTestFolder("ombrix-pending"); }
  void TearDown() override { fs::remove_all(folder); }
  [[nodiscard]] std::string Path(const std::string& name) const { return (folder / name).string(); }

  fs::path folder;
};

TEST_F(PendingFileTest, ReplacesOnlyOnCommitWithTheOldModeAndThroughALink)
{
  PutBytes(Path("old.wav"), "an earlier master");
  ::chmod(Path("old.wav").c_str(), 0640);
  fs::create_directories(folder / "elsewhere");
  fs::create_symlink("elsewhere/target.wav", Path("link.wav"));
  struct Case
  {
    const char* target;
    const char* written; // where the bytes land
    unsigned mode;
  };
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // The longest name a file system takes.
  const std::string longest = std::string(251, 'n') + ".wav";
  const Case cases[] = {
    { "old.wav", "old.wav", 0640 },
    { "new.wav", "new.wav", 0666 & ~mask },
    { "link.wav", "elsewhere/target.wav", 0666 & ~mask },
    { longest.c_str(), longest.c_str(), 0666 & ~mask },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.target);
    const auto before = Contents(folder);
    std::string error;
    std::unique_ptr<PendingFile> file = PendingFile::Create(Path(c.target), error);
    ASSERT_NE(file, nullptr) << error;
    // Written by someone who makes the file anew, as the picture's writer does.
    fs::remove(file->TemporaryPath());
    PutBytes(file->TemporaryPath(), "the new master");
    EXPECT_EQ(Contents(folder).count(c.written) ? FileBytes(Path(c.written)) : "",
              before.count(c.written) ? before.at(c.written).bytes : "");
    PendingFile* const files[] = { file.get() };
    ASSERT_TRUE(CommitTogether(files, error)) << error;
    file.reset();
    EXPECT_EQ(FileBytes(Path(c.written)), "the new master");
    struct stat status
    {
    };
    ASSERT_EQ(::stat(Path(c.written).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.mode);
  }
  EXPECT_TRUE(fs::is_symlink(Path("link.wav")));
  // Nothing hidden is left.
  for (const auto& [path, entry] : Contents(folder)) EXPECT_FALSE(path.starts_with(".")) << path;
}

TEST_F(PendingFileTest, UncommittedItLeavesNothingAndRefusesWhatItMayNotReplace)
{
  PutBytes(Path("keep.wav"), "an earlier master");
  PutBytes(Path("read-only.wav"), "kept as it is");
  ::chmod(Path("read-only.wav").c_str(), 0444);
  fs::create_directories(folder / "folder.wav");
  const auto before = Contents(folder);
  {
    std::string error;
    std::unique_ptr<PendingFile> file = PendingFile::Create(Path("keep.wav"), error);
    ASSERT_NE(file, nullptr) << error;
    PutBytes(file->TemporaryPath(), "a run that failed");
  }
  struct Case
  {
    const char* target;
    std::string reason;
  };
  const Case cases[] = {
    { "read-only.wav", Path("read-only.wav") + " is read-only; it is not replaced" },
    { "folder.wav", Path("folder.wav") + " is a folder, not a file" },
    { "missing/out.wav", "cannot write " + Path("missing/out.wav") + ": No such file or directory" },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.target);
    std::string error;
    EXPECT_EQ(PendingFile::Create(Path(c.target), error), nullptr);
    EXPECT_EQ(error, c.reason);
  }
  EXPECT_EQ(Contents(folder), before);
}

TEST_F(PendingFileTest, AFailedRenamePutsBackTheFilesCommittedBeforeIt)
{
  PutBytes(Path("picture.png"), "an earlier picture");
  std::string error;
  std::unique_ptr<PendingFile> picture = PendingFile::Create(Path("picture.png"), error);
  std::unique_ptr<PendingFile> audio = PendingFile::Create(Path("out.wav"), error);
  ASSERT_TRUE(picture && audio) << error;
  PutBytes(picture->TemporaryPath(), "a new picture");
  PutBytes(audio->TemporaryPath(), "a new master");
  // Something takes the audio's name before the commit: no file can be renamed over a folder.
  fs::create_directories(folder / "out.wav");
  PendingFile* const files[] = { picture.get(), audio.get() };
  EXPECT_FALSE(CommitTogether(files, error));
  EXPECT_TRUE(error.starts_with("cannot write " + Path("out.wav") + ": ")) << error;
  picture.reset();
  audio.reset();
  EXPECT_EQ(FileBytes(Path("picture.png")), "an earlier picture");
  EXPECT_TRUE(fs::is_directory(Path("out.wav")));
  EXPECT_EQ(Contents(folder).size(), 2u); // the picture and the folder, nothing hidden
}

TEST_F(PendingFileTest, OneToKeepWhatItFindsLeavesAFileThatCameMeanwhile)
{
  struct Case
  {
    const char* name;
    std::function<void(const std::string& target)> arrive; // what comes before the commit
    bool committed;
  };
  const Case cases[] = {
    { "nothing", [](const std::string&) {}, true },
    { "a file", [](const std::string& target) { PutBytes(target, "a master made meanwhile"); }, false },
    { "a link", [](const std::string& target) { fs::create_symlink("nowhere.wav", target); }, false },
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string target = Path(std::string(c.name) + ".wav");
    std::string error;
    std::unique_ptr<PendingFile> file = PendingFile::Create(target, error);
    ASSERT_NE(file, nullptr) << error;
    file->KeepExisting();
    PutBytes(file->TemporaryPath(), "the new master");
    c.arrive(target);
    const auto before = Contents(folder);
    PendingFile* const files[] = { file.get() };
    EXPECT_EQ(CommitTogether(files, error), c.committed);
    file.reset();
    if (c.committed)
      EXPECT_EQ(FileBytes(target), "the new master");
    else
    {
      EXPECT_EQ(error, target + " is already there; it is not replaced (--overwrite replaces it)");
      auto expected = before;
      // Its hidden folder goes with it.
      std::erase_if(expected, [](const auto& entry) { return entry.first.starts_with("."); });
      EXPECT_EQ(Contents(folder), expected);
    }
  }
}

} // namespace
} // namespace kit::render
