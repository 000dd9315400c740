// The duplicate rule of typed entries (findDuplicate in core/entry_rules.h)
// for many entries at once: the slots each kind compares, kept in a hash set,
// so that importing thousands of entries is not a quadratic walk.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "core/index_store.h"

// The bytes the rule compares: Web the Address slot, E-mail the Name and
// Address slots together.
std::string_view duplicateKey(IndexKind kind, std::string_view entry);

class DuplicateSet {
 public:
  explicit DuplicateSet(IndexKind kind) : kind_(kind) {}
  void insert(const IndexEntry& entry) { keys_.emplace(duplicateKey(kind_, entry)); }
  bool contains(const IndexEntry& entry) const {
    return keys_.count(std::string(duplicateKey(kind_, entry))) > 0;
  }

 private:
  IndexKind kind_;
  std::unordered_set<std::string> keys_;
};
