#include "tools/render/pending_file.h"

#include "tools/render/interrupt_cleanup.h"
#include "tools/render/output_paths.h"
#include "tools/render/working_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit::render
{

namespace
{

namespace fs = std::filesystem;

// The process's file-creation mask, read once.
mode_t CreationMask()
{
  static const mode_t mask = []
  {
    const mode_t current = ::umask(0);
    ::umask(current);
    return current;
  }();
  return mask;
}

std::string ParentOf(const std::string& path)
{
  const fs::path file(path);
  return file.has_parent_path() ? file.parent_path().string() : std::string(".");
}

// Writes path's data to the disk: false with errno set when it cannot be.
bool SyncToDisk(const std::string& path)
{
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool synced = ::fsync(descriptor) == 0;
  const int failure = errno;
  ::close(descriptor);
  errno = failure;
  return synced;
}

// Renames from to to unless a file is at to already; false with errno (EEXIST for that).
bool RenameIfFree(const std::string& from, const std::string& to)
{
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link is made only where no name is.
  if (::link(from.c_str(), to.c_str()) == 0)
  {
    // Were it left, the name in the working folder would go with it.
    ::unlink(from.c_str());
    return true;
  }
  if (errno != EPERM && errno != EOPNOTSUPP) return false;
  // Nor hard links (FAT): looked at just before.
  struct stat status
  {
  };
  if (::lstat(to.c_str(), &status) == 0)
  {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

void RemoveAll(const std::string& path)
{
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

} // namespace

std::unique_ptr<PendingFile> PendingFile::Create(const std::string& target, std::string& error)
{
  if (!CheckReplaceable(target, error)) return nullptr;
  const std::string destination = FollowLinks(target);
  const std::string parent = ParentOf(destination);
  RemoveAbandonedWorkingFolders(parent);
  WorkingFolder folder;
  int failure = 0;
  // Registered as it is made, so that a stop signal in between still finds it.
  WithoutInterrupt(
      [&]
      {
        folder = MakeWorkingFolder(parent);
        failure = errno;
        if (!folder.path.empty()) RegisterTemporary(folder.path);
      });
  if (folder.path.empty())
  {
    error = "cannot write " + target + ": " + std::strerror(failure);
    return nullptr;
  }
  std::unique_ptr<PendingFile> file(new PendingFile(target, destination, folder.path, folder.lock));
  struct stat existing
  {
  };
  file->replaces = ::stat(destination.c_str(), &existing) == 0;
  file->mode = file->replaces ? existing.st_mode & 07777 : 0666 & ~CreationMask();
  file->owner = file->replaces ? existing.st_uid : ::geteuid();
  file->group = file->replaces ? existing.st_gid : ::getegid();
  const int descriptor = ::open(file->temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor < 0)
  {
    error = "cannot write " + target + ": " + std::strerror(errno);
    return nullptr;
  }
  ::close(descriptor);
  file->TakeFinalMode();
  return file;
}

PendingFile::PendingFile(std::string given, std::string linked, std::string made, int madeLock)
    : target(std::move(given))
    , destination(std::move(linked))
    , folder(std::move(made))
    , folderLock(madeLock)
    , temporary(folder + "/output")
{
}

PendingFile::~PendingFile()
{
  WithoutInterrupt(
      [&]
      {
        RemoveAll(folder);
        ForgetTemporary(folder);
      });
  ::close(folderLock);
}

void PendingFile::TakeFinalMode() const
{
  // The replacement keeps the owner where the process may give it (the superuser), then the
  // mode, which a change of owner may have cleared bits of.
  if (replaces && ::geteuid() == 0) (void)!::chown(temporary.c_str(), owner, group);
  ::chmod(temporary.c_str(), mode);
}

bool CommitTogether(std::span<PendingFile* const> files, std::string& error)
{
  // The data first, outside the section no signal enters: it may take a while, and changes
  // nothing anyone sees.
  for (PendingFile* file : files)
  {
    // Whoever wrote the file may have made it anew.
    file->TakeFinalMode();
    if (!SyncToDisk(file->temporary))
    {
      error = "cannot write " + file->target + ": " + std::strerror(errno);
      return false;
    }
  }
  bool done = true;
  WithoutInterrupt(
      [&]
      {
        // A hard link keeps each replaced file but the last until all are in place, to put back
        // on failure.
        std::vector<std::string> kept(files.size());
        std::size_t renamed = 0;
        for (; renamed < files.size(); ++renamed)
        {
          PendingFile& file = *files[renamed];
          if (renamed + 1 < files.size() && !file.keepExisting && ::access(file.destination.c_str(), F_OK) == 0)
          {
            kept[renamed] = file.folder + "/replaced";
            // A file system without hard links (FAT) gets a copy.
            std::error_code copied;
            if (::link(file.destination.c_str(), kept[renamed].c_str()) != 0 &&
                !fs::copy_file(file.destination, kept[renamed], copied))
            {
              error = "cannot write " + file.target + ": " + copied.message();
              kept[renamed].clear();
              break;
            }
          }
          const bool moved = file.keepExisting ? RenameIfFree(file.temporary, file.destination)
                                               : std::rename(file.temporary.c_str(), file.destination.c_str()) == 0;
          if (!moved)
          {
            const int failure = errno;
            error.clear();
            // A file that came meanwhile is refused as one there from the start.
            if (file.keepExisting && failure == EEXIST) (void)CheckNothingThere(file.target, error);
            if (error.empty()) error = "cannot write " + file.target + ": " + std::strerror(failure);
            break;
          }
        }
        done = renamed == files.size();
        if (done)
        {
          // The new names on the disk. The files are in place whatever comes of it: a folder
          // that cannot be written back now is on the file system's own schedule.
          std::vector<std::string> parents;
          for (PendingFile* file : files)
            if (const std::string parent = ParentOf(file->destination);
                std::find(parents.begin(), parents.end(), parent) == parents.end())
              parents.push_back(parent);
          for (const std::string& parent : parents) (void)SyncToDisk(parent);
          return;
        }
        // Last renamed first: each target as it was before.
        for (std::size_t i = renamed; i-- > 0;)
        {
          if (kept[i].empty())
            ::unlink(files[i]->destination.c_str());
          else
            std::rename(kept[i].c_str(), files[i]->destination.c_str());
        }
      });
  return done;
}

} // namespace kit::render
