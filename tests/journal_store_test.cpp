// SPDX-License-Identifier: MIT
// Where the journals are kept and what guards them: a folder and files private
// to the user, nothing followed through a link, nothing trusted that another
// user could have written, and a size that never grows past the limit.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "features/journal/journal_commands.h"
#include "features/journal/journal_store.h"
#include "journal_support.h"
#include "support/fault_injection.h"
#include "support/file_locks.h"
#include "support/in_child.h"
#include "support/in_directory.h"
#include "support/loaded_zlib.h"
#include "support/scoped_env.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::CountingBytes;
using test::Session;
using test::TempDir;

std::string Line23(const std::string& text) { return text + std::string(76 - text.size(), ' '); }

mode_t ModeOf(const std::string& path) {
  struct stat info{};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class JournalPlace : public test::JournalledFile {
 protected:
  // Saves byte 0 and leaves the page; the question, if one was asked, is
  // answered with answer.
  std::string SaveAsking(const std::string& answer, Session& run) const {
    run.Term.Type("4 1 PgDn y " + answer);
    std::string asked;
    run.Term.Before(5, [&] { asked = run.Row(23, 3, 78); });
    run.Run(path);
    return asked;
  }
};

// Whatever the umask, the folder and the journal get exactly their modes.
TEST_F(JournalPlace, FolderAndJournalArePrivateWhateverTheUmask) {
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}, mode_t{0277}}) {
    std::filesystem::remove_all(Folder());
    const mode_t saved = ::umask(mask);
    Session run;
    SaveAsking("", run);
    ::umask(saved);
    EXPECT_EQ(ModeOf(Folder()), 0700u) << "umask " << std::oct << mask;
    EXPECT_EQ(ModeOf(Journal()), 0600u) << "umask " << std::oct << mask;
    EXPECT_EQ(ReadJournal(path).Records.size(), 1u);
    dir.Write("f.bin", original);
  }
}

TEST_F(JournalPlace, MissingFoldersAboveAreMadePrivate) {
  const std::string deep = state.Path() + "/a/b";
  test::ScopedEnv there("XDG_STATE_HOME", deep.c_str());
  Session run;
  SaveAsking("", run);
  EXPECT_EQ(ModeOf(state.Path() + "/a"), 0700u);
  EXPECT_EQ(ModeOf(deep + "/quorlin/" + JournalName(path)), 0600u);
}

TEST_F(JournalPlace, ARelativeStateHomeGivesWayToHome) {
  const TempDir work;
  const test::InDirectory there(work.Path());
  test::ScopedEnv relative("XDG_STATE_HOME", "relative/state");
  test::ScopedEnv home("HOME", state.Path().c_str());
  Session run;
  SaveAsking("", run);
  EXPECT_EQ(ModeOf(state.Path() + "/.local/state/quorlin/" + JournalName(path)), 0600u);
  EXPECT_FALSE(std::filesystem::exists("relative"));
}

// The folder, the journal in it, and a folder a link may point to.
struct Places {
  std::string Folder, Journal, Elsewhere;
};

struct Unsafe {
  const char* Name;
  void (*Prepare)(const Places&);
  const char* Reason;
  bool NeedsRoot;  // giving a file to another user
};
void PrintTo(const Unsafe& c, std::ostream* os) { *os << c.Name; }

class UnsafePlace : public JournalPlace, public ::testing::WithParamInterface<Unsafe> {};

