/*
 * Cuts the compared slots out of an entry; one that ends before they start gives an empty key
 * instead of throwing.
 */
#include "core/duplicate_set.h"

std::string_view duplicateKey(IndexKind kind, std::string_view entry) {
  const std::size_t start = kind == IndexKind::Web ? NAME_WIDTH : 0;
  const std::size_t width = kind == IndexKind::Web ? ADDRESS_WIDTH : NAME_WIDTH + ADDRESS_WIDTH;
  return entry.size() >= start ? entry.substr(start, width) : std::string_view();
}
