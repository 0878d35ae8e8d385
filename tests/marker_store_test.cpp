// SPDX-License-Identifier: MIT
// Where the markers are kept and what guards them: the journal's private
// folder and rules, a store replaced whole in one durable step so that a crash
// keeps the old set, runs that change one file's markers in turn, and --markers.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "curses_pipe_screen.h"
#include "features/places/marker_listing.h"
#include "markers_support.h"
#include "support/pty_process.h"

namespace quor {
namespace {

using test::Session;
using test::Words23;

// Checks the marker store on a real file system: the modes it is created with, the places it
// refuses, and what remains after damage, a second writer or a kill. Most tests play keys through
// a Session on the fixture's file and then look at the screen, at the store's bytes or at the set
// read back. Keep changes the store without an editor, standing in for an earlier or a concurrent
// run, and Listed captures what PrintMarkers writes. The crash test alone starts the real program,
// since the signal ends the whole process.
class MarkerStore : public test::MarkedFile {
 protected:
  // StoreMarker returns a refusal, so false means the marker was stored. The assertion leaves only
  // this helper when it fails; the calling test runs on, marked as failed.
  void Keep(int n, int64_t offset, const std::string& note) const {
    MarkerSet stored;
    ASSERT_FALSE(StoreMarker(Key(), n, Marker{offset, note}, stored));
  }
  struct Printed {
    int ExitCode;
    std::string Out, Err;
  };
  Printed Listed() const {
    std::ostringstream out, err;
    const int code = PrintMarkers(path, out, err);
    return {code, out.str(), err.str()};
  }
};

// Uses lstat so that a symbolic link would be reported as itself and not as its target. The mask
// drops the file type and keeps the permission, set-id and sticky bits.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST_F(MarkerStore, FolderAndStoreArePrivateWhateverTheUmask) {
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    // The folder must be made anew under each mask, since one left from the round before would
    // keep the mode it already has.
    std::filesystem::remove_all(Folder());
    // The umask belongs to the whole process, so it is put back before the assertion below can
    // leave the test.
    const mode_t saved = ::umask(mask);
    Session run("Ctrl-K 1 Enter");
    const bool ran = Ran(run);
    ::umask(saved);
    ASSERT_TRUE(ran);
    EXPECT_EQ(ModeOf(Folder()), 0700u) << "umask " << std::oct << mask;
    EXPECT_EQ(ModeOf(Store()), 0600u) << "umask " << std::oct << mask;
  }
}

// The folder, the store in it, and a folder a link may point to.
struct Places {
  std::string Folder, Store, Elsewhere;
};

struct Unsafe {
  const char* Name;
  // A plain function pointer, so the lambdas below can capture nothing and get their paths through
  // Places.
  void (*Prepare)(const Places&);
  const char* Reason;  // in the journal's words
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const Unsafe& c, std::ostream* os) { *os << c.Name; }

