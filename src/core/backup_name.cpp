/*
 * Builds the backup path from the text alone, looking for the dot only after the last slash, so
 * dotted folder names stay whole.
 */
#include "core/backup_name.h"

std::string backupName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t bare = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = path.find('.', bare);
  if (dot == std::string_view::npos) return std::string(path) + ".bak";
  return std::string(path.substr(0, dot + 1)) + "bak";
}
