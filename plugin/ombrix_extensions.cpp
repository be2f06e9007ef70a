/*
 * Answers the host's extension queries with the seed or editor-picture table, and any other id
 * with null.
 */
#include "plugin/ombrix.h"
#include "plugin/extension_records.h"

namespace kit::ui
{

const void* Ombrix::PluginSpecificExtension(std::string_view id)
{
  if (id == CLAP_EXT_OMBRIX_SEED) return &SeedExtension();
  if (id == CLAP_EXT_OMBRIX_EDITOR_PICTURE) return &EditorPictureExtension();
  return nullptr;
}

} // namespace kit::ui
