// SPDX-License-Identifier: MIT
#pragma once
// Fixtures shared by the search tests: files, an editor placed anywhere, a whole
// run with keys typed while the search works, and the end state a user can see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/cursor.h"
#include "editor/quorlin.h"
#include "editor/startup.h"
#include "matcher/search_pattern.h"
#include "pagefile/page_access.h"
#include "support/key_script.h"
#include "support/script_terminal.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor::search_test {

struct Placed {
  int64_t offset;
  std::string bytes;
};

// A file of dots with a few texts put in.
inline std::string Dots(size_t size, const std::vector<Placed>& placed) {
  std::string bytes(size, '.');
  for (const auto& p : placed) bytes.replace(static_cast<size_t>(p.offset), p.bytes.size(), p.bytes);
  return bytes;
}

// Where a pattern lies wholly in the bytes: the first start from `from` on, or
// the last start below `below`.
inline bool LiesAt(const std::string& bytes, const SearchPattern& p, size_t at) {
  if (at + p.Length() > bytes.size()) return false;
  for (size_t k = 0; k < p.Length(); ++k) {
    if (!p.Accepts(k, static_cast<uint8_t>(bytes[at + k]))) return false;
  }
  return true;
}
inline std::optional<size_t> NextStart(const std::string& bytes, const SearchPattern& p, size_t from) {
  for (size_t at = from; at + p.Length() <= bytes.size(); ++at) {
    if (LiesAt(bytes, p, at)) return at;
  }
  return std::nullopt;
}
inline std::optional<size_t> PreviousStart(const std::string& bytes, const SearchPattern& p, size_t below) {
  for (size_t at = below; at-- > 0;) {
    if (LiesAt(bytes, p, at)) return at;
  }
  return std::nullopt;
}

// A mask with about one byte in `odds` standing for any, and at least one fixed.
template <typename Rng>
std::vector<bool> RandomMask(Rng& rng, size_t length, int odds) {
  std::vector<bool> any(length);
  for (size_t k = 0; k < length; ++k) any[k] = std::uniform_int_distribution<int>(1, odds)(rng) == 1;
  any[std::uniform_int_distribution<size_t>(0, length - 1)(rng)] = false;
  return any;
}

inline std::string DecimalField(int64_t offset) {
  char text[32];
  std::snprintf(text, sizeof text, "%9lld", static_cast<long long>(offset));
  return text;
}

// The cursor is on the offset, its page is loaded and current and holds the file's bytes.
inline void ExpectOnOffset(const EditorState& s, int64_t offset, const std::string& file) {
  EXPECT_EQ(s.CurrentPage, offset / 128);
  EXPECT_EQ(s.LoadedPage, offset / 128);
  EXPECT_EQ(s.CursorOffset, offset % 128);
  EXPECT_EQ(s.CursorRow, offset % 128 / 8);
  EXPECT_EQ(s.CursorColumn, offset % 8);
  const auto start = static_cast<size_t>(s.LoadedPage * 128);
  EXPECT_EQ(std::string(s.PageBuffer.begin(), s.PageBuffer.begin() + s.PageLength), file.substr(start, 128));
}

// An editor on a file, as the command loop leaves it before a key.
struct DirectEditor {
  explicit DirectEditor(const std::string& path, std::string_view keys = "") : term(keys) {
    OpenEditFile(ed, path);
    GoToPage(ed, 0);
  }
  void PlaceAt(int64_t offset) {
    auto& s = ed.State;
    GoToPage(ed, offset / 128);
    MoveCursorTo(s, static_cast<int>(offset % 128));
  }
  int64_t Offset() const { return ed.State.CurrentPage * 128 + ed.State.CursorOffset; }
  test::ScriptTerminal term;
  Console con{term};
  Quorlin q{con};
  Editor& ed = q.Ed;
};

