#include "tools/render/pending_file.h"

#include "tools/render/interrupt_cleanup.h"
#include "tools/render/output_paths.h"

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

// A fresh, private folder ".name.XXXXXX" beside path, so that a rename out of it stays on one
// file system. Empty on failure, errno set.
std::string MakeFolderBeside(const std::string& path)
{
  const fs::path file(path);
  const fs::path parent = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::string name = ".";
  name += file.filename().string();
  name += ".XXXXXX";
  std::string pattern = (parent / name).string();
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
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
  std::string folder;
  int failure = 0;
  // Registered as it is made, so that a stop signal in between still finds it.
  WithoutInterrupt(
      [&]
      {
        folder = MakeFolderBeside(destination);
        failure = errno;
        if (!folder.empty()) RegisterTemporary(folder);
      });
  if (folder.empty())
  {
    error = "cannot write " + target + ": " + std::strerror(failure);
    return nullptr;
  }
  std::unique_ptr<PendingFile> file(new PendingFile(target, destination, folder));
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

PendingFile::PendingFile(std::string given, std::string linked, std::string made)
    : target(std::move(given))
    , destination(std::move(linked))
    , folder(std::move(made))
    , temporary((fs::path(folder) / fs::path(destination).filename()).string())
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
          // Whoever wrote the file may have made it anew.
          file.TakeFinalMode();
          if (renamed + 1 < files.size() && ::access(file.destination.c_str(), F_OK) == 0)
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
          if (std::rename(file.temporary.c_str(), file.destination.c_str()) != 0)
          {
            error = "cannot write " + file.target + ": " + std::strerror(errno);
            break;
          }
        }
        done = renamed == files.size();
        if (!done)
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
