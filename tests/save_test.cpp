// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "core/stop.h"
#include "pagefile/page_access.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::CountingBytes;
using test::Session;
using test::TempDir;

// Runs the editor on temporary files and checks what reaches the disk when a changed page is left,
// by quitting or by moving to another page. The tests compare the file with a copy of its original
// bytes, altered only where a yes should have stored something. Each question rings the bell once,
// so BellCount tells how many were asked. The failure tests make the system refuse the write,
// through the process's file size limit or a swapped descriptor, and check the error report and
// that the old bytes survive.
struct SaveCase {
  int64_t fileSize;
  // Empty for page 0, where the editor starts.
  const char* toPage;  // keys that reach the page to change
  int64_t page;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SaveCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SaveCase& c, std::ostream* os) {
  *os << "page " << c.page << " of a file of " << c.fileSize << " bytes, reached with "
      << ::testing::PrintToString(std::string(c.toPage));
}

// The change is made on the page, then the user quits and answers the save question.
class SaveOnQuit : public ::testing::TestWithParam<std::tuple<SaveCase, std::string>> {};

TEST_P(SaveOnQuit, OnlyYesWritesThePageInPlace) {
  const auto& [where, answer] = GetParam();
  TempDir dir;
  const std::string original = CountingBytes(static_cast<size_t>(where.fileSize));
  const std::string path = dir.Write("f.bin", original);
  // F2 F2 goes from hex to text mode, so Z is stored as a character. F10 y confirms the quit, and
  // the last key answers the save question.
  Session run(std::string(where.toPage) + " F2 F2 Z F10 y " + answer);
  const auto out = run.Run(path);
  // The program ended by itself before it wanted a key beyond the script. A second save question
  // would have run the script out.
  EXPECT_FALSE(out.ScriptRanOut) << "the save question is asked exactly once";
  EXPECT_FALSE(out.Stopped);
  EXPECT_EQ(run.Con.BellCount(), 2) << "the quit and the save question";

  std::string expected = original;
  // The other answers must leave the file alone and still end the program. That includes Esc,
  // which at a page change keeps the user on the page instead.
  const bool yes = std::string(answer) == "y" || std::string(answer) == "Y";
  // A page is 128 bytes and the cursor starts on its first one, so on page 2 the Z lands at offset
  // 256.
  if (yes) expected[static_cast<size_t>(where.page * 128)] = 'Z';
  // A short last page must be written at its own length: page 2 of 300 bytes holds 44, and writing
  // all 128 would grow the file to 384.
  EXPECT_EQ(test::SizeOf(path), where.fileSize);
  EXPECT_EQ(test::ReadAll(path), expected) << answer;
}

// Five places times seven answers make 35 tests. The sizes 300, 255 and 1 end in short pages of
// 44, 127 and 1 bytes; 256 ends on a full one.
INSTANTIATE_TEST_SUITE_P(
    Answers, SaveOnQuit,
    ::testing::Combine(::testing::Values(SaveCase{256, "", 0}, SaveCase{256, "PgDn", 1}, SaveCase{300, "PgDn PgDn", 2},
                                         SaveCase{255, "PgDn", 1}, SaveCase{1, "", 0}),
                       ::testing::Values("Y", "y", "N", "Enter", "Space", "F1", "Esc")),
    [](const auto& param_info) {
      // Test names have to be unique and free of spaces and punctuation, so they are built from
      // the numbers and the key name, as in Page2Of300_Enter.
      const SaveCase& where = std::get<0>(param_info.param);
      return "Page" + std::to_string(where.page) + "Of" + std::to_string(where.fileSize) + "_" +
             std::get<1>(param_info.param);
    });

