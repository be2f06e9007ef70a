#pragma once
// Everything under a folder, hidden entries included, links not followed: what a test compares
// before and after a run to prove that nothing else was touched.

#include "render/audio_files.h"

#include <filesystem>
#include <map>
#include <string>

#include <sys/stat.h>

namespace kit::render
{

struct Entry
{
  char kind = '?'; // f file, d folder, l link, p pipe
  std::string bytes;
  unsigned mode = 0;
  std::string link;

  bool operator==(const Entry&) const = default;
};

// Everything under root, by relative path, links not followed.
inline std::map<std::string, Entry> Contents(const std::filesystem::path& root)
{
  std::map<std::string, Entry> contents;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root))
  {
    struct stat status
    {
    };
    if (::lstat(item.path().c_str(), &status) != 0) continue;
    Entry entry;
    entry.mode = status.st_mode & 07777;
    if (S_ISLNK(status.st_mode))
    {
      entry.kind = 'l';
      entry.link = std::filesystem::read_symlink(item.path()).string();
    }
    else if (S_ISDIR(status.st_mode))
      entry.kind = 'd';
    else if (S_ISFIFO(status.st_mode))
      entry.kind = 'p';
    else
    {
      entry.kind = 'f';
      entry.bytes = FileBytes(item.path());
    }
    contents[item.path().lexically_relative(root).string()] = entry;
  }
  return contents;
}

} // namespace kit::render
