// Libraries opened while the program runs: the first name that loads, its
// functions taken by name, and what is missing said in one error.
#include "core/symbol_table.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(SymbolTable, TakesFunctionsFromTheFirstLibraryThatLoads) {
  SymbolTable table({"liblinkdex-no-such-library.so.9", "libc.so.6"});
  decltype(&std::strlen) length = nullptr;
  table.bind(length, "strlen");
  ASSERT_TRUE(table.status().ok());
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length("four"), 4u);
}

TEST(SymbolTable, AMissingLibraryOrSymbolIsOneErrorThatNamesIt) {
  const struct {
    const char* name;
    const char* library;
    const char* symbol;
    const char* said;
  } cases[] = {
      {"no library", "liblinkdex-no-such-library.so.9", "strlen",
       "liblinkdex-no-such-library.so.9"},
      {"no symbol", "libc.so.6", "linkdex_no_such_function",
       "libc.so.6 has no linkdex_no_such_function"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SymbolTable table({c.library});
    void (*function)() = +[] {};
    table.bind(function, c.symbol);
    EXPECT_EQ(function, nullptr);
    // A later symbol that is there does not hide the missing one.
    decltype(&std::strlen) length = nullptr;
    table.bind(length, "strlen");
    const Status status = table.status();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().kind, ErrorKind::CannotOpen);
    EXPECT_NE(status.error().what.find(c.said), std::string::npos) << status.error().what;
  }
}