// Gives the script's keys to the key reader, and the "during work" keys only to
// the program's look for keys typed while it works.
class WorkTerminal : public Terminal {
 public:
  WorkTerminal(std::string_view script, std::string_view duringWork) {
    for (const auto key : test::ParseKeyScript(script)) keys_.push_back(key);
    for (const auto key : test::ParseKeyScript(duringWork)) duringWork_.push_back(key);
  }
  void Present(const ScreenCells&, RowMarks, int, int) override {}
  std::optional<PcKey> WaitKey() override {
    if (keys_.empty()) throw test::ScriptEnded{};
    const PcKey key = keys_.front();
    keys_.pop_front();
    return key;
  }
  std::optional<PcKey> PollKey() override {
    if (con_ != nullptr) {
      std::string field;
      for (int column = 58; column <= 66; ++column) field += static_cast<char>(con_->CellAt(column, 4).Code);
      // The look at the end of a walk shows nothing new: it is not counted again.
      const int64_t position = std::stoll(field);
      if (positionsSeen_.empty() || positionsSeen_.back() != position) positionsSeen_.push_back(position);
    }
    if (duringWork_.empty()) return std::nullopt;
    const PcKey key = duringWork_.front();
    duringWork_.pop_front();
    return key;
  }
  void Beep() override {}
  void Watch(const Console& con) { con_ = &con; }
  const std::vector<int64_t>& PositionsSeen() const { return positionsSeen_; }

 private:
  std::deque<PcKey> keys_, duringWork_;
  const Console* con_ = nullptr;
  std::vector<int64_t> positionsSeen_;
};

struct WholeRun {
  WholeRun(std::string_view script, std::string_view duringWork, const std::string& path) : term(script, duringWork) {
    term.Watch(con);
    try {
      RunQuorlin(q, path);
      ADD_FAILURE() << "the program ended";
    } catch (const test::ScriptEnded&) {
    }
  }
  int64_t Offset() const { return ed.State.CurrentPage * 128 + ed.State.CursorOffset; }
  // The decimal position on row 4.
  std::string PositionField() const {
    std::string field;
    for (int column = 58; column <= 66; ++column) field += static_cast<char>(con.CellAt(column, 4).Code);
    return field;
  }
  WorkTerminal term;
  Console con{term};
  Quorlin q{con};
  Editor& ed = q.Ed;
};