TEST(SavePage, LeavingAChangedPageAsksAndWritesOnYes) {
  TempDir dir;
  const std::string original = CountingBytes(300);
  const std::string path = dir.Write("f.bin", original);
  // Ctrl-Home leaves page 2 for page 0, which raises the question without a quit. A and B go to
  // offsets 256 and 257.
  Session run("PgDn PgDn F2 F2 A B Ctrl-Home y");
  run.Run(path);
  std::string expected = original;
  expected[256] = 'A';
  expected[257] = 'B';
  EXPECT_EQ(test::ReadAll(path), expected);
  EXPECT_EQ(test::SizeOf(path), 300);
  EXPECT_EQ(run.Ed.State.LoadedPage, 0);
  EXPECT_EQ(run.Con.BellCount(), 1);
}

TEST(SavePage, EscKeepsTheEditsAndAsksAgain) {
  TempDir dir;
  const std::string original = CountingBytes(256);
  const std::string path = dir.Write("f.bin", original);
  // With eight bytes to a row, Down Right reaches offset 9. The digits 4 1 store 0x41 there and
  // step the cursor on to 10, and Esc then refuses the page change.
  Session run("Down Right 4 1 PgDn Esc");
  run.Run(path);
  const auto& s = run.Ed.State;
  EXPECT_EQ(s.LoadedPage, 0);
  EXPECT_EQ(s.CurrentPage, 0) << "put back onto the page in memory";
  EXPECT_EQ(s.PageBuffer[9], 0x41);
  EXPECT_EQ(s.CursorOffset, 10) << "the cursor keeps its place";
  // Hex cells start at column 9 and are three columns apart, and grid row 0 is screen row 6, so
  // offset 9 is drawn at column 12 of row 7.
  EXPECT_EQ(run.Attr(12, 7), 15) << "the change mark stays";
  EXPECT_EQ(run.Row(4, 58, 66), "       10");
  EXPECT_EQ(run.Row(23, 3, 9), "F1-Help");

  // The Down after Esc shows that editing goes on as before. The row it reaches, 2, is kept when N
  // drops the change and page 1 is loaded.
  Session again("Down Right 4 1 PgDn Esc Down PgDn N");
  again.Run(path);
  EXPECT_EQ(again.Con.BellCount(), 2) << "asked again on the next page change";
  EXPECT_EQ(again.Ed.State.LoadedPage, 1);
  EXPECT_EQ(again.Ed.State.CursorRow, 2);
  EXPECT_EQ(test::ReadAll(path), original);
}

TEST(SavePage, DownOnTheLastRowRefusedKeepsTheNewRow) {
  TempDir dir;
  Session run("End 4 Esc Down Esc");
  run.Run(dir.Write("f.bin", CountingBytes(256)));
  EXPECT_EQ(run.Ed.State.CurrentPage, 0);
  EXPECT_EQ(run.Ed.State.CursorRow, 0) << "Down on row 15 refused leaves the cursor on row 0 of the same page";
  EXPECT_EQ(run.Ed.State.CursorColumn, 7);
}

TEST(SavePage, AByteTypedBackToItsValueAsksNothing) {
  // This relies on the first byte of the file being 0: 41 and then 00 put the old value back. A
  // page counts as changed by its bytes, not by keys having been typed.
  TempDir dir;
  Session run("4 1 Left 0 0 PgDn");
  run.Run(dir.Write("f.bin", CountingBytes(256)));
  EXPECT_EQ(run.Con.BellCount(), 0);
  EXPECT_EQ(run.Ed.State.LoadedPage, 1);
}

TEST(SavePage, QuitWithAnUnchangedPageAsksOnlyOnce) {
  TempDir dir;
  Session run("F10 y");
  const auto out = run.Run(dir.Write("f.bin", "abc"));
  EXPECT_FALSE(out.ScriptRanOut);
  EXPECT_EQ(run.Con.BellCount(), 1);
}

