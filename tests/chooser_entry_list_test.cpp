// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "chooser/browser_view.h"
#include "chooser/entry_list.h"
#include "chooser/path_expand.h"
#include "support/in_child.h"
#include "support/in_directory.h"
#include "support/temp_files.h"

namespace quor {
namespace {

using test::DropRoot;
using test::InChild;
using test::InDirectory;
using test::RootAt;
using test::TempDir;

// Entry numbers start at 1, so the loop runs through EntryCount() itself. The texts are copied
// into strings of their own, so the result can be compared after the list changes or is gone.
std::vector<std::string> Entries(const EntryList& list) {
  std::vector<std::string> texts;
  for (int64_t n = 1; n <= list.EntryCount(); ++n) texts.emplace_back(list.Entry(n).View());
  return texts;
}

// Entries go in exactly as given, kind letter included and unsorted, so a sort test controls the
// starting order.
EntryList ListOf(const std::vector<std::string>& texts) {
  EntryList list;
  for (const auto& text : texts) list.AddEntry(text);
  return list;
}

// Brackets keep blanks at the end of a name visible in a failure message: {"D..", "Fa "} gives
// "[D..][Fa ]", and an empty list gives an empty string.
std::string Describe(const std::vector<std::string>& texts) {
  std::string all;
  for (const auto& text : texts) all += "[" + text + "]";
  return all;
}

// A fixture tree from lines such as "d sub", "f a.com", "l link target", "0 locked".
void Build(const TempDir& dir, const std::vector<std::string>& layout) {
  // Lines are carried out in order, so a directory must come before anything placed inside it. A
  // line with an unlisted kind letter creates nothing.
  for (const auto& line : layout) {
    const char kind = line[0];
    const std::string rest = line.substr(2);
    // The path ends at the first blank: "l tolink real" gives the path "tolink" and, further down,
    // the target "real". Without a blank, find returns npos and the whole rest is the name.
    const std::string path = dir.PathOf(rest.substr(0, rest.find(' ')));
    if (kind == 'f') {
      dir.Write(rest, "x");
    } else if (kind == 'd') {
      ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
    } else if (kind == '0') {
      // Mode 0 bars reading and entering the directory, but its type can still be looked up
      // through its parent, which is why "locked" is expected as a D entry.
      ASSERT_EQ(::mkdir(path.c_str(), 0), 0) << path;
    } else if (kind == 'l') {
      const std::string target = rest.substr(rest.find(' ') + 1);
      // symlink does not check its target, so "broken" can point to a name that does not exist. A
      // relative target is resolved from the directory holding the link.
      ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
    } else if (kind == 'p') {
      // Opening a pipe for reading normally blocks until a writer appears, so a listing that
      // opened its entries would hang here.
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    }
  }
}

TEST(ChooserListing, CollectsDirectoriesAndMatchingFiles) {
  struct Case {
    const char* what;
    std::vector<std::string> layout;
    const char* pattern;
    std::vector<std::string> entries;
  } cases[] = {
      {"only the parent", {}, "*.*", {"D.."}},
      {"one extension", {"d bin", "f a.com", "f b.exe"}, "*.com", {"D..", "Dbin", "Fa.com"}},
      {"directories whatever the pattern", {"d zz", "f q.txt"}, "*.bin", {"D..", "Dzz"}},
      {"hidden names", {"f .hidden", "d .git", "f notes.dat"}, "*.*",
       {"D..", "D.git", "F.hidden", "Fnotes.dat"}},
      {"dot files match like others", {"f .x.dat", "f y.dat", "f z.txt"}, "*.dat",
       {"D..", "F.x.dat", "Fy.dat"}},
      {"links count as what they point to",
       {"d real", "f file", "l tolink real", "l broken nowhere", "l filelink file"}, "*.*",
       {"D..", "Dreal", "Dtolink", "Fbroken", "Ffile", "Ffilelink"}},
      {"case matters, nothing is folded", {"f A.BIN", "f a.bin", "d Sub"}, "*.bin",
       {"D..", "DSub", "Fa.bin"}},
      {"a question mark is one character", {"f a1", "f a12", "f b1"}, "a?", {"D..", "Fa1"}},
      {"names kept whole", {"f a-very-long-file-name.data"}, "*.*", {"D..", "Fa-very-long-file-name.data"}},
      {"bytes above 127", {"f caf\xC3\xA9", "f \xFF.bin", "f plain"}, "*.*",
       {"D..", "Fcaf\xC3\xA9", "Fplain", "F\xFF.bin"}},
      {"a directory without permissions", {"0 locked", "p pipe"}, "*.*", {"D..", "Dlocked", "Fpipe"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Build(dir, c.layout);
    // ListDirectory is given no path, so the case's directory has to be the current one before the
    // call.
    InDirectory in(dir.Path());
    EntryList list;
    ListDirectory(list, c.pattern);
    EXPECT_EQ(Entries(list), c.entries) << c.what;
  }
}

TEST(ChooserListing, HoldsEveryEntryInOrder) {
  TempDir dir;
  char name[16];
  std::vector<std::string> expected = {"D.."};
  for (int i = 0; i < 30; ++i) {
    // Zero-padded numbers make the order of creation the expected byte order; unpadded, "sub10"
    // would sort before "sub2".
    std::snprintf(name, sizeof name, "sub%02d", i);
    ASSERT_EQ(::mkdir(dir.PathOf(name).c_str(), 0755), 0);
    expected.push_back(std::string("D") + name);
  }
  for (int i = 0; i < 1200; ++i) {
    std::snprintf(name, sizeof name, "f%04d", i);
    dir.Write(name, "");
    expected.push_back(std::string("F") + name);
  }
  InDirectory in(dir.Path());
  EntryList list;
  // This entry must be gone afterwards: the expected total is 1 parent + 30 directories + 1200
  // files = 1231, and a list that was only added to would hold 1232.
  list.AddEntry("Fleft over from an earlier listing");
  ListDirectory(list, "*.*");
  EXPECT_EQ(list.EntryCount(), 1231);
  EXPECT_EQ(Entries(list), expected);
}

TEST(ChooserListing, ARootHasNoParent) {
  struct Case {
    std::vector<std::string> layout;
    const char* pattern;
    std::vector<std::string> entries;
  } cases[] = {
      {{}, "*.*", {}},
      {{"f a.txt"}, "*.bin", {}},
      {{"d bin", "f a.com", "f b.exe"}, "*.com", {"Dbin", "Fa.com"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Build(dir, c.layout);
    const auto verdict = InChild(RootAt(dir.Path()), [&c] {
      EntryList list;
      ListDirectory(list, c.pattern);
      // The result is text rather than a bool, so a mismatch shows what was listed; an empty
      // string means a match.
      return Entries(list) == c.entries ? "" : "listed " + Describe(Entries(list));
    });
    // No verdict means the root could not be changed, which normally takes privileges, so the test
    // is skipped rather than failed.
    if (!verdict) GTEST_SKIP() << "chroot is not allowed here";
    EXPECT_EQ(*verdict, "") << Describe(c.entries);
  }
}

TEST(ChooserListing, AnUnreadableDirectoryStillOffersItsParent) {
  TempDir dir;
  Build(dir, {"d noread", "f noread/inside.bin", "d noread/deeper"});
  // After dropping root the child may be another user, who needs search permission on the outer
  // directory to reach the one inside.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  // Mode 0311 lets a user enter the directory but not read its names. It is set only after the
  // contents are made, and it would not hold back root, hence DropRoot.
  ASSERT_EQ(::chmod(dir.PathOf("noread").c_str(), 0311), 0);
  const std::string path = dir.PathOf("noread");
  const auto verdict = InChild(DropRoot, [&path] {
    if (::chdir(path.c_str()) != 0) return std::string("cannot enter");
    EntryList list;
    ListDirectory(list, "*.*");
    return Entries(list) == std::vector<std::string>{"D.."} ? "" : "listed " + Describe(Entries(list));
  });
  ASSERT_TRUE(verdict.has_value());
  EXPECT_EQ(*verdict, "");
}

// Bytes compare as 0 to 255, and D sorts before F, so directories come first. '-' (0x2D) precedes
// '.' (0x2E), which puts "D-X" ahead of the parent entry, and 0xE9 counts as 233, after 'z', where
// a signed char would make it -23 and put it first.
TEST(ChooserSort, OrdersByUnsignedCodes) {
  struct Case {
    std::vector<std::string> given;
    std::vector<std::string> sorted;
  } cases[] = {
      {{}, {}},
      {{"Fa"}, {"Fa"}},
      {{"Fb", "Fa"}, {"Fa", "Fb"}},
      {{"Fa", "Fb"}, {"Fa", "Fb"}},
      {{"Freadme", "D..", "Fautoexec.bat", "DUTIL", "DDOS", "D-X"},
       {"D-X", "D..", "DDOS", "DUTIL", "Fautoexec.bat", "Freadme"}},
      {{"Fabc.txt", "Fabc"}, {"Fabc", "Fabc.txt"}},
      {{"F\xE9", "Fz", "FZ", "F_", "F1"}, {"F1", "FZ", "F_", "Fz", "F\xE9"}},
      {{"Fa", "Da", "F.", "D.."}, {"D..", "Da", "F.", "Fa"}},
  };
  for (const auto& c : cases) {
    EntryList list = ListOf(c.given);
    list.SortEntries();
    EXPECT_EQ(Entries(list), c.sorted) << Describe(c.given);
  }
}

TEST(ChooserSort, SortsInOrderReversedAndShuffledListsOfEverySize) {
  // The fixed seed gives the same lists on every run, so a failure can be repeated.
  std::mt19937 random(46);
  // Past 65,535 entries, too, where a 16-bit count would wrap.
  for (int count : {3, 7, 12, 48, 129, 400, 70000}) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
      std::string name(1 + random() % 6, ' ');
      // 32 + 0..223 covers the codes 32 to 255, so about half the bytes would be negative as
      // signed chars. Short names also make duplicates common in the largest list.
      for (char& ch : name) ch = static_cast<char>(32 + random() % 224);
      texts.push_back((random() % 3 == 0 ? "D" : "F") + name);
    }
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());  // std::string compares bytes as unsigned
    std::vector<std::string> reversed(sorted.rbegin(), sorted.rend());
    // Sorted and reversed input are the classic worst cases for a simple quicksort, so they are
    // tried beside the shuffled list.
    for (const auto* given : {&sorted, &reversed, &texts}) {
      EntryList list = ListOf(*given);
      list.SortEntries();
      EXPECT_EQ(Entries(list), sorted) << count << " entries";
    }
  }
}

// The kind letter is not shown; a directory gets a final '/' instead. That mark takes a column, so
// a 13-letter file name fits whole while a 13-letter directory name is cut to 11 letters plus
// "~/". Shorter cells are padded with blanks, control characters become '?', and bytes that are
// not valid UTF-8 pass through unchanged.
TEST(ChooserCells, ShowNamesInThirteenColumns) {
  struct Case {
    const char* entry;
    const char* cell;  // screen text, code page 437
  } cases[] = {
      {"D..", "../          "},
      {"DSub", "Sub/         "},
      {"Fa.bin", "a.bin        "},
      {"Fabcdefghijklm", "abcdefghijklm"},
      {"Fabcdefghijklmn", "abcdefghijkl~"},
      {"Dabcdefghijkl", "abcdefghijkl/"},
      // A cut directory keeps its mark, so it is never taken for a file.
      {"Dabcdefghijklm", "abcdefghijk~/"},
      {"Dverylongdirectoryname1", "verylongdir~/"},
      {"Fverylongdirectorynamefile", "verylongdire~"},
      {"Fcaf\xC3\xA9", "caf\x82         "},
      // Fifteen two-byte characters are cut by columns, not bytes.
      {"F\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82~"},
      {"Fa\nb\x1B[2J", "a?b?[2J      "},
      {"F\xFF\xFE", "\xFF\xFE           "},
  };
  for (const auto& c : cases) {
    const EntryList list = ListOf({c.entry});
    EXPECT_EQ(CellText(list.Entry(1)), c.cell) << c.entry;
  }
}

}  // namespace
}  // namespace quor
