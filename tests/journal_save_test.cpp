// SPDX-License-Identifier: MIT
// Every save of the editor is recorded in the file's journal, durably, before
// the page is written; a journal that cannot be kept is asked about.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "features/journal/journal_commands.h"
#include "features/journal/journal_store.h"
#include "journal_support.h"
#include "support/fault_injection.h"
#include "support/scoped_env.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::Call;
using test::CountingBytes;
using test::Fault;
using test::FaultPlan;
using test::Session;
using test::TempDir;

constexpr const char* kNoJournal = "No journal could be kept, so nothing was written.";

std::string Line23(const std::string& text) { return text + std::string(76 - text.size(), ' '); }

std::vector<uint8_t> Bytes(const std::string& text, size_t from, size_t count) {
  return {text.begin() + static_cast<std::ptrdiff_t>(from), text.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

// A 300-byte file, and journals in a folder of the test's own.
class Journalled : public test::JournalledFile {
 protected:
  std::vector<JournalRecord> Records() const { return ReadJournal(path).Records; }
  bool NoFolder() const { return !std::filesystem::exists(Folder()); }
};

struct SavePath {
  const char* Name;
  const char* Keys;
  int64_t Page;    // the page saved
  size_t Changed;  // the offset typed over, with 0x41
};
void PrintTo(const SavePath& c, std::ostream* os) { *os << c.Name << ": " << c.Keys; }

class EverySave : public Journalled, public ::testing::WithParamInterface<SavePath> {};

// The writes into the journal's folder and into the edited file, in their order.
class WriteOrder {
 public:
  WriteOrder(FaultPlan& plan, const Session& run, const std::string& folder) {
    plan.WatchWrites([this, &run, folder](int fd, const void*, size_t, off_t) {
      char target[4096];
      const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
      const bool inFolder = n > 0 && std::string(target, static_cast<size_t>(n)).rfind(folder + "/", 0) == 0;
      seen_ += fd == run.Ed.File.Descriptor() ? "page " : inFolder ? "journal " : "elsewhere ";
    });
  }
  const std::string& Seen() const { return seen_; }

 private:
  std::string seen_;
};

TEST_P(EverySave, WritesOneRecordThenThePage) {
  const SavePath& c = GetParam();
  Session run(c.Keys);
  FaultPlan plan;
  const WriteOrder order(plan, run, Folder());
  run.Run(path);
  EXPECT_EQ(order.Seen(), "journal page journal ") << "the record, the page, and the mark that it was written";

  std::string saved = original;
  saved[c.Changed] = 0x41;
  EXPECT_EQ(test::ReadAll(path), saved);
  const auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  const JournalRecord& r = records[0];
  const size_t start = static_cast<size_t>(c.Page) * 128;
  const size_t count = std::min<size_t>(128, 300 - start);
  EXPECT_EQ(r.What, JournalRecord::Kind::kSave);
  EXPECT_EQ(r.Path, path);
  EXPECT_EQ(r.Offset, c.Page * 128);
  EXPECT_EQ(r.FileSize, 300);
  EXPECT_EQ(r.Before, Bytes(original, start, count));
  EXPECT_EQ(r.After, Bytes(saved, start, count));
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(r.Device, info.st_dev);
  EXPECT_EQ(r.Inode, info.st_ino);
  EXPECT_GT(r.Seconds, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EverySave,
    ::testing::Values(SavePath{"PgDn", "4 1 PgDn y", 0, 0}, SavePath{"PgUp", "PgDn 4 1 PgUp y", 1, 128},
                      SavePath{"UpOnTheFirstRow", "PgDn 4 1 Up y", 1, 128},
                      SavePath{"DownOnTheLastRow", "PgDn 4 1 End Down y", 1, 128},
                      SavePath{"LeftOnTheFirstByte", "PgDn 4 1 Left Left y", 1, 128},
                      SavePath{"RightOnTheLastByte", "End Left 4 1 Right y", 0, 126},
                      SavePath{"TypingOnTheLastByte", "End 4 1 y", 0, 127},
                      SavePath{"CtrlHome", "PgDn 4 1 Ctrl-Home y", 1, 128},
                      SavePath{"CtrlEnd", "4 1 Ctrl-End y", 0, 0},
                      SavePath{"GoToDecimal", "4 1 F5 2 0 0 Enter y", 0, 0},
                      SavePath{"GoToHex", "PgDn PgDn 4 1 F6 1 0 Enter y", 2, 256},
                      SavePath{"Search", "4 1 F7 É Enter y", 0, 0},
                      SavePath{"SearchAgain", "F7 É Enter PgUp 4 1 F8 y", 0, 16},
                      SavePath{"HexSearch", "4 1 Shift-F7 9 0 Enter y", 0, 0},
                      SavePath{"BackwardSearch", "F7 B Enter PgDn 4 1 Shift-F8 y", 1, 194},
                      SavePath{"Quit", "PgDn PgDn 4 1 F10 y y", 2, 256}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

// The record is on disk before the page: a page write that fails leaves the
// record of a write that did not happen, and the file as it was.
TEST_F(Journalled, APageWriteThatFailsLeavesItsRecordAndTheFileAsItWas) {
  FaultPlan plan({Fault::Failing(Call::kPwrite, EIO).At(path)});
  Session run("4 1 PgDn y");
  const auto out = run.Run(path);
  EXPECT_EQ(plan.Hits(), 1);
  EXPECT_TRUE(out.Stopped);
  EXPECT_EQ(out.Report, "Runtime error 005 at write of page 0.");
  EXPECT_EQ(test::ReadAll(path), original);
  const auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].After[0], 0x41);
  EXPECT_EQ(records[0].Before, Bytes(original, 0, 128));
}

// A record that cannot be written (the journal's own write or sync fails) keeps
// the page from being written unless the user says Y to saving without one.
struct JournalFault {
  const char* Name;
  Fault Failing;  // the first such call is the journal's: nothing else writes before the page
  const char* Reason;
  const char* Answer;
  const char* Order;  // the writes that reached the disk
  size_t Records;
};
void PrintTo(const JournalFault& c, std::ostream* os) { *os << c.Name; }

class RecordRefused : public Journalled, public ::testing::WithParamInterface<JournalFault> {};

TEST_P(RecordRefused, AsksAndWritesThePageOnlyOnYes) {
  const JournalFault& c = GetParam();
  Session run(std::string("4 1 PgDn y ") + c.Answer);
  FaultPlan plan({c.Failing});
  const WriteOrder order(plan, run, Folder());
  std::string asked;
  run.Term.Before(5, [&] { asked = run.Row(23, 3, 78); });
  const auto out = run.Run(path);
  EXPECT_EQ(plan.Hits(), 1);
  EXPECT_FALSE(out.Stopped) << out.Report;
  EXPECT_EQ(asked, Line23(std::string("No journal can be kept (") + c.Reason + "). Save anyway? Y/N:"));
  EXPECT_EQ(order.Seen(), c.Order);
  const bool saved = std::string(c.Order).find("page") != std::string::npos;
  std::string expected = original;
  if (saved) expected[0] = 0x41;
  EXPECT_EQ(test::ReadAll(path), expected);
  EXPECT_EQ(Records().size(), c.Records) << "a record not surely on disk is cut off again";
  if (!saved) {
    EXPECT_EQ(run.Row(23, 3, 78), Line23(kNoJournal));
    EXPECT_EQ(run.Ed.State.PageBuffer[0], 0x41) << "the edits stay";
    EXPECT_EQ(run.Ed.State.LoadedPage, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RecordRefused,
    ::testing::Values(
        JournalFault{"WriteRefusedThenN", Fault::Failing(Call::kPwrite, ENOSPC), "No space left on device", "n", "", 0},
        JournalFault{"WriteRefusedThenEsc", Fault::Failing(Call::kPwrite, ENOSPC), "No space left on device", "Esc", "",
                     0},
        JournalFault{"SyncFailsThenN", Fault::Failing(Call::kSync, EIO), "Input/output error", "n", "journal ", 0},
        // After the Y the journal is tried once more on the way to the write; this time it works.
        JournalFault{"WriteRefusedThenY", Fault::Failing(Call::kPwrite, ENOSPC), "No space left on device", "y",
                     "journal page journal ", 1}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

// Saved without a journal, after Y: the history does not claim that nothing
// was saved, only that no save is recorded.
TEST_F(Journalled, AfterASaveWithoutAJournalTheHistoryClaimsNothingFalse) {
  Session run("4 1 PgDn y y");
  Fault full = Fault::Failing(Call::kPwrite, ENOSPC);
  full.Times = 2;  // the record, and the try after the Y; then the page
  FaultPlan plan({full});
  run.Run(path);
  EXPECT_EQ(plan.Hits(), 2);
  EXPECT_EQ(test::ReadAll(path), "A" + original.substr(1));
  std::ostringstream out, err;
  EXPECT_EQ(PrintHistory(path, out, err), 0);
  EXPECT_EQ(out.str(), "No saves of " + path + " are recorded (saves made without a journal are not listed).\n");
}

// Where there is no place for a journal at all.
class NoPlace : public Journalled {
 protected:
  test::ScopedEnv noState{"XDG_STATE_HOME", nullptr};
  test::ScopedEnv noHome{"HOME", nullptr};
};

TEST_F(NoPlace, YesSavesWithoutAJournal) {
  Session run("4 1 PgDn y y");
  std::string asked;
  run.Term.Before(5, [&] { asked = run.Row(23, 3, 78); });
  const auto out = run.Run(path);
  EXPECT_TRUE(out.ScriptRanOut);
  EXPECT_EQ(asked, Line23("No journal can be kept (HOME is not set). Save anyway? Y/N:"));
  std::string expected = original;
  expected[0] = 0x41;
  EXPECT_EQ(test::ReadAll(path), expected);
  EXPECT_EQ(run.Ed.State.LoadedPage, 1);
}

// The question can stay open for minutes: its Y leads to the write only through
// all the looks at the file again, and the same question is not asked twice.
TEST_F(NoPlace, TheAnswerSendsThroughTheLooksAgain) {
  Session cut("4 1 PgDn y y");
  cut.Term.Before(5, [&] { ASSERT_EQ(::truncate(path.c_str(), 100), 0); });
  cut.Run(path);
  EXPECT_EQ(cut.Row(23, 3, 78), Line23("The file has shrunk on disk, so nothing was written."));
  EXPECT_EQ(test::ReadAll(path), original.substr(0, 100));

  dir.Write("f.bin", original);
  Session rewritten("4 1 PgDn y y y");
  rewritten.Term.Before(5, [&] { test::WriteAt(path, 7, "\xEE"); });
  std::string asked;
  rewritten.Term.Before(6, [&] { asked = rewritten.Row(23, 3, 78); });
  rewritten.Run(path);
  EXPECT_EQ(asked, Line23("The page was changed on disk. Overwrite it? Y/N:"));
  EXPECT_EQ(rewritten.Con.BellCount(), 3) << "the save, the journal and the overwrite question, once each";
  std::string expected = original;
  expected[0] = 0x41;
  EXPECT_EQ(test::ReadAll(path), expected) << "the page as the user left it, over the other program's byte";
  EXPECT_EQ(rewritten.Ed.State.LoadedPage, 1);
}

TEST_F(Journalled, NoJournalSavesAndCreatesNothing) {
  Session run("4 1 PgDn y");
  run.Q.Saves.Off = true;
  run.Run(path);
  std::string expected = original;
  expected[0] = 0x41;
  EXPECT_EQ(test::ReadAll(path), expected);
  EXPECT_TRUE(NoFolder());
}

TEST_F(Journalled, ViewOnlyCreatesNothing) {
  Session run("4 1 PgDn y PgUp F10 y");
  run.Ed.State.ReadOnly = true;
  const auto out = run.Run(path);
  EXPECT_FALSE(out.ScriptRanOut);
  EXPECT_EQ(test::ReadAll(path), original);
  EXPECT_TRUE(NoFolder());
}

}  // namespace
}  // namespace quor
