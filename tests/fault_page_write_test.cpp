// SPDX-License-Identifier: MIT
// A page write that fails: the bytes stored of it are put back, exactly those
// that were on disk just before it; a full file system keeps the edits and says
// so, and every other failure stops the program as designed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "features/journal/journal_commands.h"
#include "journal_support.h"
#include "support/fault_injection.h"
#include "support/loop_device.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Call;
using test::Fault;
using test::FaultPlan;
using test::Session;
using test::TempDir;

std::string Line23(const std::string& text) { return text + std::string(76 - text.size(), ' '); }

std::string History(const std::string& path) { return test::Ran(PrintHistory, path).Out; }

// The page write of page 0 stores `stored` bytes, and its continuation fails.
std::vector<Fault> SplitAfter(const std::string& path, int64_t page, size_t stored, int error) {
  const int64_t start = page * 128;
  return {Fault::Short(Call::kPwrite, stored).At(path).FromOffset(start).BelowOffset(start + 1),
          Fault::Failing(Call::kPwrite, error).At(path).FromOffset(start + static_cast<int64_t>(stored))
              .BelowOffset(start + static_cast<int64_t>(stored) + 1)};
}

struct Split {
  const char* Name;
  size_t Stored;   // bytes of the page stored before the failure
  bool SyncFails;  // the sync after putting them back
  const char* Report;
};
void PrintTo(const Split& c, std::ostream* os) { *os << c.Name; }

class PageWrite : public ::testing::Test {
 protected:
  TempDir dir;
  const std::string original = test::CountingBytes(300);
  const std::string path = dir.Write("f.bin", original);
};

class HalfWritten : public PageWrite, public ::testing::WithParamInterface<Split> {};

// Bytes 0 to 3 typed over; the write stores part of them and fails.
TEST_P(HalfWritten, TheStoredBytesGetTheirOldValuesBack) {
  const Split& c = GetParam();
  std::vector<Fault> faults = SplitAfter(path, 0, c.Stored, EIO);
  if (c.SyncFails) faults.push_back(Fault::Failing(Call::kSync, EIO).At(path));
  FaultPlan plan(faults);
  Session run("4 1 4 1 4 1 4 1 PgDn y");
  const auto out = run.Run(path);
  EXPECT_EQ(plan.Hits(), static_cast<int>(faults.size()));
  EXPECT_TRUE(out.Stopped);
  EXPECT_EQ(out.Report, c.Report);
  EXPECT_EQ(test::ReadAll(path), original);
}

constexpr const char* kPutBack = "Runtime error 005 at write of page 0; its old bytes are back.";

