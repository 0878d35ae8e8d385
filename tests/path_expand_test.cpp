#include "chooser/path_expand.h"

#include <gtest/gtest.h>

namespace quor {
namespace {

TEST(ExpandPath, ResolvesComponentsAsText) {
  struct Case {
    const char* name;
    const char* directory;
    const char* expanded;
  } cases[] = {
      {"data.bin", "/home/user", "/home/user/data.bin"},
      {"/etc/hosts", "/home/user", "/etc/hosts"},
      {"../data.bin", "/home/user", "/home/data.bin"},
      {"./a/./b", "/w", "/w/a/b"},
      {"..", "/w/sub", "/w"},
      {"../../..", "/w", "/"},
      {"/../x", "/w", "/x"},
      {"a//b/", "/w", "/w/a/b"},
      {"link/../f", "/w", "/w/f"},  // no link is followed
      {"Mixed.Case.TXT", "/", "/Mixed.Case.TXT"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandPath(c.name, c.directory), c.expanded) << c.name;
}

}  // namespace
}  // namespace quor
