// An output made beside its target, in a hidden working folder of its own (working_folder.h),
// which takes the target's place only when committed: until then an existing file stays as it
// was, and an uncommitted one (a failure, a stop signal) goes with its folder. Whoever writes it
// may replace the file in that folder by a new one. The committed file keeps the mode of the
// file it replaces, and a symbolic link is written through to its target. Any thread; one owner.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <sys/types.h>

namespace kit::render
{

class PendingFile
{
public:
  // An empty file in a new hidden folder beside target (after its links); null with a one-line
  // reason when target cannot be replaced (output_paths.h) or its folder takes nothing new.
  // The working folders of earlier runs there whose process has ended are removed first.
  [[nodiscard]] static std::unique_ptr<PendingFile> Create(const std::string& target, std::string& error);
  // Removes the hidden folder and whatever it still holds (the file, unless committed).
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Where to write now: a short name in the hidden folder, so that a writer may add to it (as
  // one writing through a file of its own beside it does) whatever the length of the target's.
  [[nodiscard]] const std::string& TemporaryPath() const noexcept { return temporary; }
  // The path as the user gave it.
  [[nodiscard]] const std::string& Target() const noexcept { return target; }
  // The commit fails, leaving it as it is, when a file is at the target by then.
  void KeepExisting() noexcept { keepExisting = true; }

private:
  friend bool CommitTogether(std::span<PendingFile* const> files, std::string& error);
  PendingFile(std::string target, std::string destination, std::string folder, int folderLock);
  // The mode and owner the file is to have: those of the file it replaces, or a new file's.
  void TakeFinalMode() const;

  std::string target;      // as given
  std::string destination; // after its links: what the rename replaces
  std::string folder;      // the hidden folder beside destination
  int folderLock;          // held open, and so locked, until the folder is removed
  std::string temporary;   // the file in it
  bool replaces = false;   // destination existed when the file was made
  bool keepExisting = false;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

// Renames every file into place, or leaves every target as it was: a failed rename puts back
// the files renamed before it. Each file is on the disk before its rename, and each folder's
// new entry after it, so that a power cut leaves an old file or a whole new one. No stop signal
// is handled between the first rename and the last. False with a reason.
[[nodiscard]] bool CommitTogether(std::span<PendingFile* const> files, std::string& error);

} // namespace kit::render
