/*
 * Tries library names in turn and looks symbols up in the one that loads; status() reads the
 * failure text left behind, so ask it after the last bind.
 */
#include "core/symbol_table.h"

#include <dlfcn.h>

SymbolTable::SymbolTable(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    library_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library_) {
      name_ = name;
      return;
    }
    if (!name_.empty()) name_ += " or ";
    name_ += name;
  }
  // dlerror tells of the latest failure, so after several names only the last one's reason is
  // kept.
  const char* why = ::dlerror();
  missing_ = why ? why : name_ + ": not found";
}

void* SymbolTable::find(const char* name) {
  if (!library_) return nullptr;
  void* symbol = ::dlsym(library_, name);
  if (!symbol && missing_.empty()) missing_ = name_ + " has no " + name;
  return symbol;
}

Status SymbolTable::status() const {
  if (missing_.empty()) return done();
  return Error{ErrorKind::CannotOpen, 0, missing_};
}
