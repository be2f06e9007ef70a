// The records of Ombrix's own CLAP extensions, one in each extension's source, for the lookup
// that offers them (plugin/ombrix_extensions.cpp).
#pragma once

#include "plugin/ombrix_editor_picture.h"
#include "plugin/ombrix_seed.h"

namespace kit::ui
{

[[nodiscard]] const clap_plugin_ombrix_seed_t& SeedExtension() noexcept;
[[nodiscard]] const clap_plugin_ombrix_editor_picture_t& EditorPictureExtension() noexcept;

} // namespace kit::ui
