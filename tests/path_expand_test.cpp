// SPDX-License-Identifier: MIT
#include "chooser/path_expand.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/in_directory.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

// A tree with a link to a directory two levels down: w/L -> w/a/b.
class Expand : public ::testing::Test {
 protected:
  Expand() {
    std::filesystem::create_directories(top + "/a/b");
    dir.Write("f.bin", "top");
    dir.Write("a/f.bin", "beside the link's target");
    std::filesystem::create_directory_symlink(top + "/a/b", top + "/L");
  }
  test::TempDir dir;
  const std::string top = std::filesystem::canonical(dir.Path()).string();
};

TEST_F(Expand, ResolvesTheDirectoryPartAsTheSystemDoes) {
  struct Case {
    const char* name;
    const char* directory;  // below the tree's top
    std::string expanded;   // below the tree's top, or absolute where it begins with "/"
  } cases[] = {
      {"f.bin", "", "/f.bin"},
      {"../f.bin", "/a", "/f.bin"},
      {"./a/./b/x", "", "/a/b/x"},
      {"a//b/", "", "/a/b"},
      {"..", "/a/b", "/a"},
      {"L/../f.bin", "", "/a/f.bin"},  // the link's parent, not the link's own directory
      {"L/x.bin", "", "/a/b/x.bin"},
      {"L/..", "", "/a"},
      {"L/../*.bin", "", "/a/*.bin"},  // a pattern's directory alike
      {"Mixed.Case.TXT", "/a", "/a/Mixed.Case.TXT"},
      // The system cannot go through a directory that is not there: neither may the program.
      {"missing/../f.bin", "", "/missing/../f.bin"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExpandPath(c.name, top + c.directory), top + c.expanded) << c.name;
  }
  EXPECT_EQ(ExpandPath("/", "/"), "/");
  EXPECT_EQ(ExpandPath("a.bin", "/"), "/a.bin") << "one slash at the root";
  EXPECT_EQ(ExpandPath("../../../../../../../../..", top), "/");
  EXPECT_EQ(ExpandPath(top + "/L/../f.bin", "/"), top + "/a/f.bin") << "an absolute name alike";
}

TEST_F(Expand, TheEditorOpensTheFileThatOtherProgramsOpenByTheName) {
  const test::InDirectory inside(top);
  test::Session run;
  run.Run("L/../f.bin");
  EXPECT_EQ(run.Ed.State.FileName, top + "/a/f.bin");
  EXPECT_EQ(run.Row(6, 70, 77), "beside t");
}

}  // namespace
}  // namespace quor
