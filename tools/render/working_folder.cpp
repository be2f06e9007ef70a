#include "tools/render/working_folder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit::render
{

namespace
{

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = ".ombrix-pending.";
constexpr std::size_t kUniqueLength = 6; // mkdtemp's XXXXXX

// A process as a working folder's name records it.
struct Maker
{
  unsigned long long pid = 0;
  unsigned long long start = 0; // clock ticks after boot
};

// Process pid's start time and whether it has ended (a zombie, not yet reaped); false when
// there is no such process to read.
bool ReadProcess(unsigned long long pid, unsigned long long& start, bool& ended)
{
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command's name, in parentheses, may hold spaces and parentheses of its own; the fields
  // after it begin with the third, the state, and the start time is the 22nd.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  std::string_view rest = std::string_view(text).substr(close + 1);
  for (int field = 3; field <= 22; ++field)
  {
    const std::size_t begin = rest.find_first_not_of(' ');
    if (begin == std::string_view::npos) return false;
    rest.remove_prefix(begin);
    const std::string_view value = rest.substr(0, rest.find(' '));
    if (field == 3) ended = value == "Z" || value == "X";
    if (field == 22)
    {
      const auto [end, code] = std::from_chars(value.data(), value.data() + value.size(), start);
      return code == std::errc() && end == value.data() + value.size();
    }
    rest.remove_prefix(value.size());
  }
  return false;
}

unsigned long long OwnStart()
{
  static const unsigned long long start = []
  {
    unsigned long long ticks = 0;
    bool ended = false;
    return ReadProcess(static_cast<unsigned long long>(::getpid()), ticks, ended) ? ticks : 0;
  }();
  return start;
}

// ".ombrix-pending.<pid>.<start>.XXXXXX" read back; false for any other name.
bool ParseName(std::string_view name, Maker& maker)
{
  if (!name.starts_with(kPrefix)) return false;
  name.remove_prefix(kPrefix.size());
  const auto number = [&](unsigned long long& value)
  {
    const auto [end, code] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (code != std::errc() || end == name.data() + name.size() || *end != '.') return false;
    name.remove_prefix(std::size_t(end - name.data()) + 1);
    return true;
  };
  return number(maker.pid) && number(maker.start) && maker.pid > 0 && name.size() == kUniqueLength &&
         std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

bool StillRunning(const Maker& maker)
{
  unsigned long long start = 0;
  bool ended = false;
  return ReadProcess(maker.pid, start, ended) && !ended && start == maker.start;
}

void RemoveIfAbandoned(const fs::path& path, const Maker& maker)
{
  const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return;
  struct stat status
  {
  };
  // Another user's folder is not this run's to judge. A held lock means its maker runs, seen
  // from here or not; a free one (or a file system without locks) still leaves the folder to a
  // maker that runs, which has made it and not yet locked it.
  const bool own = ::fstat(folder, &status) == 0 && status.st_uid == ::geteuid();
  if (own && (::flock(folder, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) && !StillRunning(maker))
  {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  ::close(folder);
}

} // namespace

WorkingFolder MakeWorkingFolder(const std::string& parent)
{
  const std::string name =
      std::string(kPrefix) + std::to_string(::getpid()) + "." + std::to_string(OwnStart()) + ".XXXXXX";
  // A run that took this process for ended (from another process-id namespace) may remove the
  // folder before it is locked: then another is made.
  for (int attempt = 0; attempt < 4; ++attempt)
  {
    std::string path = (fs::path(parent) / name).string();
    if (!::mkdtemp(path.data())) return {};
    const int lock = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock < 0)
    {
      if (errno == ENOENT) continue;
      const int failure = errno;
      ::rmdir(path.c_str());
      errno = failure;
      return {};
    }
    // A file system without locks (some network ones) leaves the name's process to speak alone.
    (void)::flock(lock, LOCK_EX);
    struct stat status
    {
    };
    if (::fstat(lock, &status) == 0 && status.st_nlink > 0) return { std::move(path), lock };
    ::close(lock);
  }
  errno = EAGAIN;
  return {};
}

void RemoveAbandonedWorkingFolders(const std::string& parent)
{
  static std::mutex mutex; // guards looked
  static std::set<std::string> looked;
  {
    const std::lock_guard guard(mutex);
    if (!looked.insert(parent).second) return;
  }
  std::error_code code;
  for (fs::directory_iterator entry(parent, code), end; !code && entry != end; entry.increment(code))
  {
    Maker maker;
    if (ParseName(entry->path().filename().string(), maker)) RemoveIfAbandoned(entry->path(), maker);
  }
}

} // namespace kit::render