// A file whose writes fail in a known way, and the report that ends the program.
class FailingWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);  // the write must fail, not kill the test
  }
  // The limit and the signal handler belong to the whole process, so leaving them altered would
  // reach into tests that run later.
  void TearDown() override {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  static void LimitFileSize(rlim_t bytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered. An unprivileged process may raise that again up to the hard
    // limit, but could not undo a lowered hard limit.
    limit.rlim_cur = bytes;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(FailingWrite, RefusedWriteIsARuntimeError) {
  TempDir dir;
  const std::string original = CountingBytes(300);
  const std::string path = dir.Write("f.bin", original);
  // Set only after the 300-byte file exists, since the limit would also stop the test from
  // creating it.
  LimitFileSize(200);  // the last page lies beyond the limit: EFBIG
  Session run("PgDn PgDn 4 1 Ctrl-Home y");
  const auto out = run.Run(path);
  EXPECT_TRUE(out.Stopped);
  // The exit code is the system's error number. EFBIG is 27, which the report shows as three
  // digits, 027.
  EXPECT_EQ(out.ExitCode, EFBIG);
  EXPECT_EQ(out.Report, "Runtime error 027 at write of page 2.");
  EXPECT_EQ(run.Row(24, 1, 37), "Runtime error 027 at write of page 2.");
  EXPECT_EQ(out.Detail, "Runtime error 027 at write of page 2. File too large.") << "standard error adds the words";
  EXPECT_EQ(test::ReadAll(path), original);
}

TEST_F(FailingWrite, RefusedAfterPartOfThePageIsTheSystemsError) {
  TempDir dir;
  const std::string original = CountingBytes(300);
  const std::string path = dir.Write("f.bin", original);
  // Page 2 starts at 256, so the bytes up to 280 are stored before the refusal. Putting the old
  // ones back stays below the limit and can therefore succeed.
  LimitFileSize(280);  // 24 of the page's 44 bytes fit; the rest is refused
  Session run("PgDn PgDn 4 1 F10 y y");
  const auto out = run.Run(path);
  EXPECT_TRUE(out.Stopped);
  EXPECT_EQ(out.ExitCode, EFBIG);
  EXPECT_EQ(out.Report, "Runtime error 027 at write of page 2; its old bytes are back.");
  EXPECT_EQ(out.Detail, "Runtime error 027 at write of page 2; its old bytes are back. File too large.");
  EXPECT_EQ(test::ReadAll(path), original) << "the part stored was put back, and the length never changes";
}

TEST(FailingDescriptor, BadDescriptorIsARuntimeError) {
  TempDir dir;
  const std::string original = CountingBytes(256);
  const std::string path = dir.Write("f.bin", original);
  // No key loop runs here: the test calls the page functions itself, and the single y answers the
  // save question that GoToPage raises.
  Session run("y");
  run.Ed.State.FileName = path;
  OpenEditFile(run.Ed, path);
  GoToPage(run.Ed, 0);
  // Writing straight into the buffer is enough to make the page count as changed; no flag has to
  // be set with it.
  run.Ed.State.PageBuffer[5] = 0xFF;
  // The descriptor now refuses writes.
  const int readOnly = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(readOnly, 0);
  // dup2 puts the read-only file under the descriptor number the editor already holds, so its next
  // write fails with EBADF, 9. The duplicate stays open when readOnly is closed.
  ASSERT_GE(::dup2(readOnly, run.Ed.File.Descriptor()), 0);
  ::close(readOnly);
  try {
    GoToPage(run.Ed, 1);
    FAIL() << "the failed write must stop the program";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.ExitCode, EBADF);
    EXPECT_EQ(stop.Report, "Runtime error 009 at write of page 0.");
    EXPECT_EQ(stop.Detail, "Runtime error 009 at write of page 0. Bad file descriptor.");
  }
  // The save comes before the load, so a failed write leaves the changed page in memory.
  EXPECT_EQ(run.Ed.State.LoadedPage, 0) << "nothing was loaded after the failure";
  EXPECT_EQ(test::ReadAll(path), original);
}

}  // namespace
}  // namespace quor