// The umask can take bits away from mkdir's mode, so chmod sets the exact one afterwards: 0703 has
// to keep its write bit for others.
void MakeFolder(const Places& p, mode_t mode = 0700) {
  ASSERT_EQ(::mkdir(p.Folder.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(p.Folder.c_str(), mode), 0);
}
// The store is left empty, which decodes as a set with no markers, so a refusal can only come from
// the file's owner, mode or kind and not from its text.
void MakeStore(const Places& p, mode_t mode = 0600) {
  MakeFolder(p);
  std::ofstream(p.Store) << "";
  ASSERT_EQ(::chmod(p.Store.c_str(), mode), 0);
}

class UnsafeStore : public MarkerStore, public ::testing::WithParamInterface<Unsafe> {};

// Never read, never written, never followed; the markers work for the run, and it says so.
TEST_P(UnsafeStore, IsRefusedWithTheJournalsWords) {
  const Unsafe& c = GetParam();
  if (::geteuid() != 0 && std::string(c.Reason).find("another user") != std::string::npos) {
    GTEST_SKIP() << "only root can give a file to another user";
  }
  test::TempDir elsewhere;
  c.Prepare({Folder(), Store(), elsewhere.Path()});
  Session run("Right Ctrl-K 1 n Enter");
  std::string atOpen;
  // Keys count from 1, so this runs before the first one is taken and catches the notice given on
  // opening, which the later notice replaces.
  run.Term.Before(1, [&] { atOpen = run.Row(23, 3, 76); });
  ASSERT_TRUE(Ran(run));
  const std::string reason = c.Reason;
  EXPECT_EQ(atOpen, Words23("The markers cannot be read (" + reason + ")"));
  EXPECT_EQ(run.Row(23, 3, 76), Words23("Marker 1 is set for this run only (" + reason + ")"));
  // Byte 1 has its arrow at column 9 + 3 * 1 + 2 = 14 on row 6, the first row of the page.
  EXPECT_EQ(run.Code(14, 6), 27) << "the marker holds for the run";
  // The cases that put a target here leave it empty, so any size above 0 means that a write went
  // through the link.
  for (const auto& entry : std::filesystem::directory_iterator(elsewhere.Path())) {
    EXPECT_EQ(std::filesystem::file_size(entry.path()), 0u) << "nothing written where a link points";
  }
  EXPECT_EQ(ReadMarkers(Key()).Problem, reason);
  const Printed listed = Listed();
  EXPECT_EQ(listed.ExitCode, 1);
  EXPECT_EQ(listed.Out, "");
  // rfind with position 0 tests for a prefix; what follows the folder's path in the message is
  // left open.
  EXPECT_EQ(listed.Err.rfind("quor: the markers of " + path + " cannot be read (" + reason + "): " + Folder(), 0), 0u)
      << listed.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnsafeStore,
    ::testing::Values(
        Unsafe{"FolderIsALink", [](const Places& p) { ASSERT_EQ(::symlink(p.Elsewhere.c_str(), p.Folder.c_str()), 0); },
               "folder is a symbolic link"},
        Unsafe{"StoreIsALink",
               [](const Places& p) {
                 MakeFolder(p);
                 std::ofstream(p.Elsewhere + "/target") << "";
                 ASSERT_EQ(::symlink((p.Elsewhere + "/target").c_str(), p.Store.c_str()), 0);
               },
               "marker file is a symbolic link"},
        Unsafe{"StoreIsAHardLink",
               [](const Places& p) {
                 MakeFolder(p);
                 const std::string target = p.Elsewhere + "/target";
                 std::ofstream{target};
                 // The target gets the mode a proper store has, which leaves the second link as
                 // the only thing to object to.
                 ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
                 ASSERT_EQ(::link(target.c_str(), p.Store.c_str()), 0);
               },
               "marker file is a hard link"},
        Unsafe{"FolderWritableByOthers", [](const Places& p) { MakeFolder(p, 0703); }, "folder is writable by others"},
        Unsafe{"StoreWritableByTheGroup", [](const Places& p) { MakeStore(p, 0620); },
               "marker file is writable by others"},
        Unsafe{"FolderOfAnotherUser",
               [](const Places& p) {
                 MakeFolder(p);
                 ASSERT_EQ(::chown(p.Folder.c_str(), 65534, 65534), 0);
               },
               "folder belongs to another user"},
        Unsafe{"StoreOfAnotherUser",
               [](const Places& p) {
                 MakeStore(p);
                 ASSERT_EQ(::chown(p.Store.c_str(), 65534, 65534), 0);
               },
               "marker file belongs to another user"}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

// A store that does not read as one is kept as it is: it may be put right by hand.
TEST_F(MarkerStore, ADamagedOneIsNeverWrittenOver) {
  Keep(2, 5, "five");
  std::string kept = test::ReadAll(Store());
  kept += "12 x\n";
  std::ofstream(Store(), std::ios::trunc) << kept;
  Session run("Ctrl-K 1 Enter");
  std::string atOpen;
  run.Term.Before(1, [&] { atOpen = run.Row(23, 3, 76); });
  ASSERT_TRUE(Ran(run));
  EXPECT_EQ(atOpen, Words23("The markers cannot be read (marker file is damaged at line 4)"));
  EXPECT_EQ(run.Row(23, 3, 76), Words23("Marker 1 is set for this run only (marker file is damaged at line 4)"));
  EXPECT_EQ(test::ReadAll(Store()), kept);
}

// Two runs on one file: each change is made over the set as the other left it.
TEST_F(MarkerStore, RunsOnOneFileKeepEachOthersMarkers) {
  Session run("Right Ctrl-K 1 o n e Enter Right");
  // Runs after the session has opened the file and before its Ctrl-K, so marker 2 is not in the
  // set the session read at the start. Writing that older set back would lose it.
  run.Term.Before(2, [&] { Keep(2, 0x20, "two"); });
  ASSERT_TRUE(Ran(run));
  const MarkerSet stored = Stored();
  ASSERT_TRUE(stored[1] && stored[2]);
  EXPECT_EQ(stored[1]->Note, "one");
  EXPECT_EQ(stored[2]->Note, "two");
  EXPECT_EQ(run.Code(14, 6), 27);
  // Offset 0x20 is 32, the first byte of the fifth row: column 11, row 6 + 4 = 10.
  EXPECT_EQ(run.Code(11, 10), 27) << "the other run's marker shows after the change";
}

// The real quor killed (SIGKILL through the preloaded fault library) while the
// new set is written or synced beside the old one: the old set stays, whole.
TEST_F(MarkerStore, ACrashWhileTheNewSetIsWrittenKeepsTheOldOne) {
  for (const char* fault : {"pwrite,signal=9", "sync,signal=9"}) {
    SCOPED_TRACE(fault);
    std::filesystem::remove_all(Folder());
    Keep(1, 3, "old");
    const std::string before = test::ReadAll(Store());
    test::PtyProcess::Options options;
    options.Argv = {QUOR_BINARY, path};
    options.Env = {{"TERM", "xterm"},
                   {"LANG", "C.UTF-8"},
                   {"LC_ALL", "C.UTF-8"},
                   {"LD_PRELOAD", QUOR_FAULT_LIBRARY},
                   {"QUOR_FAULTS", fault},
                   {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    test::PtyProcess quor(options);
    // Typing waits until the key summary is on the screen, which shows that the editor is up.
    ASSERT_TRUE(quor.ReadUntil("F1-Help", 20000)) << quor.Output();
    // Code 0x0B is Ctrl-K and \r is Enter. The literal is split because a hex escape takes in
    // every hex digit after it, and the 1 would become part of the code.
    quor.Type("\x0b" "1new\r");
    ASSERT_TRUE(quor.WaitExit(20000)) << "still running:\n" << quor.Output();
    // Shows that the fault really struck; after an ordinary exit the comparison below would say
    // nothing about a crash.
    ASSERT_TRUE(WIFSIGNALED(quor.Status()) && WTERMSIG(quor.Status()) == SIGKILL) << quor.Status();
    EXPECT_EQ(test::ReadAll(Store()), before) << "the old set, byte for byte";
    ASSERT_TRUE(Stored()[1]);
    EXPECT_EQ(Stored()[1]->Note, "old");

    Session next("Right Ctrl-K 1 n e x t Enter");
    ASSERT_TRUE(Ran(next));
    EXPECT_EQ(Stored()[1]->Note, "next") << "what the crash left beside it is no obstacle";
    EXPECT_FALSE(std::filesystem::exists(Store() + ".new"));
  }
}

TEST_F(MarkerStore, MarkersPrintsThemForScripts) {
  // Stored out of order, to be listed by number. 0x12C is the file's 300 bytes, so marker 3 at
  // 0x128 has four bytes left to print, and 0x200 lies past the end.
  Keep(3, 0x12C - 4, "tail\tof the\nfile");
  Keep(0, 0, "");
  Keep(9, 0x200, "gone");
  // The expected output is cut at the note's tab and line feed, where the glyphs for the locale
  // are put in.
  const std::string lines[] = {"0\t0x0\t00 01 02 03 04 05 06 07\t\n", "3\t0x128\t28 29 2A 2B\ttail",
                               "of the", "file\n9\t0x200\tpast the end\tgone\n"};
  // A note's tab and line end show as glyphs, within its field.
  for (const char* locale : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
    const std::string glyphs[] = {std::string(locale) == "C" ? "?" : "\u25CB", std::string(locale) == "C" ? "?" : "\u25D9"};
    const Printed listed = Listed();
    EXPECT_EQ(listed.ExitCode, 0) << listed.Err;
    EXPECT_EQ(listed.Err, "");
    EXPECT_EQ(listed.Out, lines[0] + lines[1] + glyphs[0] + lines[2] + glyphs[1] + lines[3]);
  }
  // The locale is also process-wide, so it is set back for the tests that follow.
  std::setlocale(LC_ALL, "C");

  std::filesystem::remove_all(Folder());
  const Printed none = Listed();
  EXPECT_EQ(none.ExitCode, 0);
  EXPECT_EQ(none.Out, "") << "no markers, no lines";

  // Listed works on the fixture's own file, so this call for another path builds its streams
  // itself.
  const Printed missing = [&] {
    std::ostringstream out, err;
    const int code = PrintMarkers(dir.PathOf("missing.bin"), out, err);
    return Printed{code, out.str(), err.str()};
  }();
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_EQ(missing.Err, "quor: " + dir.PathOf("missing.bin") + " cannot be opened: No such file or directory\n");
}

}  // namespace
}  // namespace quor
