// SPDX-License-Identifier: MIT
// Another program cuts, grows, replaces or removes the compared file while the
// editor runs, between keys or while a walk for a difference reads it: the
// compared file is taken as it is now, row 23 says so once, and the marks, the
// count on row 25 and where Ctrl-N and Ctrl-R land agree with it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compare_support.h"
#include "features/compare/difference_keys.h"
#include "features/compare/page_differences.h"
#include "filewalk/walk_tuning.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using compare_test::ComparedEditor;
using compare_test::Runs;
using test::CountingBytes;
using test::TempDir;

constexpr uint8_t kMarked = 0x47;
constexpr const char* kKeySummary = "F1-Help  F2-Mode  F3/F4-Undo  F5/F6-GoAdress  F7-Search  F8-Next  F10-Quit";

// Row 23 from column 3, as a notice or a note leaves it.
std::string Line23(const std::string& text) { return text + std::string(74 - text.size(), ' '); }

// The edited file and the compared one, o.bin, which the tests change as another program would.
struct Files {
  explicit Files(size_t size) : bytes(CountingBytes(size)) {}
  // A file differing from the edited one at these offsets, cut or grown to `size`.
  std::string Differing(const std::vector<size_t>& at, size_t size) const {
    std::string changed = bytes;
    for (const size_t k : at) changed[k] ^= 0x20;
    changed.resize(size, 'x');
    return changed;
  }
  void Truncate(size_t size) const { ASSERT_EQ(::truncate(other.c_str(), static_cast<off_t>(size)), 0); }
  // Written over in place: the same inode, another length.
  void Rewrite(const std::string& now) const { dir.Write("o.bin", now); }
  // Another file renamed over the name; the one open is unlinked.
  void Replace(const std::string& now) const {
    ASSERT_EQ(::rename(dir.Write("new.bin", now).c_str(), other.c_str()), 0);
  }
  void Remove() const { ASSERT_EQ(::unlink(other.c_str()), 0); }
  // Something that is not a file to compare with, renamed over the name.
  void ReplaceWithFifo() const {
    ASSERT_EQ(::mkfifo(dir.PathOf("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::rename(dir.PathOf("fifo").c_str(), other.c_str()), 0);
  }

  TempDir dir;
  std::string bytes;
  std::string file = dir.Write("f.bin", bytes);
  std::string other = dir.Write("o.bin", bytes);
};

// A session on the edited file compared with o.bin, where `change` happens
// just before the first key.
struct ChangedBetweenKeys : test::Session {
  ChangedBetweenKeys(std::string_view keys, const Files& files, const std::function<void()>& change)
      : Session(keys) {
    const std::string complaint = CompareWith(files.other, files.file);
    if (!complaint.empty()) ADD_FAILURE() << complaint;
    Term.Before(1, change);
    out = Run(files.file);
  }
  int64_t Offset() const { return CursorAt(Ed.State); }
  test::Outcome out;
};

struct BetweenKeys {
  const char* name;
  const char* keys;
  size_t initial;  // the compared file's length at the start, a copy of the edited file's first bytes
  std::function<void(const Files&)> change;  // before the first key
  int64_t offset;
  const char* row23;
  const char* tail;  // the end of row 25
};

// On a 4000-byte file: where the keys land, what row 23 says, the count on row
// 25, and the marks of the page shown, which must agree with the count.
TEST(OtherChanged, BetweenKeysIsTakenAsItIsNow) {
  const BetweenKeys cases[] = {
      {"cut to 64 bytes", "Ctrl-N", 4000, [](const Files& f) { f.Truncate(64); }, 64,
       "o.bin changed on disk: now 64 bytes", "vs -- ---   64 diff"},
      // The whole file past 64 is one run: said once, then no more.
      {"cut to 64 bytes, twice", "Ctrl-N Ctrl-N", 4000, [](const Files& f) { f.Truncate(64); }, 64,
       "No more differences", "vs -- ---   64 diff"},
      {"cut to nothing", "Ctrl-N", 4000, [](const Files& f) { f.Truncate(0); }, 0,
       "o.bin changed on disk: now 0 bytes", "vs -- ---  128 diff"},
      {"cut to one byte", "Ctrl-N", 4000, [](const Files& f) { f.Truncate(1); }, 1,
       "o.bin changed on disk: now 1 byte", "vs -- ---  127 diff"},
      {"grown past its old end", "Ctrl-N", 1000, [](const Files& f) { f.Rewrite(f.Differing({3000}, 4000)); }, 3000,
       "o.bin changed on disk: now 4000 bytes", "vs 98 152    1 diff"},
      // Ctrl-End's page load has taken it, and said so.
      {"grown, Ctrl-R from the end", "Ctrl-End Ctrl-R", 1000,
       [](const Files& f) { f.Rewrite(f.Differing({3000}, 4000)); }, 3000, kKeySummary, "vs 98 152    1 diff"},
      {"replaced by rename", "Ctrl-N", 4000, [](const Files& f) { f.Replace(f.Differing({500}, 4000)); }, 500,
       "o.bin was replaced on disk: now 4000 bytes", "vs D4 212    1 diff"},
      {"replaced by a shorter one", "Ctrl-N", 4000, [](const Files& f) { f.Replace(f.Differing({}, 300)); }, 300,
       "o.bin was replaced on disk: now 300 bytes", "vs -- ---   84 diff"},
      // Nothing to open at the name: the file open is kept, and said so once.
      {"removed", "Ctrl-N", 4000, [](const Files& f) { f.Remove(); }, 0,
       "o.bin is no longer at its path: the one open is kept", "vs 00   0    0 diff"},
      {"removed, twice", "Ctrl-N Ctrl-N", 4000, [](const Files& f) { f.Remove(); }, 0, "No more differences",
       "vs 00   0    0 diff"},
      {"replaced by a FIFO", "Ctrl-N", 4000, [](const Files& f) { f.ReplaceWithFifo(); }, 0,
       "o.bin cannot be opened again: the one open is kept", "vs 00   0    0 diff"},
      {"replaced by a FIFO, twice", "Ctrl-N Ctrl-N", 4000, [](const Files& f) { f.ReplaceWithFifo(); }, 0,
       "No more differences", "vs 00   0    0 diff"},
      // A page load looks as well: the page's marks are those of the file as it is now.
      {"cut, then a page load", "PgDn", 4000, [](const Files& f) { f.Truncate(200); }, 128,
       "o.bin changed on disk: now 200 bytes", "vs 80 128   56 diff"},
      {"grown, then a page load", "PgDn", 100, [](const Files& f) { f.Rewrite(f.Differing({130}, 4000)); }, 128,
       "o.bin changed on disk: now 4000 bytes", "vs 80 128    1 diff"},
      {"replaced, then a page load", "PgDn", 4000, [](const Files& f) { f.Replace(f.Differing({130, 131}, 4000)); },
       128, "o.bin was replaced on disk: now 4000 bytes", "vs 80 128    2 diff"},
      {"removed, then a page load", "PgDn", 4000, [](const Files& f) { f.Remove(); }, 128,
       "o.bin is no longer at its path: the one open is kept", "vs 80 128    0 diff"},
      // Unchanged: nothing is said.
      {"unchanged", "PgDn", 4000, [](const Files&) {}, 128, kKeySummary, "vs 80 128    0 diff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Files files(4000);
    files.Rewrite(files.bytes.substr(0, c.initial));
    ChangedBetweenKeys run(c.keys, files, [&] { c.change(files); });
    ASSERT_TRUE(run.out.ScriptRanOut) << run.out.Report;
    EXPECT_EQ(run.Offset(), c.offset);
    EXPECT_EQ(run.Row(23, 3, 76), Line23(c.row23));
    EXPECT_EQ(run.Row(25, 60, 78), c.tail);
    // Every byte of the page marked exactly where it differs from the file as it is now.
    // Where nothing can be opened at the name, the one open (unlinked, unchanged) stays.
    const bool opened = std::filesystem::is_regular_file(files.other);
    const Runs runs{files.bytes, opened ? test::ReadAll(files.other) : files.bytes.substr(0, c.initial)};
    const auto& s = run.Ed.State;
    std::string marks, differing;  // one character a byte, the cursor's cell as it should be
    for (int k = 0; k < s.PageLength; ++k) {
      const bool differs = runs.Differs(static_cast<size_t>(s.LoadedPage * 128 + k));
      differing += differs ? '#' : '.';
      const bool marked = run.Attr(36 + 4 * (k % 8), k / 8 + 6) == kMarked;
      marks += k == s.CursorOffset ? differing.back() : marked ? '#' : '.';
    }
    EXPECT_EQ(marks, differing) << "the decimal column's marks";
    EXPECT_EQ(DifferencesOnPage(s, *run.Q.Compare.Other()), std::count(differing.begin(), differing.end(), '#'));
  }
}

// The name comes back after it was gone or held something else: what is there now is opened.
TEST(OtherChanged, ANameThatComesBackIsOpenedAgain) {
  const struct {
    const char* name;
    std::function<void(const Files&)> first;
  } cases[] = {
      {"removed", [](const Files& f) { f.Remove(); }},
      {"replaced by a FIFO", [](const Files& f) { f.ReplaceWithFifo(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Files files(4000);
    test::Session run("Ctrl-N Ctrl-N");
    ASSERT_EQ(run.CompareWith(files.other, files.file), "");
    run.Term.Before(1, [&] { c.first(files); });
    run.Term.Before(2, [&] { files.Replace(files.Differing({700}, 4000)); });
    ASSERT_TRUE(run.Run(files.file).ScriptRanOut);
    EXPECT_EQ(CursorAt(run.Ed.State), 700);
    EXPECT_EQ(run.Row(23, 3, 76), Line23("o.bin was replaced on disk: now 4000 bytes"));
    EXPECT_EQ(run.Con.BellCount(), 2) << "one notice for each change";
  }
}

// The name on row 23 is the one on the title bar, cut as it is there.
TEST(OtherChanged, TheNoticeNamesTheFileAsTheTitleBarDoes) {
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "view only" : "editing");
    Files files(300);
    const std::string longName = files.dir.Write("firmware-from-the-vendor-2024.img", files.bytes);
    test::Session run("Ctrl-N");
    run.Ed.State.ReadOnly = readOnly;
    ASSERT_EQ(run.CompareWith(longName, files.file), "");
    run.Term.Before(1, [&] { ASSERT_EQ(::truncate(longName.c_str(), 10), 0); });
    ASSERT_TRUE(run.Run(files.file).ScriptRanOut);
    const std::string shown = readOnly ? "firmwar~24.img" : "firmware-from~dor-2024.img";
    EXPECT_NE(run.Row(2).find("against " + shown), std::string::npos) << run.Row(2);
    EXPECT_EQ(run.Row(23, 3, 76), Line23(shown + " changed on disk: now 10 bytes"));
  }
}

// Both files changed before one page load: the edited file's notice has row
// 23, and the compared file's news comes with the next look.
TEST(OtherChanged, NewsThatFindsRow23TakenComesAtTheNextLook) {
  Files files(4000);
  test::Session run("PgDn PgUp");
  ASSERT_EQ(run.CompareWith(files.other, files.file), "");
  run.Term.Before(1, [&] {
    ASSERT_EQ(::truncate(files.file.c_str(), 200), 0);
    files.Truncate(150);
  });
  run.Term.Before(2, [&] {
    EXPECT_EQ(run.Row(23, 3, 76), Line23("The file has shrunk on disk: this page shows what is left of it."));
  });
  ASSERT_TRUE(run.Run(files.file).ScriptRanOut);
  EXPECT_EQ(run.Row(23, 3, 76), Line23("o.bin changed on disk: now 150 bytes"));
}

// A terminal that lets another program change the compared file at the walk's
// first look for typed keys: after its first round of pieces, with the rest to read.
class ChangingMidWalk : public test::ScriptTerminal {
 public:
  using ScriptTerminal::ScriptTerminal;
  std::optional<PcKey> PollKey() override {
    if (change) {
      ++changes;
      change();
      if (!again) change = nullptr;
    }
    return ScriptTerminal::PollKey();
  }
  std::function<void()> change;
  bool again = false;  // at every look, not only the first
  int changes = 0;
};

// Another program's change during the walk; gives the compared file's bytes afterwards.
using Change = std::function<std::string(const Files&)>;

Change CutTo(size_t size) {
  return [size](const Files& f) {
    f.Truncate(size);
    return f.bytes.substr(0, size);
  };
}

Change ReplacedDifferingAt(std::vector<size_t> at) {
  return [at](const Files& f) {
    const std::string now = f.Differing(at, f.bytes.size());
    f.Replace(now);
    return now;
  };
}

// Grown in place to the edited file's length, differing at `at`.
Change GrownDifferingAt(size_t at) {
  return [at](const Files& f) {
    const std::string now = f.Differing({at}, f.bytes.size());
    const auto end = static_cast<size_t>(test::SizeOf(f.other));
    test::WriteAt(f.other, static_cast<int64_t>(end), now.substr(end));
    return now;
  };
}

struct MidWalk {
  const char* name;
  size_t initial;  // the compared file's length at the start, a copy of the edited file's first bytes
  Change change;
  bool forward;
  int64_t from;
  const char* notice;
  size_t cutBeforeTheKey = 0;  // when not 0, the compared file is cut to this length before the key
};

// Pieces of 4 KiB on a 200,000-byte file: the walk has looked at one piece
// when the file changes. It lands where the runs of the file as it is now
// begin, and the page it lands on agrees with that file.
TEST(OtherChanged, DuringAWalkIsTakenAsItIsNow) {
  constexpr size_t kSize = 200000;
  const MidWalk cases[] = {
      {"cut to nothing", kSize, CutTo(0), true, 0, "o.bin changed on disk: now 0 bytes"},
      {"cut to 100000 bytes", kSize, CutTo(100000), true, 0, "o.bin changed on disk: now 100000 bytes"},
      {"cut to 100000 bytes, Ctrl-R from the end", kSize, CutTo(100000), false, kSize - 1,
       "o.bin changed on disk: now 100000 bytes"},
      {"grown past its old end", 100000, GrownDifferingAt(150000), true, 0, "o.bin changed on disk: now 200000 bytes"},
      // Its first difference lies where the walk had already been.
      {"replaced by rename", kSize, ReplacedDifferingAt({3000, 150000}), true, 0,
       "o.bin was replaced on disk: now 200000 bytes"},
      {"replaced by rename, Ctrl-R", kSize, ReplacedDifferingAt({3000, 150000}), false, kSize - 1,
       "o.bin was replaced on disk: now 200000 bytes"},
      // Two changes in one key: row 23 tells of the file as it is now.
      {"cut before the key, and again during the walk", kSize, CutTo(0), true, 0,
       "o.bin changed on disk: now 0 bytes", 150000},
  };
  for (const auto& c : cases) {
    for (const int workers : {1, 4}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << workers << " threads");
      Files files(kSize);
      files.Rewrite(files.bytes.substr(0, c.initial));
      ComparedEditor<ChangingMidWalk> run(files.file, files.other);
      run.PlaceAt(c.from);
      if (c.cutBeforeTheKey != 0) files.Truncate(c.cutBeforeTheKey);
      std::string now;
      run.term.change = [&] { now = c.change(files); };
      const TunedWalks tuned({4096, workers});
      if (c.forward) {
        NextDifference(run.ed, run.other());
      } else {
        PreviousDifference(run.ed, run.other());
      }
      ASSERT_EQ(run.term.changes, 1) << "the walk ended before it looked for keys";
      const Runs runs{files.bytes, now};
      const std::optional<int64_t> target = c.forward ? runs.Next(c.from) : runs.Previous(c.from);
      EXPECT_EQ(run.Offset(), target.value_or(c.from));
      const auto& s = run.ed.State;
      EXPECT_EQ(run.q.Ui.PendingNotice(), c.notice);
      int differing = 0;
      for (int k = 0; k < s.PageLength; ++k) differing += runs.Differs(static_cast<size_t>(s.LoadedPage * 128 + k));
      EXPECT_EQ(DifferencesOnPage(s, run.other()), differing) << "the marks and row 25 of page " << s.LoadedPage;
    }
  }
}

// One being written while it is compared with changes during every walk: the
// walk is made again a few times, then its answer stands.
TEST(OtherChanged, AFileThatKeepsChangingEndsTheWalkAnyway) {
  Files files(200000);
  ComparedEditor<ChangingMidWalk> run(files.file, files.other);
  run.term.again = true;
  run.term.change = [&] { test::WriteAt(files.other, test::SizeOf(files.other), "+"); };
  const TunedWalks tuned({4096, 1});
  NextDifference(run.ed, run.other());
  EXPECT_GT(run.term.changes, 1);
  EXPECT_EQ(run.Offset(), 0);
  EXPECT_EQ(run.NoteLabel(), kNoMoreDifferences);
  EXPECT_TRUE(run.q.Ui.PendingNotice().starts_with("o.bin changed on disk: now 2000")) << run.q.Ui.PendingNotice();
}

}  // namespace
}  // namespace quor
