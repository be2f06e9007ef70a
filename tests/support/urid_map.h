#pragma once
// A host's URID map for the LV2 tests: URIs to numbers from 1, the same number for the same URI.

#include <lv2/urid/urid.h>

#include <string>
#include <vector>

namespace kit::test
{

// URIs to numbers, as a host's map does; numbers start at 1.
class UridMap
{
public:
  UridMap()
  {
    map.handle = this;
    map.map = [](LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*>(handle)->Map(uri); };
    unmap.handle = this;
    unmap.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID urid)
    { return static_cast<UridMap*>(handle)->Unmap(urid); };
  }
  UridMap(const UridMap&) = delete;
  UridMap& operator=(const UridMap&) = delete;

  LV2_URID Map(const char* uri)
  {
    for (std::size_t i = 0; i < uris.size(); ++i)
      if (uris[i] == uri) return LV2_URID(i + 1);
    uris.emplace_back(uri);
    return LV2_URID(uris.size());
  }
  // The URI of a number, null for one never handed out.
  const char* Unmap(LV2_URID urid) const { return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr; }
  LV2_URID_Map* Feature() noexcept { return &map; }
  LV2_URID_Unmap* UnmapFeature() noexcept { return &unmap; }

private:
  std::vector<std::string> uris;
  LV2_URID_Map map {};
  LV2_URID_Unmap unmap {};
};

} // namespace kit::test
