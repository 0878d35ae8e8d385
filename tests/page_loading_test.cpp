// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "editor/quorlin.h"
#include "pagefile/page_access.h"
#include "support/script_terminal.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::CountingBytes;
using test::ScriptTerminal;
using test::TempDir;

// Opens files of chosen sizes and calls GoToPage directly, with no keys played, to check which
// bytes and which state a page load changes. The table covers empty, partial and full last pages;
// the two tests after it cover offsets beyond 32 bits and requests that must load nothing. The
// cases for page 0 need OpenEditFile to leave that page unloaded, because going to the loaded page
// does not read it again.
struct Loading {
  int64_t size;
  int64_t page;
  int64_t lastPage;
  int16_t pageLength;
};

void PrintTo(const Loading& c, std::ostream* os) {
  *os << "page " << c.page << " of a file of " << c.size << " bytes: last page " << c.lastPage << ", "
      << c.pageLength << " bytes on it";
}

class PageLoadingTest : public ::testing::TestWithParam<Loading> {
 protected:
  // Members are built in this order and each of the last three refers to the one before it, so the
  // order must stay.
  TempDir dir;
  ScriptTerminal term;
  Console con{term};
  Quorlin q{con};
  Editor& ed = q.Ed;
};

TEST_P(PageLoadingTest, LengthLastPageAndBytes) {
  const auto& c = GetParam();
  const std::string bytes = CountingBytes(static_cast<size_t>(c.size));
  OpenEditFile(ed, dir.Write("f.bin", bytes));
  auto& s = ed.State;
  EXPECT_EQ(s.FileSize, c.size);
  EXPECT_EQ(s.LastPage, c.lastPage);

  s.PageBuffer.fill(0xEE);  // what a short read must leave alone
  // Both buffers start out alike, and the byte loop looks at PageBuffer alone; their equality
  // after the load shows that DiskPage took the same bytes.
  s.DiskPage = s.PageBuffer;
  // Four different nonzero values, so that a reset to 0 and a field left alone can be told apart.
  s.PreviousColumn = 5;
  s.PreviousRow = 9;
  s.CursorColumn = 3;
  s.CursorRow = 7;
  GoToPage(ed, c.page);
  EXPECT_EQ(s.LoadedPage, c.page);
  EXPECT_EQ(s.CurrentPage, c.page);
  EXPECT_EQ(s.PageLength, c.pageLength);
  for (int i = 0; i < PAGE_SIZE; ++i) {
    // Page 1 of 255 bytes holds 127: bytes 0 to 126 come from file offsets 128 to 254, and byte
    // 127 keeps its 0xEE.
    const uint8_t expected =
        i < c.pageLength ? static_cast<uint8_t>(bytes[static_cast<size_t>(c.page * PAGE_SIZE + i)]) : 0xEE;
    ASSERT_EQ(s.PageBuffer[static_cast<size_t>(i)], expected) << "byte " << i;
  }
  EXPECT_EQ(s.DiskPage, s.PageBuffer);
  EXPECT_EQ(s.PreviousColumn, 0);
  EXPECT_EQ(s.PreviousRow, 0);
  EXPECT_EQ(s.CursorColumn, 3) << "loading leaves the cursor to the caller";
  EXPECT_EQ(s.CursorRow, 7);
}

INSTANTIATE_TEST_SUITE_P(FileSizes, PageLoadingTest,
                         ::testing::Values(Loading{0, 0, 0, 0}, Loading{1, 0, 0, 1},
                                           Loading{255, 0, 1, 128}, Loading{255, 1, 1, 127},
                                           Loading{256, 1, 1, 128}, Loading{300, 0, 2, 128},
                                           Loading{300, 1, 2, 128}, Loading{300, 2, 2, 44}),
                         [](const auto& param_info) {
                           return "size" + std::to_string(param_info.param.size) + "page" +
                                  std::to_string(param_info.param.page);
                         });

TEST(PageLoading, SparseFileBeyondFourGigabytes) {
  TempDir dir;
  const int64_t size = 20LL * 1024 * 1024 * 1024 + 77;  // 20 GiB and a partial last page
  const std::string path = dir.Sparse("disk.img", size);
  // The last page starts at 20 GiB exactly, so size - 3 is byte 74 of its 77.
  test::WriteAt(path, size - 3, "END");
  test::WriteAt(path, 5LL * 1024 * 1024 * 1024, "mid");
  ScriptTerminal term;
  Console con(term);
  Quorlin q{con};
  Editor& ed = q.Ed;
  OpenEditFile(ed, path);
  auto& s = ed.State;
  EXPECT_EQ(s.FileSize, size);
  EXPECT_EQ(s.LastPage, (size - 1) / 128);
  GoToPage(ed, s.LastPage);
  EXPECT_EQ(s.PageLength, 77);
  EXPECT_EQ(std::string(s.PageBuffer.begin() + 74, s.PageBuffer.begin() + 77), "END");
  // This is page 41943040. The page number fits in 32 bits but its byte offset does not, so a
  // narrowed product would read the wrong place.
  GoToPage(ed, 5LL * 1024 * 1024 * 1024 / 128);
  EXPECT_EQ(s.PageLength, 128);
  EXPECT_EQ(std::string(s.PageBuffer.begin(), s.PageBuffer.begin() + 3), "mid");
}

TEST(PageLoading, LoadingTheLoadedPageChangesNothing) {
  TempDir dir;
  ScriptTerminal term;
  Console con(term);
  Quorlin q{con};
  Editor& ed = q.Ed;
  OpenEditFile(ed, dir.Write("f.bin", CountingBytes(300)));
  GoToPage(ed, 1);
  // A load sets this to 0, so the 4 surviving shows that neither call below loaded a page.
  ed.State.PreviousColumn = 4;
  GoToPage(ed, -1);
  EXPECT_EQ(ed.State.LoadedPage, 1) << "a negative page loads nothing";
  EXPECT_EQ(ed.State.PreviousColumn, 4);
  // Reading the page again would bring back the file's byte and lose this unsaved change.
  ed.State.PageBuffer[0] = 0x55;  // an edit
  GoToPage(ed, 1);
  EXPECT_EQ(ed.State.PageBuffer[0], 0x55);
  EXPECT_EQ(ed.State.PreviousColumn, 4);
  EXPECT_EQ(term.Presents(), 0) << "nothing was asked";
}

}  // namespace
}  // namespace quor
