// SPDX-License-Identifier: MIT
// Ctrl-Q G to a place typed as an expression, --at for the place the cursor
// starts at, and Ctrl-G to the offset stored at the cursor, as the value row
// reads it, less --base.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "features/places/start_place.h"
#include "markers_support.h"
#include "search_support.h"
#include "support/key_script.h"
#include "support/loop_device.h"
#include "support/pty_process.h"

namespace quor {
namespace {

using test::Line23;
using test::Session;
using test::Words23;

int64_t Cursor(const Session& run) { return run.Ed.State.CurrentPage * 128 + run.Ed.State.CursorOffset; }

// A file of 0x1000 counting bytes; at 0x100 the bytes 10 02 00 00 00 00 00 00,
// and marker 3 at 0x800.
class Places : public test::MarkedFile {
 protected:
  void SetUp() override {
    std::string bytes = test::CountingBytes(0x1000);
    bytes.replace(0x100, 8, std::string("\x10\x02\0\0\0\0\0\0", 8));
    dir.Write("f.bin", bytes);
    MarkerSet stored;
    ASSERT_FALSE(StoreMarker(Key(), 3, Marker{0x800, "table"}, stored));
  }
};

struct Typed {
  const char* text;
  int64_t cursor;       // where the cursor goes; -1: refused
  const char* refusal;  // what the prompt then says before "Go to:"
};

TEST_F(Places, CtrlQGGoesToATypedPlaceOrAsksAgainWithTheReason) {
  const Typed cases[] = {
      {"0x210", 0x210, ""},        {"528", 528, ""},                 {"+16", 0x110, ""},
      {"-0x10", 0xF0, ""},         {"end", 0xFFF, ""},               {"END-0x1FF", 0xE00, ""},
      {"m3+0x10", 0x810, ""},      {"m3 - 1", 0x7FF, ""},            {"2s+8", 1032, ""},
      {"0xZZ", -1, "not understood: 0xZZ"},
      {"end+1", -1, "0x1000 is past the end (0x1000)"},
      {"m4", -1, "marker 4 is not set"},
      {"+0x10-", -1, "a number is missing after -"},
  };
  for (const Typed& c : cases) {
    SCOPED_TRACE(c.text);
    // The cursor at 0x100, then Ctrl-Q G and the text; ESC leaves a prompt that stayed.
    Session run("F6 1 0 0 Enter Ctrl-Q G " + test::Spelled(c.text) + " Enter Esc");
    std::string after;
    const int esc = 9 + static_cast<int>(test::ParseKeyScript(test::Spelled(c.text)).size());
    run.Term.Before(esc, [&] { after = run.Row(23, 3, 78); });
    ASSERT_TRUE(Ran(run));
    if (c.cursor >= 0) {
      EXPECT_EQ(Cursor(run), c.cursor);
      continue;
    }
    EXPECT_EQ(Cursor(run), 0x100) << "ESC at the prompt that stayed: nothing moves";
    EXPECT_EQ(after, Line23(std::string(c.refusal) + "  Go to:" + c.text)) << "the text is offered again";
    EXPECT_EQ(run.Con.BellCount(), 1);
  }
}

TEST_F(Places, CtrlQGOffersTheTextTypedLastAndCtrlOComesBack) {
  Session run("Right Ctrl-Q G m 3 Enter Ctrl-O Ctrl-Q G Enter");
  ASSERT_TRUE(Ran(run));
  EXPECT_EQ(Cursor(run), 0x800);
  Session back("Right Ctrl-Q G e n d Enter Ctrl-O");
  ASSERT_TRUE(Ran(back));
  EXPECT_EQ(Cursor(back), 1);
  Session fixed("Right Ctrl-Q G 0 x Z Enter Backspace 1 0 Enter");
  ASSERT_TRUE(Ran(fixed));
  EXPECT_EQ(Cursor(fixed), 0x10) << "the text asked for again can be put right";
}

// Sectors are the device's: 4096 bytes on a disk with 4 KiB sectors.
TEST_F(Places, ASectorIsOfTheDevicesSize) {
  const std::string backing = dir.Write("disk.img", test::CountingBytes(4 * 4096));
  test::LoopDevice loop(backing, {"--sector-size", "4096"});
  if (loop.Device().empty()) GTEST_SKIP() << loop.Reason();
  Session run("Ctrl-Q G 1 s + 2 Enter");
  ASSERT_TRUE(run.Run(loop.Device()).ScriptRanOut);
  EXPECT_EQ(Cursor(run), 4098);
}

TEST_F(Places, AtPutsTheCursorWhereTheFileHasThePlace) {
  struct Case {
    const char* at;
    int64_t cursor;
    const char* notice;  // row 23 at the first key
  } cases[] = {{"m3+0x10", 0x810, ""},
               {"end", 0xFFF, ""},
               {"0x100", 0x100, ""},
               {"+16", 0, "--at=+16: there is no cursor to count +16 from"},
               {"m9", 0, "--at=m9: marker 9 is not set"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    Session run("");
    run.Q.Jumps.StartAt = c.at;
    ASSERT_TRUE(Ran(run));
    EXPECT_EQ(Cursor(run), c.cursor);
    EXPECT_EQ(run.Row(4, 58, 66), search_test::DecimalField(c.cursor));
    EXPECT_EQ(run.Row(23, 3, 76), *c.notice == '\0' ? run.Ed.Commands.KeySummary(false) : Words23(c.notice));
  }
}

TEST_F(Places, AtIsLookedAtBeforeTheScreen) {
  EXPECT_FALSE(StartPlaceRefusal(path, "m3+0x10"));
  EXPECT_EQ(StartPlaceRefusal(path, "0x1000"), "0x1000 is past the end (0x1000)");
  EXPECT_EQ(StartPlaceRefusal(path, "0xZZ"), "not understood: 0xZZ");
  EXPECT_EQ(StartPlaceRefusal(path, "-1"), "there is no cursor to count -1 from");
  EXPECT_FALSE(StartPlaceRefusal(dir.Path(), "0x1000")) << "a folder opens the browser: the chosen file decides";
  EXPECT_FALSE(StartPlaceRefusal(dir.PathOf("missing"), "0")) << "the editor says it cannot open it";

  // The real quor on a terminal: a place the file has not, or a text that is
  // none, ends it with 2 and the reason on standard error, before it takes the
  // terminal.
  const struct {
    const char* at;
    const char* said;
  } refused[] = {{"end+1", "0x1000 is past the end (0x1000)"}, {"0xZZ", "not understood: 0xZZ"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.at);
    test::PtyProcess::Options options;
    options.Argv = {"sh", "-c", std::string(QUOR_BINARY) + " --at=" + c.at + " " + path + " 2>&1"};
    options.Env = {{"TERM", "xterm"}, {"LC_ALL", "C.UTF-8"}};
    test::PtyProcess quor(options);
    ASSERT_TRUE(quor.WaitExit(20000)) << quor.Output();
    ASSERT_TRUE(WIFEXITED(quor.Status()));
    EXPECT_EQ(WEXITSTATUS(quor.Status()), 2);
    EXPECT_EQ(quor.Output(), "quor: --at=" + std::string(c.at) + ": " + c.said + "\r\n") << "no screen was drawn";
  }
}

// The pointer 10 02 00 00 00 00 00 00 at 0x100, read by the value row's view
// and byte order.
struct Pointer {
  const char* keys;  // after the cursor is put on 0x100
  uint64_t base;
  int64_t cursor;      // where Ctrl-G goes; 0x100: refused
  const char* notice;  // row 23 then
};

TEST_F(Places, CtrlGFollowsTheOffsetAtTheCursorAsTheValueRowReadsIt) {
  const Pointer cases[] = {
      {"", 0, 0x210, ""},
      {"Ctrl-E", 0, 0x100, "0x10020000 is past the end (0x1000)"},
      {"Ctrl-T", 0, 0x210, ""},
      {"Ctrl-T Ctrl-E", 0, 0x100, "0x1002000000000000 is past the end (0x1000)"},
      {"Ctrl-T Ctrl-T", 0, 0x210, ""},
      {"Ctrl-T Ctrl-T Ctrl-E", 0, 0x100, "0x10020000 is past the end (0x1000)"},
      {"Ctrl-T Ctrl-T Ctrl-T", 0, 0x210, ""},
      {"Ctrl-T Ctrl-T Ctrl-T Ctrl-T", 0, 0x210, ""},
      {"", 0x200, 0x10, ""},
      {"", 0x210, 0, ""},
      {"", 0x211, 0x100, "0x00000210 is below the base 0x00000211"},
      {"Ctrl-E", 0x10020000 - 0x20, 0x20, ""},
      {"Ctrl-T", 0x100000000, 0x100, "0x0000000000000210 is below the base 0x100000000"},
      {"Ctrl-E", 0x10, 0x100, "0x10020000 - base 0x00000010 = 0x1001FFF0 is past the end (0x1000)"},
  };
  for (const Pointer& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " base " + std::to_string(c.base));
    Session run(std::string("F6 1 0 0 Enter ") + c.keys + " Ctrl-G");
    run.Q.Jumps.Base = c.base;
    ASSERT_TRUE(Ran(run));
    EXPECT_EQ(Cursor(run), c.cursor);
    if (*c.notice != '\0') {
      EXPECT_EQ(run.Row(23, 3, 76), Words23(c.notice));
      EXPECT_EQ(run.Con.BellCount(), 1);
    }
  }
}

TEST_F(Places, CtrlGIsAJumpThatCtrlOComesBackFrom) {
  Session run("F6 1 0 0 Enter Ctrl-G Ctrl-O");
  ASSERT_TRUE(Ran(run));
  EXPECT_EQ(Cursor(run), 0x100);
  Session end("Ctrl-End Left Ctrl-G");
  ASSERT_TRUE(Ran(end));
  EXPECT_EQ(Cursor(end), 0xFFE);
  EXPECT_EQ(end.Row(23, 3, 76), Words23("The file ends before the 4 bytes of an offset"));
}

// A ROM of 1 MiB mapped at 0x08000000 holds a pointer past its end.
TEST(FollowPointer, SaysTheValueTheBaseAndWhatIsLeftOfThem) {
  test::TempDir dir;
  const std::string path = dir.Sparse("rom.bin", 0x100000);
  test::WriteAt(path, 0x100, std::string("\x56\x34\x12\x08", 4));
  Session run("F6 1 0 0 Enter Ctrl-G");
  run.Q.Jumps.Base = 0x08000000;
  ASSERT_TRUE(run.Run(path).ScriptRanOut);
  EXPECT_EQ(run.Row(23, 3, 76), Words23("0x08123456 - base 0x08000000 = 0x123456 is past the end (0x100000)"));
}

}  // namespace
}  // namespace quor
