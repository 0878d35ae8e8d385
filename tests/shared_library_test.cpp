// SPDX-License-Identifier: MIT
// The libraries loaded by name when first needed: what is missing is named,
// and nothing taken from a library that failed is offered as usable.
#include <gtest/gtest.h>

#include <string>

#include "checksum/shared_library.h"

namespace quor {
namespace {

struct Table {
  int (*First)(const char*) = nullptr;
  int (*Second)(const char*) = nullptr;
};

TEST(SharedLibrary, SaysWhyWhenTheLibraryOrAFunctionIsMissing) {
  struct Case {
    const char* Soname;
    const char* Second;
    std::string Why;  // the start of the reason; "" when loaded
  } cases[] = {
      {"libc.so.6", "atoi", ""},
      {"libc.so.6", "quor_no_such_function", "libc.so.6 has no quor_no_such_function"},
      {"libquor-no-such-library.so.0", "atoi", "libquor-no-such-library.so.0: cannot open shared object file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Soname) + " " + c.Second);
    SharedLibrary library(c.Soname);
    Table table;
    library.Take("atoi", table.First).Take(c.Second, table.Second);
    std::string why = "unchanged";
    const Table* ready = library.Ready(table, why);
    if (c.Why.empty()) {
      ASSERT_EQ(ready, &table);
      EXPECT_EQ(why, "unchanged");
      EXPECT_EQ(ready->Second("42"), 42);
    } else {
      EXPECT_EQ(ready, nullptr);
      EXPECT_EQ(why.rfind(c.Why, 0), 0u) << why;
    }
  }
}

}  // namespace
}  // namespace quor
