// SPDX-License-Identifier: MIT
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "chooser/browser_keys.h"
#include "chooser/choose_file.h"
#include "chooser/chooser_state.h"
#include "chooser/path_expand.h"
#include "core/cp437.h"
#include "core/stop.h"
#include "support/in_child.h"
#include "support/script_terminal.h"
#include "support/session.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::ScriptTerminal;
using test::DropRoot;
using test::InChild;
using test::RootAt;
using test::TempDir;

// Runs the file chooser on scripted keys and checks what it returns, what it draws, and which
// directory the process ends up in. Browse wraps one ChooseFile call and reads names, highlight
// and path back from the console cells; a run ends with a result, with a ProgramStop, or still
// browsing when the keys run out. Since the chooser changes the process's current directory, the
// fixture saves and restores it, and tests needing another root or fewer rights run in a child
// process. Expected paths are made canonical because the current directory is reported with
// symbolic links resolved.
std::string Real(const std::string& path) { return std::filesystem::canonical(path).string(); }

// The chooser moves the process about; every test puts it back where it was.
class ChooserTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = CurrentDirectory(); }
  // Runs after the test body's locals, its TempDir included, have been destroyed. The saved path
  // is absolute, so it works from wherever the body left the process.
  void TearDown() override {
    if (::chdir(saved_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << saved_;
  }
  // gtest's ASSERT macros need a void function, so a failure is recorded against the test instead
  // of being returned.
  void Enter(const std::string& path) { ASSERT_EQ(::chdir(path.c_str()), 0) << path; }

 private:
  std::string saved_;
};

// A terminal that runs an action just before it hands out key number `when`.
class ActingTerminal : public ScriptTerminal {
 public:
  // Keys are counted from 1, so `when` 2 acts after the first key has been dealt with and before
  // the second is delivered.
  ActingTerminal(std::string_view keys, int when, std::function<void()> action)
      : ScriptTerminal(keys), when_(when), action_(std::move(action)) {}
  std::optional<PcKey> WaitKey() override {
    // The equality test makes the action run once, however many keys follow.
    if (++handed_ == when_) action_();
    return ScriptTerminal::WaitKey();
  }

 private:
  int when_;
  int handed_ = 0;
  std::function<void()> action_;
};

// One call of ChooseFile on a screen filled with "x", so that what it draws and
// what it leaves alone can both be seen.
struct Browse {
  explicit Browse(std::string_view keys = "") : Browse(std::make_unique<ScriptTerminal>(keys)) {}
  explicit Browse(std::unique_ptr<ScriptTerminal> terminal) : Term(std::move(terminal)), Con(*Term) {
    // Each row is positioned by its own ConsoleGoTo, so the fill does not depend on where 80
    // characters leave the cursor.
    for (int row = 1; row <= 24; ++row) {
      Con.ConsoleGoTo(1, row);
      Con.ConsoleWrite(std::string(80, 'x'));
    }
  }

  // Leaves one of three outcomes: Returned with Result, Stop holding the program's stop, or
  // neither, which means the keys ran out while the browser was waiting. Returned is set after
  // ChooseFile comes back, so an exception leaves it false.
  Browse& Choose(const std::string& argument) {
    try {
      Result = ChooseFile(Con, argument);
      Returned = true;
    } catch (const test::ScriptEnded&) {
      // still browsing: the screen shows the last wait for a key
    } catch (const ProgramStop& stop) {
      Stop = stop;
    }
    return *this;
  }

  // Columns count from 1 and both ends are included. The text is UTF-8, so its size in bytes can
  // exceed the number of columns: a border line or é is one cell but several bytes.
  std::string Row(int row, int from, int to) const {
    std::string text;
    for (int column = from; column <= to; ++column) AppendUtf8(text, Cp437ToUnicode(Con.CellAt(column, row).Code));
    return text;
  }
  // k counts view columns from 0 and j rows from 1. A name takes 13 columns and a border one,
  // hence the step of 14: Cell(2, 3) is row 8, columns 42 to 54.
  std::string Cell(int k, int j) const { return Row(5 + j, 14 + 14 * k, 26 + 14 * k); }
  // The shown names of the 48 cells, view column by view column, blanks left out.
  std::vector<std::string> Cells() const {
    std::vector<std::string> names;
    for (int k = 0; k < 4; ++k) {
      for (int j = 1; j <= 12; ++j) {
        std::string text = Cell(k, j);
        // For a blank cell find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
        // is erased and the cell is skipped below.
        text.erase(text.find_last_not_of(' ') + 1);
        if (!text.empty()) names.push_back(text);
      }
    }
    return names;
  }
  // The highlighted cell as (view column 0..3, view row 1..12); nothing if none.
  std::optional<std::pair<int, int>> Highlight() const {
    std::optional<std::pair<int, int>> found;
    for (int k = 0; k < 4; ++k) {
      for (int j = 1; j <= 12; ++j) {
        // The first character of a cell is enough to tell: 7 marks the highlight, while the rest
        // of the box is drawn in 0x78.
        if (Con.CellAt(14 + 14 * k, 5 + j).Attr == 7) found = {k, j};
      }
    }
    return found;
  }
  // Keeps the padding to 13 columns, so expected values need their trailing blanks unless the
  // caller trims. No highlight gives an empty string.
  std::string Highlighted() const {
    const auto at = Highlight();
    return at ? Cell(at->first, at->second) : "";
  }
  // Reads the 46 columns before the drive key label, so a longer path comes back cut.
  std::string PathLine() const {
    std::string text = Row(4, 14, 59);
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  // The constructor filled the screen with "x", so blanks in attribute 7 show that the chooser
  // really wiped it.
  bool Cleared() const {
    for (const auto& cell : Con.Cells()) {
      if (cell.Code != ' ' || cell.Attr != 7) return false;
    }
    return true;
  }

  // Must stay declared before Con: members are initialised in declaration order and Con's
  // initialiser dereferences Term. Destruction goes the other way, so the terminal outlives the
  // console using it.
  std::unique_ptr<ScriptTerminal> Term;
  Console Con;
  // Empty with Returned set means the user left with Esc.
  std::string Result;
  bool Returned = false;
  std::optional<ProgramStop> Stop;
};


// The process's umask may take bits off the mode, so a test that depends on exact permissions has
// to chmod.
void MakeDir(const std::string& path, mode_t mode = 0755) { ASSERT_EQ(::mkdir(path.c_str(), mode), 0) << path; }

// --- Start: names without wildcards come back at once -----------------------

TEST_F(ChooserTest, APlainNameIsExpandedAndReturnedWithoutDrawing) {
  TempDir dir;
  const std::string here = Real(dir.Path());
  MakeDir(here + "/sub");
  const std::string parent = here.substr(0, here.rfind('/'));
  // Several rows name places that do not exist, which shows that the path is worked out without
  // asking whether the file is there. Dot parts are folded away, case is kept, and square brackets
  // do not count as a wildcard.
  struct Case {
    std::string argument;
    std::string result;
  } cases[] = {
      {"data.bin", here + "/data.bin"},
      {"/no/such/place.bin", "/no/such/place.bin"},
      {"../data.bin", parent + "/data.bin"},
      {"./sub/../data.bin", here + "/data.bin"},
      {"sub/./inner.bin", here + "/sub/inner.bin"},
      {"verylongname.text", here + "/verylongname.text"},
      {"Mixed.CASE.Name", here + "/Mixed.CASE.Name"},
      {"nowhere/x.bin", here + "/nowhere/x.bin"},
      {"a[1].bin", here + "/a[1].bin"},
  };
  for (const auto& c : cases) {
    Enter(here);
    Browse run;  // no keys: reading one would end the run
    run.Choose(c.argument);
    EXPECT_TRUE(run.Returned) << c.argument;
    EXPECT_EQ(run.Result, c.result) << c.argument;
    // Even with no browser shown, the old screen contents are gone on return.
    EXPECT_TRUE(run.Cleared()) << c.argument;
    EXPECT_EQ(CurrentDirectory(), here) << c.argument;
  }
}

TEST_F(ChooserTest, AnUnknownCurrentDirectoryStopsARelativeName) {
  TempDir dir;
  const std::string doomed = dir.PathOf("doomed");
  MakeDir(doomed);
  Enter(doomed);
  // Linux lets a process remove the directory it stands in; asking for the current directory then
  // fails with ENOENT. The fixture saved its own path earlier, so TearDown is not affected.
  ASSERT_EQ(::rmdir(doomed.c_str()), 0);
  Browse relative;
  relative.Choose("data.bin");
  ASSERT_TRUE(relative.Stop.has_value()) << "returned " << relative.Result;
  EXPECT_EQ(relative.Stop->ExitCode, ENOENT);
  EXPECT_EQ(relative.Stop->Report, "Runtime error 002 at reading of the current directory.");
  // An absolute name needs no current directory, so the same broken situation does not stop it.
  Browse absolute;
  absolute.Choose(dir.PathOf("data.bin"));
  EXPECT_EQ(absolute.Result, dir.PathOf("data.bin"));
}

// --- Start: what opens the browser, and where --------------------------------

TEST_F(ChooserTest, DirectoriesPatternsAndNoArgumentOpenTheBrowser) {
  TempDir dir;
  const std::string here = Real(dir.Path());
  MakeDir(here + "/sub");
  dir.Write("a.bin", "");
  dir.Write("b.txt", "");
  dir.Write("sub/c.txt", "");
  dir.Write("sub/d.bin", "");
  // Listings put ../ first, then directories, then files. A pattern filters files and leaves
  // directories in, so sub/ still shows under *.bin; the part before the last slash chooses the
  // directory to browse.
  struct Case {
    std::string from;
    std::string argument;
    std::string shown;
    std::vector<std::string> cells;
  } cases[] = {
      {here, "", here, {"../", "sub/", "a.bin", "b.txt"}},
      {here, "sub", here + "/sub", {"../", "c.txt", "d.bin"}},
      {here, "sub/", here + "/sub", {"../", "c.txt", "d.bin"}},
      {here, "sub/..", here, {"../", "sub/", "a.bin", "b.txt"}},
      {here + "/sub", "..", here, {"../", "sub/", "a.bin", "b.txt"}},
      {"/", here, here, {"../", "sub/", "a.bin", "b.txt"}},
      {here, "*.bin", here, {"../", "sub/", "a.bin"}},
      {here, "sub/*.txt", here + "/sub", {"../", "c.txt"}},
      {"/", here + "/?.txt", here, {"../", "sub/", "b.txt"}},
      {here + "/sub", "../*.t*", here, {"../", "sub/", "b.txt"}},
  };
  for (const auto& c : cases) {
    // Done for each row because relative arguments such as ".." depend on where the process
    // stands.
    Enter(c.from);
    Browse run;
    run.Choose(c.argument);
    EXPECT_FALSE(run.Returned) << c.argument;
    EXPECT_EQ(run.PathLine(), c.shown) << c.argument;
    EXPECT_EQ(run.Cells(), c.cells) << c.argument;
    EXPECT_EQ(run.Highlighted(), run.Cell(0, 1)) << c.argument;
    // Cut short inside the browser, the run still puts the directory back.
    EXPECT_EQ(CurrentDirectory(), c.from) << c.argument;
  }
}

TEST_F(ChooserTest, AMissingDirectoryToBrowseStopsWithItsErrorNumber) {
  TempDir dir;
  const std::string here = Real(dir.Path());
  dir.Write("file.bin", "");
  // The report carries the errno padded to three digits, so ENOTDIR, 20 on Linux, reads 020. It
  // names the whole directory asked for, not the first part that is missing.
  struct Case {
    std::string argument;
    int error;
    std::string report;
  } cases[] = {
      {"nowhere/*.*", ENOENT, "Runtime error 002 at change to directory " + here + "/nowhere."},
      {here + "/gone/deeper/*.bin", ENOENT, "Runtime error 002 at change to directory " + here + "/gone/deeper."},
      {"file.bin/", ENOTDIR, "Runtime error 020 at change to directory " + here + "/file.bin."},
  };
  for (const auto& c : cases) {
    Enter(here);
    Browse run;
    run.Choose(c.argument);
    ASSERT_TRUE(run.Stop.has_value()) << c.argument;
    EXPECT_EQ(run.Stop->ExitCode, c.error) << c.argument;
    EXPECT_EQ(run.Stop->Report, c.report) << c.argument;
  }
}

// --- The box -----------------------------------------------------------------

TEST_F(ChooserTest, TheBoxIsDrawnOverTheScreenAsItsTableSays) {
  TempDir dir;
  const std::string here = Real(dir.Path());
  // The path has columns 14 to 59, which is 46 characters. A longer one would be cut on the screen
  // and would also make the unsigned padding length below wrap around.
  ASSERT_LE(here.size(), 46u);
  MakeDir(here + "/Sub");
  dir.Write("a.bin", "");
  dir.Write("b.txt", "");
  Browse run("Down");
  run.Choose(here);

  // Built to match columns 13 to 69: one blank, the path padded up to column 59, then the ten
  // characters of the drive key label with its closing blank.
  std::string top = " " + here;
  top += std::string(47 - top.size(), ' ') + "F10:Drive ";
  EXPECT_EQ(run.Row(4, 13, 69), top);
  const std::string bar = "─────────────";
  EXPECT_EQ(run.Row(5, 13, 69), "┌" + bar + "┬" + bar + "┬" + bar + "┬" + bar + "┐");
  EXPECT_EQ(run.Row(18, 13, 69), "└" + bar + "┴" + bar + "┴" + bar + "┴" + bar + "┘");
  const std::string blank(13, ' ');
  const char* column1[] = {"../          ", "Sub/         ", "a.bin        ", "b.txt        "};
  for (int j = 1; j <= 12; ++j) {
    const std::string first = j <= 4 ? column1[j - 1] : blank;
    EXPECT_EQ(run.Row(5 + j, 13, 69), "│" + first + "│" + blank + "│" + blank + "│" + blank + "│") << j;
  }
  for (int row = 4; row <= 18; ++row) {
    for (int column = 13; column <= 69; ++column) {
      // Down moves from entry 1 to entry 2, which is drawn in row 5 + 2 of the first view column.
      // The highlight covers the 13 name columns and leaves the borders alone.
      const bool highlighted = row == 7 && column >= 14 && column <= 26;
      EXPECT_EQ(run.Con.CellAt(column, row).Attr, highlighted ? 7 : 0x78) << column << "," << row;
    }
  }
  // Outside the box the screen is as it was.
  EXPECT_EQ(run.Row(4, 1, 12), std::string(12, 'x'));
  EXPECT_EQ(run.Row(10, 70, 80), std::string(11, 'x'));
  EXPECT_EQ(run.Row(19, 1, 80), std::string(80, 'x'));
}

TEST_F(ChooserTest, ALongPathRunsUnderTheDriveKeyAndStopsAtColumn68) {
  TempDir dir;
  std::string deep = Real(dir.Path());
  // Each step adds 27 characters. The result is far wider than the box and would run past column
  // 80 if drawn uncut.
  while (deep.size() < 100) {
    deep += "/abcdefghijklmnopqrstuvwxyz";
    MakeDir(deep);
  }
  Browse run;
  run.Choose(deep);
  // The start of the path stays visible, not its end.
  EXPECT_EQ(run.Row(4, 14, 59), deep.substr(0, 46));
  EXPECT_EQ(run.Row(4, 60, 68), "F10:Drive");
  EXPECT_EQ(run.Row(4, 69, 69), " ");
  // A path drawn past the box's right edge would have overwritten these.
  EXPECT_EQ(run.Row(4, 70, 80), std::string(11, 'x'));
}

// --- The keys ------------------------------------------------------------------

// A directory of `size` entries: "../" is entry 1 and entry n is the file "e" n.
std::string Numbered(const TempDir& dir, int size) {
  // Four padded digits make name order equal number order, so the file with number n really is
  // entry n. Numbering starts at 2 because ../ takes the first place.
  char name[16];
  for (int n = 2; n <= size; ++n) {
    std::snprintf(name, sizeof name, "e%04d", n);
    dir.Write(name, "");
  }
  return Real(dir.Path());
}

// Undoes Numbered: "../" gives 1 and "e0049" gives 49. A blank cell would make stoi throw, so call
// it on filled cells.
int NumberOf(const std::string& cell) { return cell.rfind("../", 0) == 0 ? 1 : std::stoi(cell.substr(1, 4)); }

// Leaves a space after the last key too, so results can be joined directly to further keys.
std::string Repeat(const std::string& key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key + " ";
  return keys;
}

TEST_F(ChooserTest, KeysMoveTheHighlightAndTheView) {
  // A view holds 48 entries, four columns of 12. Down and Up scroll by one entry: 48 Downs reach
  // entry 49 and the view then starts after entry 1. PgDn and PgUp move by 48, so with 60 entries
  // 5 goes to 53, then to the last, 60, and PgUp gives 12. Right and Left move by 12 without
  // scrolling: from 49, three Rights reach 85 and a fourth changes nothing as 97 is outside the
  // view.
  struct Case {
    int size;
    std::string keys;
    // Counts entries from 1.
    int selected;
    // The number of entries before the view, so 0 means that entry 1 is in the first cell.
    int viewStart;
  } cases[] = {
      {100, "End", 100, 96},
      {100, "End Home", 1, 0},
      {100, Repeat("Down", 47), 48, 0},
      {100, Repeat("Down", 48), 49, 1},
      {100, Repeat("Down", 48) + Repeat("Up", 47), 2, 1},
      {100, Repeat("Down", 48) + Repeat("Up", 48), 1, 0},
      {100, "End Up Up Up", 97, 96},
      {100, "End Up Up Up Up", 96, 95},
      {100, "Up Home", 1, 0},
      {100, "End Down", 100, 96},
      {100, Repeat("Down", 47) + "PgUp", 1, 0},
      {100, "PgDn PgDn PgDn", 100, 96},
      {100, "PgDn Right Right Right Right", 85, 48},
      {100, "End Left", 100, 96},
      {100, "Right Right Right Down", 38, 0},
      {60, Repeat("Down", 4) + "PgDn", 53, 48},
      {60, Repeat("Down", 4) + "PgDn PgDn", 60, 48},
      {60, Repeat("Down", 4) + "PgDn PgDn PgUp", 12, 0},
      {60, "Right Right Right Right", 37, 0},
      {60, "Right Left", 1, 0},
      {60, "Left", 1, 0},
      {60, "F11 Ins Ctrl-End Down", 2, 0},
      {30, "PgDn", 30, 0},
      {30, Repeat("Down", 9) + "PgUp", 1, 0},
      {30, "Right Right", 25, 0},
      {30, "Right Right Right", 30, 0},
      {30, "End Right", 30, 0},
      // The jump: the next entry beginning with the character, wrapping to the top.
      {30, "e", 2, 0},
      {30, "End e", 2, 0},
      {30, "Down Down e", 4, 0},
      {30, "End #46", 1, 0},
      {30, "Down z", 2, 0},
      {30, "Down E", 2, 0},
      {60, "End e", 2, 0},
      // Far past the 400 entries that once fitted.
      {1000, "End", 1000, 960},
      {1000, "End PgUp", 952, 912},
      {1000, "End Up Left", 987, 960},
      {1000, "End " + Repeat("Up", 40), 960, 959},
      {1000, Repeat("PgDn", 8), 385, 384},
      {1000, Repeat("PgDn", 8) + "Down", 386, 384},
      {1000, "End e", 2, 0},
  };
  std::map<int, TempDir> dirs;  // one directory of each size serves every case
  for (const auto& c : cases) {
    // A size seen for the first time gets a new directory, which is then filled; later rows of
    // that size find it there and need just its path.
    auto [place, made] = dirs.try_emplace(c.size);
    const std::string here = made ? Numbered(place->second, c.size) : Real(place->second.Path());
    Browse run(c.keys);
    run.Choose(here);
    ASSERT_FALSE(run.Returned) << c.keys;
    const auto at = run.Highlight();
    ASSERT_TRUE(at.has_value()) << c.size << ": " << c.keys;
    const int viewStart = NumberOf(run.Cell(0, 1)) - 1;
    EXPECT_EQ(viewStart, c.viewStart) << c.size << ": " << c.keys;
    EXPECT_EQ(NumberOf(run.Highlighted()), c.selected) << c.size << ": " << c.keys;
    // The highlight's position must agree with the number in the cell: entry 85 in a view starting
    // at 48 sits in column 3, row 1, and 48 + 36 + 1 is 85.
    EXPECT_EQ(viewStart + 12 * at->first + at->second, c.selected) << c.size << ": " << c.keys;
  }
}

// The key loop alone on a list far longer than a 16-bit count can hold: the
// files a000001 .. a069999 and then z.
TEST(ChooserKeys, MoveThroughSeventyThousandEntries) {
  // Here there is no ../ entry, so entry n is the file numbered n. The last view starts at 69984,
  // which is 1458 views of 48.
  struct Case {
    std::string keys;
    int64_t selected;
    int64_t viewStart;
    const char* highlighted;
  } cases[] = {
      {"End", 70000, 69984, "z            "},
      {"End PgUp", 69952, 69936, "a069952      "},
      {"End Up", 69999, 69984, "a069999      "},
      {"End " + Repeat("Up", 17), 69983, 69982, "a069983      "},
      {"z", 70000, 69984, "z            "},
      {"z a", 1, 0, "a000001      "},
      {Repeat("PgDn", 700), 33601, 33600, "a033601      "},
      {Repeat("PgDn", 700) + "Right Right Right Left", 33625, 33600, "a033625      "},
  };
  EntryList list;
  char name[16];
  for (int n = 1; n < 70000; ++n) {
    // The leading F is not part of what is shown: "Fa000001" appears as a000001, and the jump keys
    // in the rows match that shown name.
    std::snprintf(name, sizeof name, "Fa%06d", n);
    list.AddEntry(name);
  }
  list.AddEntry("Fz");
  for (const auto& c : cases) {
    ScriptTerminal term(c.keys);
    Console con(term);
    Chooser chooser(con);
    chooser.List = list;
    // ChooseFile is bypassed, so the test sets up the state the key loop starts from: a list, a
    // valid selection and a request to draw the cells.
    chooser.SelectedEntry = 1;
    chooser.RedrawCells = true;
    // None of these keys leaves the loop, so it ends when the script runs dry and the chooser
    // keeps its last state for the checks.
    EXPECT_THROW(RunKeyLoop(chooser), test::ScriptEnded) << c.keys;
    EXPECT_EQ(chooser.SelectedEntry, c.selected) << c.keys;
    EXPECT_EQ(chooser.ViewStart, c.viewStart) << c.keys;
    // Counted from 0 inside the view. For End it is 70000 - 69984 - 1 = 15, which is view column 1
    // and its fourth row: screen column 28, row 9.
    const int64_t place = c.selected - c.viewStart - 1;
    const int column = 14 + 14 * static_cast<int>(place / 12);
    const int row = 6 + static_cast<int>(place % 12);
    std::string cell;
    // These names are plain ASCII, so the cell codes can be compared without converting them to
    // UTF-8.
    for (int x = column; x < column + 13; ++x) cell.push_back(static_cast<char>(con.CellAt(x, row).Code));
    EXPECT_EQ(cell, c.highlighted) << c.keys;
    EXPECT_EQ(con.CellAt(column, row).Attr, 7) << c.keys;
  }
}

TEST_F(ChooserTest, TheJumpFindsTheShownNameExactly) {
  TempDir dir;
  MakeDir(dir.PathOf("Docs"));
  for (const char* name : {".hidden", "apple", "beta", "bravo", "\xC3\xA9t\xC3\xA9.txt"}) dir.Write(name, "");
  // Entries: ../ Docs/ .hidden apple beta bravo été.txt
  struct Case {
    // The search starts after the highlighted entry and wraps, so a third b returns to beta. Case
    // matters: D finds Docs/ and d finds nothing, which leaves the highlight alone. Key 46 is the
    // dot, matching .hidden first and then ../ as well.
    const char* keys;
    const char* highlighted;
  } cases[] = {
      {"b", "beta"}, {"b b", "bravo"}, {"b b b", "beta"}, {"D", "Docs/"}, {"d", "../"},
      {"#46", ".hidden"}, {"#46 #46", "../"}, {"é", "été.txt"}, {"z", "../"}, {"End z", "été.txt"},
  };
  for (const auto& c : cases) {
    Browse run(c.keys);
    run.Choose(dir.Path());
    std::string shown = run.Highlighted();
    EXPECT_EQ(shown.erase(shown.find_last_not_of(' ') + 1), c.highlighted) << c.keys;
  }
}

TEST_F(ChooserTest, AnEmptyListShowsNoHighlightAndIgnoresMovesAndEnter) {
  TempDir dir;
  dir.Write("a.txt", "");  // no match for the pattern
  const std::string root = dir.Path();
  // At the root of a file system there is no ../ entry, and the pattern matches no file, so a
  // changed root is the way to get an empty list. The body returns an empty string for success or
  // says what went wrong.
  const auto verdict = InChild(RootAt(root), []() -> std::string {
    for (const char* keys : {"", "Down", "End", "PgDn", "Right Right", "Up", "Home Left", "Enter", "a"}) {
      Browse run(keys);
      run.Choose("*.bin");
      if (run.Returned || run.Stop) return std::string("ended on: ") + keys;
      if (run.Highlight()) return std::string("a highlight after: ") + keys;
      if (!run.Cells().empty()) return std::string("a name after: ") + keys;
      if (run.PathLine() != "/") return "browsing " + run.PathLine();
    }
    // The ignored Enter and Down must not stop Esc from working.
    Browse esc("Enter Down Esc");
    esc.Choose("*.bin");
    return std::string(esc.Returned && esc.Result.empty() ? "" : "Esc did not leave with nothing");
  });
  // No verdict means the child could not change its root, which usually takes privileges; that is
  // not a failure of the chooser.
  if (!verdict) GTEST_SKIP() << "chroot is not allowed here";
  EXPECT_EQ(*verdict, "");
}

// --- Enter ---------------------------------------------------------------------

TEST_F(ChooserTest, EnterPicksAFileAsAnAbsolutePath) {
  TempDir dir;
  const std::string here = Real(dir.Path());
  MakeDir(here + "/sub");
  dir.Write("sub/inner.bin", "");
  dir.Write("top.bin", "");
  // Enter on a directory opens it and Enter on a file returns it. In the third row Home Enter goes
  // back up through ../, where End finds top.bin.
  struct Case {
    const char* keys;
    std::string result;
  } cases[] = {
      {"End Enter", here + "/top.bin"},
      {"Down Enter End Enter", here + "/sub/inner.bin"},
      {"Down Enter Home Enter End Enter", here + "/top.bin"},
      {"Esc", ""},
      {"Down Enter Esc", ""},
  };
  for (const auto& c : cases) {
    Enter(here);
    Browse run(c.keys);
    run.Choose("");
    EXPECT_TRUE(run.Returned) << c.keys;
    EXPECT_EQ(run.Result, c.result) << c.keys;
    EXPECT_TRUE(run.Cleared()) << c.keys;
    // The browser had moved into sub in some rows, yet the caller's directory is back afterwards.
    EXPECT_EQ(CurrentDirectory(), here) << c.keys;
  }
}

TEST_F(ChooserTest, LeavingThroughTheParentHighlightsTheDirectoryJustLeft) {
  TempDir dir;
  const std::string here = Real(dir.Path());
  char name[16];
  // Enough directories to push sub/ out of the first views. Directory number i becomes entry i +
  // 2, so d449/ is entry 451.
  for (int i = 0; i < 450; ++i) {
    std::snprintf(name, sizeof name, "d%03d", i);
    MakeDir(here + "/" + name);
  }
  MakeDir(here + "/sub");
  dir.Write("zfile", "");
  // Entries of here: ../ d000/ .. d449/ sub/ zfile, so sub/ is entry 452.
  Browse run("Enter");
  // The first cell of sub is ../, so a single Enter leaves for the parent.
  run.Choose(here + "/sub");
  EXPECT_EQ(run.PathLine(), here);
  EXPECT_EQ(run.Highlighted(), "sub/         ");
  EXPECT_EQ(run.Cell(0, 1).substr(0, 5), "d431/");  // the view that holds entry 452 starts at 433

  // The first Enter returns to sub/, Up goes to d449/, and the last two enter it and leave it
  // again. The highlight must follow the directory left most recently, not the one the run started
  // in.
  Browse twice("Enter Up Enter Enter");
  twice.Choose(here + "/sub");
  EXPECT_EQ(twice.Highlighted(), "d449/        ");
}

TEST_F(ChooserTest, ARefusedDirectoryBeepsAndTheListingStays) {
  TempDir dir;
  // The child gives up root and may then be a different user, who still has to be able to list
  // this directory.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  MakeDir(dir.PathOf("locked"), 0);
  MakeDir(dir.PathOf("open"));
  const std::string here = Real(dir.Path());
  // Root passes permission checks, so mode 0 would refuse nothing without dropping it first.
  const auto verdict = InChild(DropRoot, [&here] {
    Browse run("Down Enter");
    run.Choose(here);
    if (run.Con.BellCount() != 1) return std::string("no beep");
    if (run.PathLine() != here) return "moved to " + run.PathLine();
    if (run.Highlighted() != "locked/      ") return "highlight on " + run.Highlighted();
    // The refused Enter leaves the highlight on locked/, so Down reaches open/, which can be
    // entered. The bell count stays at the one refusal.
    Browse onward("Down Enter Down Enter Esc");
    onward.Choose(here);
    return std::string(onward.Returned && onward.Con.BellCount() == 1 ? "" : "could not go on after the beep");
  });
  ASSERT_TRUE(verdict.has_value());
  EXPECT_EQ(*verdict, "");
}

TEST_F(ChooserTest, ADirectoryThatHasGoneStopsTheProgram) {
  TempDir dir;
  const std::string here = Real(dir.Path());
  MakeDir(here + "/gone");
  // Key 2 is Enter, so the directory is still there when the listing is read and is removed just
  // before it is chosen. The rmdir result needs no check: if it failed, the browser would enter
  // the directory and the Stop assertion below would fail.
  Browse run(std::make_unique<ActingTerminal>("Down Enter", 2, [&] { ::rmdir((here + "/gone").c_str()); }));
  run.Choose(here);
  ASSERT_TRUE(run.Stop.has_value());
  EXPECT_EQ(run.Stop->ExitCode, ENOENT);
  EXPECT_EQ(run.Stop->Report, "Runtime error 002 at change to directory " + here + "/gone.");
}

// --- Reading a directory -------------------------------------------------------

// Keeps each presented screen, and at present number n makes the file "p" n in
// the current directory: a name that a listing shows was read after that present.
// Files are made only below `root`, so that a stray present litters nothing.
class RecordingTerminal : public ScriptTerminal {
 public:
  RecordingTerminal(std::string_view keys, std::string root) : ScriptTerminal(keys), root_(std::move(root)) {}
  // The screen is stored first, so the numbering starts at 1: Screens[0] belongs with p1. The file
  // goes to whichever directory the process is in at that moment, which tells where the chooser
  // stood when it presented.
  void Present(const ScreenCells& cells, RowMarks changedRows, int column, int row) override {
    ScriptTerminal::Present(cells, changedRows, column, row);
    Screens.push_back(cells);
    // rfind with position 0 tests for a prefix: it looks for root_ at the very start of the path.
    if (CurrentDirectory().rfind(root_, 0) != 0) return;
    const std::string name = "p" + std::to_string(Screens.size());
    if (FILE* file = std::fopen(name.c_str(), "w")) std::fclose(file);
  }
  std::vector<ScreenCells> Screens;

 private:
  std::string root_;
};

// The counterpart of Browse::Row for a recorded screen. Cells lie row after row and coordinates
// count from 1, so both are shifted down by one to get the index.
std::string RowOf(const ScreenCells& cells, int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column) {
    AppendUtf8(text, Cp437ToUnicode(cells[static_cast<size_t>((row - 1) * kScreenWidth + column - 1)].Code));
  }
  return text;
}

TEST_F(ChooserTest, TheBoxAndPathAreOnTheTerminalBeforeTheDirectoryIsRead) {
  TempDir dir;
  const std::string here = Real(dir.Path());
  MakeDir(here + "/sub");
  auto terminal = std::make_unique<RecordingTerminal>("Down Enter", here);
  // Taken before ownership moves into Browse. The object itself does not move, so the reference
  // stays good as long as run exists.
  RecordingTerminal& term = *terminal;
  Browse run(std::move(terminal));
  run.Choose(here);
  ASSERT_FALSE(run.Returned);

  // Presents: before reading here, two key waits, before reading sub, a key wait.
  ASSERT_EQ(term.Screens.size(), 5u);
  const std::string bar = "─────────────";
  const std::string box = "┌" + bar + "┬" + bar + "┬" + bar + "┬" + bar + "┐";
  const std::string blankRow = "│" + std::string(13, ' ') + "│" + std::string(13, ' ') + "│" +
                               std::string(13, ' ') + "│" + std::string(13, ' ') + "│";
  struct Case {
    size_t present;
    // Screens 0 and 3 are the ones presented before a read; 1, 2 and 4 are waits for a key.
    std::string path;
  } cases[] = {{0, here}, {3, here + "/sub"}};
  for (const auto& c : cases) {
    const ScreenCells& shown = term.Screens[c.present];
    std::string path = RowOf(shown, 4, 14, 59);
    EXPECT_EQ(path.erase(path.find_last_not_of(' ') + 1), c.path) << c.present;
    // The notice takes the nine columns of the drive key label, which comes back once the listing
    // is shown.
    EXPECT_EQ(RowOf(shown, 4, 60, 68), "(reading)") << c.present;
    EXPECT_EQ(RowOf(shown, 5, 13, 69), box) << c.present;
    // Blank rows at present 3 show that the previous directory's names were wiped before the next
    // one was read.
    for (int row = 6; row <= 17; ++row) EXPECT_EQ(RowOf(shown, row, 13, 69), blankRow) << c.present << ", row " << row;
  }
  EXPECT_EQ(RowOf(term.Screens[1], 4, 60, 68), "F10:Drive");
  // Each listing holds the file made at the present just before it was read.
  EXPECT_EQ(RowOf(term.Screens[1], 6, 14, 26) + RowOf(term.Screens[1], 8, 14, 26), "../          p1           ");
  EXPECT_EQ(run.PathLine(), here + "/sub");
  EXPECT_EQ(run.Row(4, 60, 68), "F10:Drive");
  // p2 and p3 were made while the process was still in the parent. p4 is here because the chooser
  // had already changed to sub when it presented the empty box, and p5 came after the read.
  EXPECT_EQ(run.Cells(), (std::vector<std::string>{"../", "p4"}));
}

// --- F10 -----------------------------------------------------------------------

TEST_F(ChooserTest, F10AsksForADriveLetter) {
  TempDir dir;
  Browse run("Down F10");
  run.Choose(dir.Path());
  // The script ends while the prompt waits, so it is still on the screen. Its 19 characters cover
  // part of the box's top border.
  EXPECT_EQ(run.Row(5, 32, 50), "Enter drive letter:");
  for (int column = 32; column <= 50; ++column) EXPECT_EQ(run.Con.CellAt(column, 5).Attr, 7);
}

TEST_F(ChooserTest, F10WithALetterListsTheRootAndAnyOtherKeyTheSameDirectory) {
  TempDir dir;
  const std::string here = Real(dir.Path());
  MakeDir(here + "/H");  // Up's scan code is the letter H
  MakeDir(here + "/sub");
  // A letter of either case leads to the root. Other keys list the same directory afresh, and the
  // Downs beforehand make the highlight's return to the first cell visible. For Up, which arrives
  // as a zero and then its scan code, the second half must be neither taken as a drive letter nor
  // left over to jump to H/.
  struct Case {
    const char* keys;
    std::string shown;
  } cases[] = {
      {"Down Down F10 a", "/"}, {"Down F10 Z", "/"}, {"Down Down F10 5", here},
      {"Down Down F10 Esc", here}, {"Down Down F10 Up", here}, {"Down Down F10 Enter", here},
  };
  for (const auto& c : cases) {
    Browse run(c.keys);
    run.Choose(here);
    EXPECT_EQ(run.PathLine(), c.shown) << c.keys;
    EXPECT_EQ(run.Highlight(), std::make_pair(0, 1)) << c.keys;
    // The border is whole again: column 41 is the junction between the second and third view
    // columns, with nine line characters on each side.
    EXPECT_EQ(run.Row(5, 32, 50), "─────────┬─────────") << c.keys;  // the prompt has gone
  }
}

TEST_F(ChooserTest, AFilePickedAtTheRootHasOneSlash) {
  TempDir dir;
  MakeDir(dir.PathOf("sub"));
  dir.Write("a.bin", "");
  // Joining the directory "/" to a name with another slash would give "//a.bin". Browsing starts
  // in /sub so that the letter after F10 is what brings the run to the root.
  const auto verdict = InChild(RootAt(dir.Path()), []() -> std::string {
    Browse run("F10 a Down Enter");  // the root: sub/ then a.bin, no ../
    run.Choose("/sub");
    if (!run.Returned) return std::string("still browsing");
    return run.Result == "/a.bin" ? "" : "picked " + run.Result;
  });
  if (!verdict) GTEST_SKIP() << "chroot is not allowed here";
  EXPECT_EQ(*verdict, "");
}

// The editor gets the name the browser made: it opens, shows and keys its
// journal by "/a.bin".
TEST_F(ChooserTest, TheEditorGetsTheRootFileWithOneSlash) {
  TempDir dir;
  MakeDir(dir.PathOf("sub"));
  dir.Write("a.bin", "at the root");
  const auto verdict = InChild(RootAt(dir.Path()), []() -> std::string {
    // One script serves both halves: the chooser takes the keys up to Enter, and the editor then
    // finds none left and waits, which is what ScriptRanOut confirms.
    test::Session run("F10 a Down Enter");
    if (!run.Run("/sub").ScriptRanOut) return "the editor did not wait for a key";
    if (run.Ed.State.FileName != "/a.bin") return "the editor got " + run.Ed.State.FileName;
    if (run.Row(4, 1, 8) != "\u2502 a.bin ") return "the title reads " + run.Row(4, 1, 8);
    // The first eight characters of the file's contents in the text columns prove that the name
    // really opened the file.
    return run.Row(6, 70, 77) == "at the r" ? "" : "the page shows " + run.Row(6, 70, 77);
  });
  if (!verdict) GTEST_SKIP() << "chroot is not allowed here";
  EXPECT_EQ(*verdict, "");
}

}  // namespace
}  // namespace quor
