// A shared library opened while the program runs and the functions taken
// from it by name, for libraries whose loading at start-up would cost more
// than the few commands that need them.
#pragma once

#include <initializer_list>
#include <string>

#include "core/result.h"

class SymbolTable {
 public:
  // Opens the first of names that loads. The library stays loaded for the
  // rest of the run: the functions taken from it may be kept anywhere.
  explicit SymbolTable(std::initializer_list<const char*> names);

  // Sets function to the library's symbol name; nullptr when the library did
  // not open or has no such symbol (the first one missing is remembered).
  template <typename F>
  void bind(F& function, const char* name) {
    function = reinterpret_cast<F>(find(name));
  }

  // Done when the library opened and every bound symbol was there; else
  // CannotOpen with what was missing ("libcups.so.2: cannot open ...", or
  // "libcups.so.2 has no cupsGetDest").
  Status status() const;

 private:
  void* find(const char* name);

  void* library_ = nullptr;
  std::string name_;     // the library that opened, or the names tried
  std::string missing_;  // why the table is incomplete; empty while it is whole
};
