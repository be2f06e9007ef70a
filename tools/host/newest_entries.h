// The newest entries of a list that would otherwise grow for as long as a host runs: up to a
// limit they are all kept, past it each new one takes the place of the oldest, so the storage
// stops growing once the limit is reached. Not synchronised: its owner guards it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kit::host
{

template <class Entry>
class NewestEntries
{
public:
  explicit NewestEntries(std::size_t maximum) noexcept
      : limit(maximum)
  {
  }

  void Add(Entry entry)
  {
    if (limit == 0) return;
    if (entries.size() < limit)
    {
      // Grown by doubling, but never past the limit.
      if (entries.size() == entries.capacity())
        entries.reserve(std::min(limit, std::max<std::size_t>(16, 2 * entries.size())));
      entries.push_back(std::move(entry));
      return;
    }
    entries[oldest] = std::move(entry);
    oldest = (oldest + 1) % limit;
  }

  // Oldest first.
  [[nodiscard]] std::vector<Entry> InOrder() const
  {
    std::vector<Entry> ordered;
    ordered.reserve(entries.size());
    ordered.insert(ordered.end(), entries.begin() + std::ptrdiff_t(oldest), entries.end());
    ordered.insert(ordered.end(), entries.begin(), entries.begin() + std::ptrdiff_t(oldest));
    return ordered;
  }

  void Clear() noexcept
  {
    entries.clear();
    oldest = 0;
  }

private:
  std::size_t limit;
  std::vector<Entry> entries;
  std::size_t oldest = 0; // where the next entry goes once the limit is reached
};

} // namespace kit::host