// The end state that the user can see.
struct SeenState {
  int16_t column, row, offset, pageLength;
  int64_t currentPage, loadedPage;
  std::string buffer, disk, file;
  size_t keysLeft;
  bool operator==(const SeenState&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SeenState& s) {
  return out << "page " << s.currentPage << " loaded " << s.loadedPage << " offset " << s.offset << " (row "
             << s.row << " column " << s.column << ") length " << s.pageLength << " keys left " << s.keysLeft;
}

inline SeenState SeenAfter(const DirectEditor& run, const std::string& path) {
  const auto& s = run.ed.State;
  const auto valid = static_cast<size_t>(s.PageLength);
  return SeenState{s.CursorColumn,
                   s.CursorRow,
                   s.CursorOffset,
                   s.PageLength,
                   s.CurrentPage,
                   s.LoadedPage,
                   std::string(s.PageBuffer.begin(), s.PageBuffer.begin() + valid),
                   std::string(s.DiskPage.begin(), s.DiskPage.begin() + valid),
                   test::ReadAll(path),
                   run.term.KeysLeft()};
}

// A file of dots with "a" at 127 and "rk" at 128, whose page 0 the keys change
// before a search for "mark" (forward or backward) that comes to the save
// question on the way; then the answer, and what is left on the page and in the file.
struct ChangedStart {
  const char* name;
  const char* keys;
  const char* answer;
  int64_t offset;
  char buffer126;  // in memory afterwards
  char file126;    // in the file afterwards
};

inline void PrintTo(const ChangedStart& c, std::ostream* os) {
  *os << c.name << ": answer " << ::testing::PrintToString(std::string(c.answer)) << " ends on " << c.offset
      << " with " << ::testing::PrintToString(c.buffer126) << " in memory and " << ::testing::PrintToString(c.file126)
      << " in the file";
}

inline void ExpectAnsweredOnTheWay(const ChangedStart& c) {
  const std::string keys = c.keys;
  test::TempDir dir;
  const std::string file = Dots(400, {{127, "a"}, {128, "rk"}});
  const std::string path = dir.Write("f.bin", file);
  {
    test::Session asking(keys);
    ASSERT_TRUE(asking.Run(path).ScriptRanOut);
    EXPECT_EQ(asking.Row(23, 3, 20), "Save changes? Y/N:");
    EXPECT_EQ(asking.Ed.State.LoadedPage, 0);
  }
  test::Session run(keys + " " + c.answer);
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  const auto& s = run.Ed.State;
  EXPECT_EQ(s.LoadedPage, c.offset / 128);
  EXPECT_EQ(s.CurrentPage, c.offset / 128);
  EXPECT_EQ(s.CursorOffset, c.offset % 128);
  EXPECT_EQ(s.PageBuffer[126], c.buffer126);
  EXPECT_EQ(test::ReadAll(path)[126], c.file126);
  EXPECT_EQ(test::ReadAll(path).size(), 400u);
}

// A search from a random start in a random file of few letters, for a text often
// taken from it, with changes on the start page and an answer to the save question.
struct Trial {
  std::string file;
  std::string text;
  int64_t start;
  std::vector<std::pair<int, char>> changes;  // on the start page, before the search
  std::string answer;                         // to the save question, if one comes
};

inline std::ostream& operator<<(std::ostream& out, const Trial& t) {
  return out << "size " << t.file.size() << ", text " << t.text << ", start " << t.start << ", answer " << t.answer
             << ", changes " << t.changes.size();
}

inline Trial RandomTrial(std::mt19937& rng) {
  auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
  const char* answers[] = {"", "Y", "N", "Esc"};
  Trial t;
  const int size = pick(0, 9) == 0 ? pick(1, 20) : pick(200, 5000);
  const std::string alphabet = std::string("abcd").substr(0, static_cast<size_t>(pick(1, 4)));
  auto letter = [&] { return alphabet[static_cast<size_t>(pick(0, static_cast<int>(alphabet.size()) - 1))]; };
  for (int k = 0; k < size; ++k) t.file += letter();
  const int length = pick(1, 8);
  if (pick(0, 2) == 0) {
    // A piece of the file, perhaps running past its end.
    const int from = pick(0, size - 1);
    t.text = t.file.substr(static_cast<size_t>(from), static_cast<size_t>(length));
    if (pick(0, 1) == 0) t.text += letter();
  } else {
    for (int k = 0; k < length; ++k) t.text += letter();
  }
  t.start = pick(0, size - 1);
  const int answer = pick(0, 3);
  t.answer = answers[answer];
  if (answer != 0) {
    const int64_t pageStart = t.start / 128 * 128;
    const int pageLength = static_cast<int>(std::min<int64_t>(128, size - pageStart));
    for (int k = pick(1, 3); k > 0; --k) t.changes.emplace_back(pick(0, pageLength - 1), letter());
  }
  return t;
}

// The trial's search run by `search` on an editor placed at its start.
template <typename Search>
SeenState RunTrial(const test::TempDir& dir, const Trial& t, Search search) {
  const std::string path = dir.Write("trial.bin", t.file);
  DirectEditor run(path, t.answer);
  run.PlaceAt(t.start);
  auto& s = run.ed.State;
  for (const auto& [at, value] : t.changes) s.PageBuffer[static_cast<size_t>(at)] = static_cast<uint8_t>(value);
  s.SearchText = t.text;
  search(run.ed);
  return SeenAfter(run, path);
}

}  // namespace quor::search_test