INSTANTIATE_TEST_SUITE_P(
    Splits, HalfWritten,
    ::testing::Values(Split{"AfterOneByte", 1, false, kPutBack}, Split{"AfterThreeBytes", 3, false, kPutBack},
                      Split{"AndThePutBackIsNotSure", 3, true,
                            "Runtime error 005 at write of page 0; 3 of its bytes are new."}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

// After "Overwrite it?" Y the bytes to put back are the other program's, as
// the record says, not the page as it was loaded.
TEST_F(PageWrite, AfterOverwriteYesTheOtherProgramsBytesComeBack) {
  FaultPlan plan(SplitAfter(path, 1, 5, EIO));
  Session run("PgDn 4 1 PgDn y y");
  run.Term.Before(4, [&] { test::WriteAt(path, 130, "\xEE"); });
  const auto out = run.Run(path);
  EXPECT_EQ(plan.Hits(), 2);
  EXPECT_EQ(out.Report, "Runtime error 005 at write of page 1; its old bytes are back.");
  std::string theirs = original;
  theirs[130] = '\xEE';
  EXPECT_EQ(test::ReadAll(path), theirs);
  const std::string history = History(path);
  EXPECT_NE(history.find("0x80: 80 -> 41, 0x82: EE -> 82  [not written]\n"), std::string::npos) << history;
}

// A full file system at the page write: the part stored is put back, the page
// and its edits stay in the editor, and a later try can save them.
struct Full {
  const char* Name;
  int Error;
  size_t Stored;
  const char* Words;
};
void PrintTo(const Full& c, std::ostream* os) { *os << c.Name; }

class FullFileSystem : public PageWrite, public ::testing::WithParamInterface<Full> {};

TEST_P(FullFileSystem, KeepsThePageAndSaysSo) {
  const Full& c = GetParam();
  FaultPlan plan(c.Stored == 0 ? std::vector<Fault>{Fault::Failing(Call::kPwrite, c.Error).At(path)}
                               : SplitAfter(path, 2, c.Stored, c.Error));
  Session run("PgDn PgDn 4 1 PgUp y PgUp y");
  std::string row, file, history;
  int64_t loaded = -1;
  uint8_t typed = 0, attribute = 0;
  run.Term.Before(7, [&] {
    row = run.Row(23, 3, 78);
    file = test::ReadAll(path);
    history = History(path);
    loaded = run.Ed.State.LoadedPage;
    typed = run.Ed.State.PageBuffer[0];
    attribute = run.Attr(9, 6);
  });
  const auto out = run.Run(path);
  EXPECT_TRUE(out.ScriptRanOut) << out.Report;
  EXPECT_EQ(row, Line23(std::string("Could not save page 2: ") + c.Words + ". The changes are kept."));
  EXPECT_EQ(file, original);
  EXPECT_EQ(loaded, 2);
  EXPECT_EQ(typed, 0x41);
  EXPECT_EQ(attribute, 15) << "still shown as a change";
  EXPECT_NE(history.find("  [not written]\n"), std::string::npos) << history;

  std::string saved = original;
  saved[256] = 0x41;
  EXPECT_EQ(test::ReadAll(path), saved) << "once there is room the same edits are saved";
  EXPECT_EQ(run.Ed.State.LoadedPage, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FullFileSystem,
    ::testing::Values(Full{"NoSpace", ENOSPC, 0, "No space left on device"},
                      Full{"QuotaExceeded", EDQUOT, 0, "Disk quota exceeded"},
                      Full{"NoSpaceHalfWay", ENOSPC, 10, "No space left on device"}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

// A file system mounted for the object's lifetime.
class Mounted {
 public:
  Mounted(const std::string& device, const std::string& at) : at_(at) {
    mounted_ = ::mkdir(at.c_str(), 0700) == 0 && ::mount(device.c_str(), at.c_str(), "ext4", 0, nullptr) == 0;
  }
  ~Mounted() {
    if (mounted_) ::umount(at_.c_str());
  }
  Mounted(const Mounted&) = delete;
  Mounted& operator=(const Mounted&) = delete;
  bool Ok() const { return mounted_; }

 private:
  std::string at_;
  bool mounted_ = false;
};

// A real full file system: a small one on a loop device, filled, and a page of
// a sparse file whose blocks would have to be found first.
TEST(RealFileSystem, AFullOneKeepsTheEdits) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  TempDir dir;
  const std::string image = dir.Sparse("fs.img", 2 << 20);
  std::string output;
  if (test::RunProgram({"mkfs.ext4", "-q", "-F", "-m", "0", image}, output) != 0) GTEST_SKIP() << output;
  test::LoopDevice loop(image);
  if (loop.Device().empty()) GTEST_SKIP() << loop.Reason();
  const Mounted mounted(loop.Device(), dir.PathOf("mnt"));
  if (!mounted.Ok()) GTEST_SKIP() << "cannot mount " << loop.Device();
  const std::string sparse = dir.PathOf("mnt/sparse.bin");
  std::ofstream(sparse).close();
  ASSERT_EQ(::truncate(sparse.c_str(), 1 << 20), 0);
  // Filled to the last byte: large writes first, then ever smaller ones.
  const int filler = ::open(dir.PathOf("mnt/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(filler, 0);
  const std::string block(65536, 'x');
  for (size_t size = block.size(); size > 0; size /= 2) {
    while (::write(filler, block.data(), size) > 0) {
    }
  }
  ::fsync(filler);
  ::close(filler);

  // Made after the mount, the run closes the file before the mount is let go of.
  Session run("4 1 PgDn y");
  const auto out = run.Run(sparse);
  EXPECT_TRUE(out.ScriptRanOut) << out.Report;
  EXPECT_EQ(run.Row(23, 3, 78), Line23("Could not save page 0: No space left on device. The changes are kept."));
  EXPECT_EQ(test::ReadAll(sparse).substr(0, 1), std::string(1, '\0'));
  EXPECT_EQ(run.Ed.State.PageBuffer[0], 0x41);
}

}  // namespace
}  // namespace quor
