// An output made beside its target, in a hidden folder of its own, which takes the target's
// place only when committed: until then an existing file stays as it was, and an uncommitted
// one (a failure, a stop signal) goes with its folder. Whoever writes it may replace the file
// in that folder by a new one. The committed file keeps the mode of the file it replaces, and
// a symbolic link is written through to its target. Any thread; one owner.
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
  [[nodiscard]] static std::unique_ptr<PendingFile> Create(const std::string& target, std::string& error);
  // Removes the hidden folder and whatever it still holds (the file, unless committed).
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Where to write now: the target's name in the hidden folder.
  [[nodiscard]] const std::string& TemporaryPath() const noexcept { return temporary; }
  // The path as the user gave it.
  [[nodiscard]] const std::string& Target() const noexcept { return target; }

private:
  friend bool CommitTogether(std::span<PendingFile* const> files, std::string& error);
  PendingFile(std::string target, std::string destination, std::string folder);
  // The mode and owner the file is to have: those of the file it replaces, or a new file's.
  void TakeFinalMode() const;

  std::string target;      // as given
  std::string destination; // after its links: what the rename replaces
  std::string folder;      // the hidden folder beside destination
  std::string temporary;   // the file in it
  bool replaces = false;   // destination existed when the file was made
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

// Renames every file into place, or leaves every target as it was: a failed rename puts back
// the files renamed before it. No stop signal is handled in between. False with a reason.
[[nodiscard]] bool CommitTogether(std::span<PendingFile* const> files, std::string& error);

} // namespace kit::render
