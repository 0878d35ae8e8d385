// SPDX-License-Identifier: MIT
// A block and other files: Ctrl-K W writes it out whole (asking before it
// replaces a file, and never leaving half of one), Ctrl-K R reads a file over
// the bytes from the cursor; the refusals of what would pass the file's end,
// and of what would change a file opened view-only.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/text.h"
#include "support/key_script.h"
#include "blocks_support.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::CountingBytes;
using test::GoTo;
using test::KeysIn;
using test::Line23;
using test::ReadAll;
using test::Session;
using test::Spelled;
using test::TempDir;

// Bytes 0x20 to 0x12B (the file's last) marked on the 300 counting bytes.
const std::string kMark = GoTo(0x20) + " Ctrl-K B Ctrl-End Ctrl-K K";

class BlockFiles : public ::testing::Test {
 protected:
  Session& Run(const std::string& keys, bool viewOnly = false) {
    run_ = std::make_unique<Session>(keys);
    run_->Ed.State.ReadOnly = viewOnly;
    EXPECT_TRUE(run_->Run(path).ScriptRanOut);
    return *run_;
  }
  std::string Row23() const { return run_->Row(23, 3, 78); }

  TempDir dir;
  const std::string original = CountingBytes(300);
  const std::string path = dir.Write("f.bin", original);
  std::unique_ptr<Session> run_;
};

// The block as the screen shows it, a typed byte not yet saved included;
// the file edited stays as it was.
TEST_F(BlockFiles, WriteMakesANewFileOfTheBlock) {
  const std::string out = dir.PathOf("out.bin");
  Run(kMark + " Left 7 7 Ctrl-K W " + Spelled(out) + " Enter");
  EXPECT_EQ(ReadAll(out), original.substr(0x20, 0x12A - 0x20) + "\x77" + original.substr(0x12B));
  EXPECT_EQ(ReadAll(path), original);
  EXPECT_EQ(Row23(), Line23("Written: 268 bytes 00000020-0000012B to out.bin"));
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 2u) << "no file of the write's own is left beside it";
}

// A relative name is taken against the current directory, as on the command line.
TEST_F(BlockFiles, WriteTakesARelativeName) {
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  Run(kMark + " Ctrl-K W o u t . b i n Enter");
  std::filesystem::current_path(here);
  EXPECT_EQ(ReadAll(dir.PathOf("out.bin")), original.substr(0x20));
}

TEST_F(BlockFiles, WriteOverAnExistingFileAsksFirst) {
  for (const char* answer : {"n", "Esc", "y"}) {
    SCOPED_TRACE(answer);
    const std::string out = dir.Write("out.bin", "an older file");
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    std::string question;
    run_ = std::make_unique<Session>(kMark + " Ctrl-K W " + Spelled(out) + " Enter " + answer);
    const int keys = KeysIn(kMark + " Ctrl-K W " + Spelled(out) + " Enter");
    run_->Term.Before(keys + 1, [&] { question = Row23(); });
    ASSERT_TRUE(run_->Run(path).ScriptRanOut);
    EXPECT_EQ(question.rfind(DisplayName(out, 40) + " exists. Overwrite it? Y/N:", 0), 0u) << question;
    const bool yes = std::string(answer) == "y";
    EXPECT_EQ(ReadAll(out), yes ? original.substr(0x20) : "an older file");
    struct stat info;
    ASSERT_EQ(::stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the file replaced keeps its mode";
  }
}

TEST_F(BlockFiles, WriteRefusesWhatCannotTakeTheBlock) {
  const std::string folder = dir.PathOf("sub");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  struct Case {
    const char* name;
    std::string typed;
    std::string notice;
  } cases[] = {
      {"the edited file", path, "f.bin is the file being edited: Ctrl-K C copies within it"},
      {"a device", "/dev/null", "null is not a regular file, so nothing was written"},
      {"no block", "", "No block is marked: Ctrl-K B marks its begin, Ctrl-K K its end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.typed.empty() ? "Ctrl-K B Ctrl-K W" : kMark + " Ctrl-K W " + Spelled(c.typed) + " Enter");
    EXPECT_EQ(Row23(), Line23(c.notice));
  }
  EXPECT_EQ(ReadAll(path), original);
}

// A folder that cannot be written (a file system mounted read-only; root passes
// every permission) gets a refusal, and nothing of the write is left.
TEST_F(BlockFiles, WriteIntoAFolderThatCannotBeWrittenIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  const std::string folder = dir.PathOf("ro");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs";
  Run(kMark + " Ctrl-K W " + Spelled(folder + "/out.bin") + " Enter");
  const std::string said = Row23();
  ::umount(folder.c_str());
  EXPECT_EQ(said, Line23("Could not write out.bin: Read-only file system"));
}

TEST_F(BlockFiles, ReadRefusesAFileLongerThanTheRest) {
  const std::string other = dir.Write("other.bin", std::string(11, 'x'));
  Run(GoTo(300 - 10) + " Ctrl-K R " + Spelled(other) + " Enter");
  EXPECT_EQ(Row23(), Line23("other.bin has 11 bytes; 10 are left from the cursor"));
  Run(GoTo(300 - 11) + " Ctrl-K R " + Spelled(other) + " Enter y");
  EXPECT_EQ(ReadAll(path), original.substr(0, 289) + std::string(11, 'x')) << "onto the last byte";
  EXPECT_EQ(Row23(), Line23("Read: 11 bytes of other.bin over 00000121-0000012B"));
}

TEST_F(BlockFiles, CopyRefusesToPassTheEnd) {
  Run(kMark + " " + GoTo(0x21) + " Ctrl-K C");
  EXPECT_EQ(Row23(), Line23("The copy needs 268 bytes; 267 are left from the cursor"));
  EXPECT_EQ(ReadAll(path), original);
}

// View-only: C, R and F say why not; B, K, H, W and S work.
TEST_F(BlockFiles, ViewOnlyRefusesWhatWouldChangeTheFile) {
  struct Case {
    const char* keys;
    const char* said;
  } cases[] = {
      {"Ctrl-K C", "View only: the block cannot be copied over the file"},
      {"Ctrl-K R", "View only: no file can be read over this one"},
      {"Ctrl-K F", "View only: the block cannot be filled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Session& run = Run(kMark + " Ctrl-K H Ctrl-K H Home " + c.keys, true);
    EXPECT_EQ(Row23(), Line23(c.said));
    EXPECT_EQ(run.Q.Block.MarkedRange(run.Ed)->Offset, 0x20);
  }
  const std::string out = dir.PathOf("out.bin");
  Session& run = Run(kMark + " Ctrl-K W " + Spelled(out) + " Enter Ctrl-K S", true);
  EXPECT_EQ(ReadAll(out), original.substr(0x20));
  EXPECT_EQ(run.Row(7, 3, 36), "Block 00000020-0000012B: 268 bytes") << run.Screen();
  EXPECT_EQ(ReadAll(path), original);
}

}  // namespace
}  // namespace quor
