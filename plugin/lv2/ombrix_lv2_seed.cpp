#include "plugin/lv2/ombrix_lv2_seed.h"

#include "lv2/lv2_uris.h"
#include "plugin/ombrix.h"

namespace kit::ui
{

namespace
{

bool SetSeed(LV2_Handle instance, std::uint32_t seed)
{
  auto* ombrix = dynamic_cast<Ombrix*>(static_cast<ILv2Binding*>(instance));
  return ombrix && ombrix->SetDitherSeed(seed);
}

constexpr LV2_Ombrix_Seed kSeedExtension { &SetSeed };

} // namespace

const void* OmbrixLv2Extension(std::string_view uri) noexcept
{
  return uri == kLv2SeedUri ? &kSeedExtension : nullptr;
}

bool Ombrix::SetDitherSeed(std::uint32_t seed)
{
  // The engine belongs to the audio thread from activation on.
  if (IsActive()) return false;
  processor.Reseed(seed);
  return true;
}

} // namespace kit::ui