// The user is asked, and N writes nothing; nothing is written through a link either.
TEST_P(UnsafePlace, IsNeverUsedAndTheUserIsAsked) {
  const Unsafe& c = GetParam();
  if (c.NeedsRoot && ::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  TempDir elsewhere;
  c.Prepare({Folder(), Journal(), elsewhere.Path()});
  Session run;
  const std::string asked = SaveAsking("n", run);
  EXPECT_EQ(asked, Line23(std::string("No journal can be kept (") + c.Reason + "). Save anyway? Y/N:"));
  EXPECT_EQ(test::ReadAll(path), original);
  for (const auto& entry : std::filesystem::directory_iterator(elsewhere.Path())) {
    EXPECT_EQ(std::filesystem::file_size(entry.path()), 0u) << "nothing written where a link points";
  }
  EXPECT_EQ(ReadJournal(path).Problem, c.Reason) << "the commands refuse it too";

  Session yes;
  SaveAsking("y", yes);
  EXPECT_EQ(test::ReadAll(path), Saved()) << "Y saves without the journal";
}

void MakeFolder(const Places& p, mode_t mode = 0700) {
  ASSERT_EQ(::mkdir(p.Folder.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(p.Folder.c_str(), mode), 0);
}
void MakeJournal(const Places& p, mode_t mode = 0600) {
  MakeFolder(p);
  std::ofstream(p.Journal).put('\0');
  ASSERT_EQ(::chmod(p.Journal.c_str(), mode), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnsafePlace,
    ::testing::Values(
        Unsafe{"FolderIsALink", [](const Places& p) { ASSERT_EQ(::symlink(p.Elsewhere.c_str(), p.Folder.c_str()), 0); },
               "folder is a symbolic link", false},
        Unsafe{"JournalIsALink",
               [](const Places& p) {
                 MakeFolder(p);
                 ASSERT_EQ(::symlink((p.Elsewhere + "/target").c_str(), p.Journal.c_str()), 0);
               },
               "journal is a symbolic link", false},
        // A valid journal planted in the folder as a second name of another file.
        Unsafe{"JournalIsAHardLink",
               [](const Places& p) {
                 MakeFolder(p);
                 const std::string target = p.Elsewhere + "/target";
                 std::ofstream{target};
                 ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
                 ASSERT_EQ(::link(target.c_str(), p.Journal.c_str()), 0);
               },
               "journal is a hard link", false},
        Unsafe{"FolderWritableByOthers", [](const Places& p) { MakeFolder(p, 0703); }, "folder is writable by others",
               false},
        Unsafe{"FolderWritableByTheGroup", [](const Places& p) { MakeFolder(p, 0770); },
               "folder is writable by others", false},
        Unsafe{"JournalWritableByOthers", [](const Places& p) { MakeJournal(p, 0622); },
               "journal is writable by others", false},
        Unsafe{"FolderIsAFile", [](const Places& p) { std::ofstream(p.Folder).put('x'); }, "quorlin is not a folder",
               false},
        Unsafe{"FolderOfAnotherUser",
               [](const Places& p) {
                 MakeFolder(p);
                 ASSERT_EQ(::chown(p.Folder.c_str(), 65534, 65534), 0);
               },
               "folder belongs to another user", true},
        Unsafe{"JournalOfAnotherUser",
               [](const Places& p) {
                 MakeJournal(p);
                 ASSERT_EQ(::chown(p.Journal.c_str(), 65534, 65534), 0);
               },
               "journal belongs to another user", true}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

// A home the user may not write in (here: root's folder, for the unprivileged user).
TEST_F(JournalPlace, AnUnwritableHomeAsksAndYesSavesWithoutAJournal) {
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  const std::string home = dir.Path();
  const auto verdict = test::InChild(test::DropRoot, [&] {
    test::ScopedEnv noState("XDG_STATE_HOME", nullptr);
    test::ScopedEnv readOnlyHome("HOME", home.c_str());
    std::string failures;
    for (const char* answer : {"n", "y"}) {
      Session run;
      const std::string asked = SaveAsking(answer, run);
      if (asked != Line23("No journal can be kept (Permission denied). Save anyway? Y/N:")) failures += asked + "; ";
      const bool saved = test::ReadAll(path) == Saved();
      if (saved != (answer[0] == 'y')) failures += std::string("the answer ") + answer + " was not followed; ";
    }
    return failures;
  });
  if (::geteuid() != 0) GTEST_SKIP() << "only root can become a user who may not write here";
  ASSERT_TRUE(verdict.has_value()) << "could not drop privileges";
  EXPECT_EQ(*verdict, "");
  EXPECT_FALSE(std::filesystem::exists(home + "/.local"));
}

// The limit: a record that would take the journal past it drops the oldest
// records first, down to half the limit, so that a rewrite is rare.
TEST(JournalSize, NeverPassesTheLimitAndKeepsTheNewest) {
  TempDir state;
  test::ScopedEnv stateHome("XDG_STATE_HOME", state.Path().c_str());
  const std::string path = "/some/disk.img";
  const std::string journal = state.Path() + "/quorlin/" + JournalName(path);
  const size_t one = kRecordHead + path.size() + 2 * 128 + kRecordTail;
  const size_t limit = 10 * one;
  uint64_t firstKept = 1;
  for (uint64_t n = 1; n <= 40; ++n) {
    JournalRecord r;
    r.Path = path;
    r.Offset = static_cast<int64_t>(n) * 128;
    r.Before.assign(128, static_cast<uint8_t>(n));
    r.After.assign(128, static_cast<uint8_t>(n + 1));
    ASSERT_EQ(AppendRecord(r, limit), std::nullopt);
    EXPECT_EQ(r.Sequence, n);
    ASSERT_LE(test::SizeOf(journal), static_cast<int64_t>(limit)) << "after record " << n;
    const auto records = ReadJournal(path).Records;
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().Sequence, n) << "the newest is always kept";
    EXPECT_EQ(records.back().Offset, static_cast<int64_t>(n) * 128);
    EXPECT_GE(records.front().Sequence, firstKept) << "what was dropped never comes back";
    for (size_t k = 1; k < records.size(); ++k) EXPECT_EQ(records[k].Sequence, records[k - 1].Sequence + 1);
    firstKept = records.front().Sequence;
  }
  EXPECT_GT(firstKept, 20u) << "the oldest were dropped";
  EXPECT_EQ(ModeOf(journal), 0600u) << "the rewritten journal is as private as the first";
}

// The program's own limit, reached through the editor: a journal just below it
// takes one more save, and stays below it.
TEST(JournalSize, TheEditorsJournalStaysBelowItsLimit) {
  TempDir dir;
  TempDir state;
  test::ScopedEnv stateHome("XDG_STATE_HOME", state.Path().c_str());
  const std::string path = dir.Write("f.bin", CountingBytes(300));
  ASSERT_EQ(::mkdir((state.Path() + "/quorlin").c_str(), 0700), 0);
  const std::string journal = state.Path() + "/quorlin/" + JournalName(path);
  std::string bytes;
  JournalRecord r;
  r.Path = path;
  r.Before.assign(128, 1);
  r.After.assign(128, 2);
  while (bytes.size() + EncodeRecord(test::LoadedZlib(), r).size() <= kJournalLimit - 100) {
    ++r.Sequence;
    bytes += EncodeRecord(test::LoadedZlib(), r);
  }
  {
    std::ofstream out(journal, std::ios::binary);
    out << bytes;
  }
  ASSERT_EQ(::chmod(journal.c_str(), 0600), 0);
  const uint64_t filled = r.Sequence;

  Session run("PgDn 4 1 PgUp y");
  run.Run(path);
  EXPECT_LE(test::SizeOf(journal), static_cast<int64_t>(kJournalLimit / 2));
  const auto records = ReadJournal(path).Records;
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().Sequence, filled + 1);
  EXPECT_EQ(records.back().Offset, 128);
  EXPECT_EQ(records.back().After[0], 0x41);
  EXPECT_GT(records.front().Sequence, filled / 2) << "the oldest half was dropped";
  EXPECT_EQ(records.size(), filled + 2 - records.front().Sequence) << "and only that";
}


// A journal filled to just below the limit, so that the next save writes it anew.
class FullJournal : public JournalPlace {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(Folder().c_str(), 0700), 0);
    std::string bytes;
    JournalRecord r;
    r.Path = path;
    r.Offset = 128;
    r.Before.assign(128, 1);
    r.After.assign(128, 2);
    while (bytes.size() + EncodeRecord(test::LoadedZlib(), r).size() <= kJournalLimit - 100) {
      ++r.Sequence;
      bytes += EncodeRecord(test::LoadedZlib(), r);
    }
    std::ofstream(Journal(), std::ios::binary) << bytes;
    ASSERT_EQ(::chmod(Journal().c_str(), 0600), 0);
    filled = bytes;
  }
  std::string filled;
};

// The sync of the journal written anew, or of its folder after the new one took
// the old one's place, fails: the user is asked, and N writes nothing.
struct RewriteFault {
  const char* Name;
  int SyncsBefore;   // the syncs let through first: 0 the new journal's, 1 its folder's
  bool ReplacedOld;  // the new journal had already taken the old one's place
};
void PrintTo(const RewriteFault& c, std::ostream* os) { *os << c.Name; }

class RewriteRefused : public FullJournal, public ::testing::WithParamInterface<RewriteFault> {};

TEST_P(RewriteRefused, AsksAndNWritesNothing) {
  const RewriteFault& c = GetParam();
  test::FaultPlan plan({test::Fault::Failing(test::Call::kSync, EIO).After(c.SyncsBefore)});
  Session run;
  const std::string asked = SaveAsking("n", run);
  EXPECT_EQ(plan.Hits(), 1);
  EXPECT_EQ(asked, Line23("No journal can be kept (Input/output error). Save anyway? Y/N:"));
  EXPECT_EQ(test::ReadAll(path), original);
  EXPECT_FALSE(std::filesystem::exists(Journal() + ".new"));
  if (!c.ReplacedOld) {
    EXPECT_EQ(test::ReadAll(Journal()), filled) << "the old journal stays as it was";
    return;
  }
  EXPECT_LE(test::SizeOf(Journal()), static_cast<int64_t>(kJournalLimit / 2));
  const auto marks = ReadJournal(path).Marks;
  ASSERT_EQ(marks.size(), 1u) << "the record left in the new journal is marked";
  EXPECT_EQ(marks[0].What, JournalRecord::Kind::kNotWritten);
  std::ostringstream out, err;
  ASSERT_EQ(PrintHistory(path, out, err), 0) << err.str();
  EXPECT_EQ(out.str().find("  0x0: 00 -> 41\n"), std::string::npos) << "a record that claims the write\n" << out.str();
}

INSTANTIATE_TEST_SUITE_P(Syncs, RewriteRefused,
                         ::testing::Values(RewriteFault{"OfTheNewJournal", 0, false},
                                           RewriteFault{"OfItsFolder", 1, true}),
                         [](const auto& param_info) { return std::string(param_info.param.Name); });

// A run that died while it wrote the journal anew left its .new behind: the
// next rewrite takes its place without a question.
TEST_F(FullJournal, AStaleNewJournalAsksNothing) {
  std::ofstream(Journal() + ".new") << "left by a crash";
  ASSERT_EQ(::chmod((Journal() + ".new").c_str(), 0600), 0);
  Session run("4 1 PgDn y");
  run.Run(path);
  EXPECT_EQ(run.Con.BellCount(), 1) << "only the save question";
  EXPECT_EQ(test::ReadAll(path), Saved());
  EXPECT_FALSE(std::filesystem::exists(Journal() + ".new"));
  EXPECT_LE(test::SizeOf(Journal()), static_cast<int64_t>(kJournalLimit / 2));
  EXPECT_EQ(ReadJournal(path).Records.back().After[0], 0x41);
}

JournalRecord PageRecord(const std::string& path, uint8_t value) {
  JournalRecord r;
  r.Path = path;
  r.Before.assign(128, 0);
  r.After.assign(128, value);
  return r;
}

// Saves of several runs at once: each record lands whole, with a number of its own.
TEST(JournalAppend, SavesAtOnceEachLandWithTheirOwnNumber) {
  TempDir state;
  test::ScopedEnv stateHome("XDG_STATE_HOME", state.Path().c_str());
  const std::string path = "/some/disk.img";
  constexpr int kRuns = 8;
  std::vector<std::thread> runs;
  std::vector<Refusal> problems(kRuns);
  for (int k = 0; k < kRuns; ++k) {
    runs.emplace_back([&, k] {
      JournalRecord r = PageRecord(path, static_cast<uint8_t>(k));
      problems[static_cast<size_t>(k)] = AppendRecord(r);
    });
  }
  for (auto& run : runs) run.join();
  for (const auto& problem : problems) EXPECT_EQ(problem, std::nullopt);
  const JournalContents journal = ReadJournal(path);
  EXPECT_EQ(journal.DamagedBytes, 0u);
  ASSERT_EQ(journal.Records.size(), static_cast<size_t>(kRuns));
  std::vector<bool> values(kRuns);
  for (size_t k = 0; k < journal.Records.size(); ++k) {
    EXPECT_EQ(journal.Records[k].Sequence, k + 1);
    values[journal.Records[k].After[0]] = true;
  }
  EXPECT_EQ(std::count(values.begin(), values.end(), true), kRuns);
}

// Another run puts a journal written anew in place while this one waits for
// the old one's lock: the record goes into the journal the name now gives.
TEST(JournalAppend, AJournalPutInPlaceMeanwhileGetsTheRecord) {
  TempDir state;
  test::ScopedEnv stateHome("XDG_STATE_HOME", state.Path().c_str());
  const std::string path = "/some/disk.img";
  JournalRecord first = PageRecord(path, 1);
  ASSERT_EQ(AppendRecord(first), std::nullopt);
  const std::string journal = state.Path() + "/quorlin/" + JournalName(path);

  test::HeldLock other(journal);
  ASSERT_TRUE(other.Held());
  Refusal problem = "not yet";
  JournalRecord waiting = PageRecord(path, 2);
  std::thread run([&] { problem = AppendRecord(waiting); });
  const bool waited = test::WaitFor([&] { return test::SomeoneWaitsToLock(journal); });
  JournalRecord rewritten = PageRecord(path, 7);
  rewritten.Sequence = 7;
  const std::string fresh = journal + ".other";
  std::ofstream(fresh, std::ios::binary) << EncodeRecord(test::LoadedZlib(), rewritten);
  ASSERT_EQ(::chmod(fresh.c_str(), 0600), 0);
  ASSERT_EQ(::rename(fresh.c_str(), journal.c_str()), 0);
  other.Release();
  run.join();
  EXPECT_TRUE(waited);
  EXPECT_EQ(problem, std::nullopt);
  const auto records = ReadJournal(path).Records;
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Sequence, 7u);
  EXPECT_EQ(records[1].Sequence, 8u);
  EXPECT_EQ(records[1].After[0], 2);
}

}  // namespace
}  // namespace quor
