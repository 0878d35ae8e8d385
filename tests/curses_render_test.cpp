// How cells become what curses draws: the attribute and glyph mappings as
// tables, and the presenter on a real curses screen of a given terminal type.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/curses_terminal.h"
#include "console/curses_view.h"
#include "console/glyph_attrs.h"
#include "curses_pipe_screen.h"

namespace quor {

namespace {

using test::CursesPipeScreen;

const char* ModeName(ColourMode mode) {
  switch (mode) {
    case ColourMode::kNone: return "no colour";
    case ColourMode::kEight: return "8 colours";
    case ColourMode::kSixteen: return "16 colours";
  }
  return "?";
}

TEST(AttrMapping, ColourModeFollowsColoursAndPairs) {
  struct Case {
    bool HasColours;
    int Colours, Pairs;
    ColourMode Expected;
  };
  const Case cases[] = {
      {false, 256, 65536, ColourMode::kNone}, {true, 256, 65536, ColourMode::kSixteen},
      {true, 16, 256, ColourMode::kSixteen},  {true, 16, 128, ColourMode::kSixteen},
      {true, 16, 127, ColourMode::kEight},    {true, 16, 64, ColourMode::kEight},
      {true, 8, 64, ColourMode::kEight},      {true, 8, 63, ColourMode::kNone},
      {true, 8, 32767, ColourMode::kEight},   {true, 0, 0, ColourMode::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourModeFor(c.HasColours, c.Colours, c.Pairs), c.Expected)
        << c.HasColours << " " << c.Colours << " colours, " << c.Pairs << " pairs";
  }
}

TEST(AttrMapping, PcColoursBecomeCursesColours) {
  const std::pair<int, short> cases[] = {
      {0, COLOR_BLACK},      {1, COLOR_BLUE},        {2, COLOR_GREEN},    {3, COLOR_CYAN},
      {4, COLOR_RED},        {5, COLOR_MAGENTA},     {6, COLOR_YELLOW},   {7, COLOR_WHITE},
      {8, COLOR_BLACK + 8},  {9, COLOR_BLUE + 8},    {10, COLOR_GREEN + 8}, {11, COLOR_CYAN + 8},
      {12, COLOR_RED + 8},   {13, COLOR_MAGENTA + 8}, {14, COLOR_YELLOW + 8}, {15, COLOR_WHITE + 8},
  };
  for (const auto& [pc, curses] : cases) EXPECT_EQ(CursesColour(pc), curses) << "PC colour " << pc;
}

TEST(AttrMapping, AttributeBytesAsColoursAndVideoAttributes) {
  struct Case {
    uint8_t Attr;
    ColourMode Mode;
    PairColours Colours;  // what the pair shows, as PC colours
    unsigned Attrs;
  };
  const unsigned kBold = A_BOLD, kReverse = A_REVERSE;
  const Case cases[] = {
      // 16 colours: everything in the pair, nothing else.
      {0x07, ColourMode::kSixteen, {7, 0}, 0},
      {0x1F, ColourMode::kSixteen, {15, 1}, 0},
      {0x70, ColourMode::kSixteen, {0, 7}, 0},
      {0x4E, ColourMode::kSixteen, {14, 4}, 0},
      {0x08, ColourMode::kSixteen, {8, 0}, 0},
      {0x00, ColourMode::kSixteen, {0, 0}, 0},
      {0xF7, ColourMode::kSixteen, {7, 7}, 0},
      {0x9E, ColourMode::kSixteen, {14, 1}, 0},  // blink is not shown
      // 8 colours: the bright foreground becomes bold.
      {0x07, ColourMode::kEight, {7, 0}, 0},
      {0x0F, ColourMode::kEight, {7, 0}, kBold},
      {0x1F, ColourMode::kEight, {7, 1}, kBold},
      {0x17, ColourMode::kEight, {7, 1}, 0},
      {0x70, ColourMode::kEight, {0, 7}, 0},
      {0x4E, ColourMode::kEight, {6, 4}, kBold},
      {0x08, ColourMode::kEight, {0, 0}, kBold},
      {0x9E, ColourMode::kEight, {6, 1}, kBold},
      // No colour: a background other than black is reverse video, bright is bold.
      {0x07, ColourMode::kNone, {7, 0}, 0},
      {0x0F, ColourMode::kNone, {7, 0}, kBold},
      {0x17, ColourMode::kNone, {7, 0}, kReverse},
      {0x1F, ColourMode::kNone, {7, 0}, kReverse | kBold},
      {0x70, ColourMode::kNone, {7, 0}, kReverse},
      {0x02, ColourMode::kNone, {7, 0}, 0},
      {0x87, ColourMode::kNone, {7, 0}, 0},
      {0x8A, ColourMode::kNone, {7, 0}, kBold},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ModeName(c.Mode)) + ", attribute " + std::to_string(c.Attr));
    const CursesLook look = LookFor(c.Attr, c.Mode);
    EXPECT_EQ(ColoursOfPair(look.Pair, c.Mode), c.Colours);
    EXPECT_EQ(look.Attrs, c.Attrs);
    if (c.Mode == ColourMode::kNone) {
      EXPECT_EQ(look.Pair, 0);
    }
  }
}

// Every attribute gets a pair within the table the mode asks for, different
// colours never share one, and only light grey on black costs no colour change.
TEST(AttrMapping, PairsFitTheirTableAndNeverMixColours) {
  struct Case {
    ColourMode Mode;
    int Pairs;
    int ForegroundMask;
  };
  for (const Case& c : {Case{ColourMode::kSixteen, kPairsForSixteen, 15}, Case{ColourMode::kEight, kPairsForEight, 7}}) {
    SCOPED_TRACE(ModeName(c.Mode));
    std::set<std::pair<int, int>> coloursOfPair[kPairsForSixteen];
    for (int attr = 0; attr < 256; ++attr) {
      const CursesLook look = LookFor(static_cast<uint8_t>(attr), c.Mode);
      ASSERT_GE(look.Pair, 0);
      ASSERT_LT(look.Pair, c.Pairs) << "attribute " << attr;
      const PairColours expected{attr & c.ForegroundMask, (attr >> 4) & 7};
      EXPECT_EQ(ColoursOfPair(look.Pair, c.Mode), expected) << "attribute " << attr;
      coloursOfPair[look.Pair].insert({expected.Foreground, expected.Background});
      EXPECT_EQ(look.Pair == 0, (expected == PairColours{7, 0})) << "attribute " << attr;
    }
    for (int pair = 0; pair < c.Pairs; ++pair) EXPECT_EQ(coloursOfPair[pair].size(), 1u) << "pair " << pair;
  }
}

TEST(GlyphFallback, CodesWithoutUnicode) {
  struct Case {
    uint8_t Code;
    FallbackGlyph Expected;
  };
  const auto plain = [](char ch) { return FallbackGlyph{ch, false}; };
  const auto acs = [](char letter) { return FallbackGlyph{letter, true}; };
  const Case cases[] = {
      {0, plain(' ')},      {32, plain(' ')},     {'A', plain('A')},    {'z', plain('z')},
      {'~', plain('~')},    {'0', plain('0')},    {255, plain(' ')},    // no-break space
      {1, plain('?')},      {7, plain('?')},      {10, plain('?')},     {27, acs(',')},
      {127, plain('?')},    {130, plain('?')},    {224, plain('?')},    {254, plain('?')},
      {196, acs('q')},      {179, acs('x')},      {218, acs('l')},      {191, acs('k')},   // single lines
      {192, acs('m')},      {217, acs('j')},      {195, acs('t')},      {180, acs('u')},
      {194, acs('w')},      {193, acs('v')},      {197, acs('n')},
      {205, acs('q')},      {186, acs('x')},      {201, acs('l')},      {187, acs('k')},   // double lines
      {200, acs('m')},      {188, acs('j')},      {204, acs('t')},      {185, acs('u')},
      {203, acs('w')},      {202, acs('v')},      {206, acs('n')},
      {213, acs('l')},      {214, acs('l')},      {216, acs('n')},      {215, acs('n')},   // mixed
      {176, acs('h')},      {177, acs('a')},      {178, acs('a')},      {219, acs('0')},   // shades, block
      {241, acs('g')},      {248, acs('f')},      {243, acs('y')},      {242, acs('z')},
      {227, acs('{')},      {156, acs('}')},      {4, acs('`')},        {24, acs('-')},
      {25, acs('.')},       {26, acs('+')},
  };
  for (const Case& c : cases) EXPECT_EQ(FallbackGlyphFor(c.Code), c.Expected) << "code " << int{c.Code};
}

TEST(GlyphFallback, NoCodeReachesTheTerminalAsAControlByte) {
  for (int code = 0; code < 256; ++code) {
    const FallbackGlyph glyph = FallbackGlyphFor(static_cast<uint8_t>(code));
    EXPECT_GE(glyph.Ch, 32) << "code " << code;
    EXPECT_LT(glyph.Ch, 127) << "code " << code;
  }
}

// --- The presenter on a curses screen ---

struct Drawn {
  std::wstring Text;  // the character in the cell
  unsigned Attrs = 0;
  short Pair = 0;
  bool operator==(const Drawn&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Drawn& d) {
  os << "[";
  for (wchar_t ch : d.Text) os << "U+" << std::hex << static_cast<unsigned>(ch) << std::dec;
  return os << " attrs " << d.Attrs << " pair " << d.Pair << "]";
}

Drawn WideCellAt(int y, int x) {
  cchar_t cell;
  Drawn drawn;
  if (mvwin_wch(stdscr, y, x, &cell) == ERR) return drawn;
  wchar_t text[CCHARW_MAX + 1] = {};
  attr_t attrs = 0;
  short pair = 0;
  getcchar(&cell, text, &attrs, &pair, nullptr);
  drawn.Text = text;
  drawn.Attrs = attrs & ~A_COLOR;
  drawn.Pair = pair;
  return drawn;
}

std::string RowText(int y, int from, int count) {
  std::string text;
  for (int x = from; x < from + count; ++x) {
    const Drawn drawn = WideCellAt(y, x);
    text.push_back(drawn.Text.size() == 1 && drawn.Text[0] < 128 ? static_cast<char>(drawn.Text[0]) : '#');
  }
  return text;
}

Cell& At(ScreenCells& cells, int column, int row) {
  return cells[static_cast<size_t>((row - 1) * kScreenWidth + (column - 1))];
}

struct PlacedCell {
  int Column, Row;
  Cell Value;
};

class RenderTest : public ::testing::Test {
 protected:
  void Open(const char* terminal, bool unicode) {
    screen_.emplace(terminal);
    colours_ = StartColours();
    view_.emplace(stdscr, unicode, colours_);
    Resize(kScreenHeight, kScreenWidth);
  }
  // As the terminal would: curses learns the size and queues KEY_RESIZE.
  void Resize(int lines, int columns) {
    resizeterm(lines, columns);
    EXPECT_EQ(view_->ReadKey(0), std::nullopt) << "a resize gives no key";
  }
  void TearDown() override {
    view_.reset();
    screen_.reset();
  }

  std::optional<CursesPipeScreen> screen_;
  ColourMode colours_ = ColourMode::kNone;
  std::optional<CursesView> view_;
};

const PlacedCell kSampleCells[] = {
    {1, 1, {'A', 0x07}},   {2, 1, {130, 0x1F}}, {3, 1, {196, 0x70}}, {4, 1, {0, 0x4E}},
    {5, 1, {1, 0x0F}},     {6, 1, {176, 0x08}}, {7, 1, {255, 0x07}}, {8, 1, {201, 0x9E}},
    {80, 25, {'Z', 0x17}}, {1, 25, {'a', 0x07}}, {80, 1, {219, 0x07}},
};

TEST_F(RenderTest, UnicodeGlyphsWithTheirColours) {
  Open("xterm-256color", true);
  ASSERT_EQ(colours_, ColourMode::kSixteen);
  ScreenCells cells{};
  for (const PlacedCell& p : kSampleCells) At(cells, p.Column, p.Row) = p.Value;
  view_->Present(cells, 17, 5);
  // Reading cells back moves the window's cursor, so it is looked at first.
  EXPECT_EQ(getcury(stdscr), 4);
  EXPECT_EQ(getcurx(stdscr), 16);

  const std::pair<int, const wchar_t*> glyphs[] = {
      {0, L"A"}, {1, L"\u00E9"}, {2, L"\u2500"}, {3, L" "}, {4, L"\u263A"}, {5, L"\u2591"}, {6, L"\u00A0"},
      {7, L"\u2554"}, {79, L"\u2588"}, {8, L" "}};
  for (const auto& [x, text] : glyphs) {
    const Cell& cell = At(cells, x + 1, 1);
    const CursesLook look = LookFor(cell.Attr, colours_);
    EXPECT_EQ(WideCellAt(0, x), (Drawn{text, look.Attrs, look.Pair})) << "column " << x + 1;
  }
  EXPECT_EQ(WideCellAt(24, 79), (Drawn{L"Z", 0, LookFor(0x17, colours_).Pair}));
  EXPECT_EQ(RowText(24, 0, 3), "a  ");
}

TEST_F(RenderTest, ColourPairsHoldTheirColours) {
  const struct {
    const char* Terminal;
    ColourMode Mode;
  } terminals[] = {{"xterm-256color", ColourMode::kSixteen}, {"xterm", ColourMode::kEight}, {"vt100", ColourMode::kNone}};
  for (const auto& t : terminals) {
    SCOPED_TRACE(t.Terminal);
    Open(t.Terminal, true);
    EXPECT_EQ(colours_, t.Mode);
    if (t.Mode == ColourMode::kNone) continue;
    for (int attr : {0x00, 0x08, 0x0F, 0x17, 0x1E, 0x2C, 0x4F, 0x70, 0x7F}) {
      const CursesLook look = LookFor(static_cast<uint8_t>(attr), t.Mode);
      if (look.Pair == 0) continue;  // the terminal's own colours
      const PairColours pc = ColoursOfPair(look.Pair, t.Mode);
      short foreground = -1, background = -1;
      ASSERT_EQ(pair_content(look.Pair, &foreground, &background), OK);
      EXPECT_EQ(foreground, CursesColour(pc.Foreground)) << "attribute " << attr;
      EXPECT_EQ(background, CursesColour(pc.Background)) << "attribute " << attr;
    }
    view_.reset();
    screen_.reset();
  }
}

TEST_F(RenderTest, WithoutUnicodeBoxesUseLineDrawingAndTheRestIsAscii) {
  Open("xterm", false);
  ScreenCells cells{};
  for (const PlacedCell& p : kSampleCells) At(cells, p.Column, p.Row) = p.Value;
  At(cells, 9, 1) = Cell{27, 0x07};  // ESC as data: a glyph, never the byte
  view_->Present(cells, 1, 1);

  const chtype kShown = A_CHARTEXT | A_ALTCHARSET;
  const std::pair<int, chtype> expected[] = {
      {0, 'A'}, {1, '?'}, {2, ACS_HLINE}, {3, ' '}, {4, '?'}, {5, ACS_BOARD}, {6, ' '},
      {7, ACS_ULCORNER}, {8, ACS_LARROW}, {79, ACS_BLOCK}};
  for (const auto& [x, ch] : expected) {
    EXPECT_EQ(mvwinch(stdscr, 0, x) & kShown, ch & kShown) << "column " << x + 1;
  }
  const chtype blue = mvwinch(stdscr, 0, 1);
  EXPECT_EQ(static_cast<short>(PAIR_NUMBER(blue)), LookFor(0x1F, colours_).Pair);
  EXPECT_EQ(blue & A_BOLD, static_cast<chtype>(A_BOLD)) << "bright white with 8 colours is bold";
}

TEST_F(RenderTest, TooSmallShowsTheNoticeKeepsKeysAndComesBack) {
  Open("xterm-256color", true);
  ScreenCells cells{};
  for (int column = 1; column <= kScreenWidth; ++column) At(cells, column, 1) = Cell{'x', 0x07};
  At(cells, 80, 25) = Cell{'E', 0x07};
  view_->Present(cells, 3, 3);

  for (const auto& [lines, columns] : {std::pair{24, 80}, std::pair{25, 79}, std::pair{10, 30}}) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(lines));
    Resize(lines, columns);
    const int shown = std::min<int>(columns, static_cast<int>(kTooSmallNotice.size()));
    EXPECT_EQ(RowText(0, 0, shown), std::string(kTooSmallNotice.substr(0, static_cast<size_t>(shown))));
    EXPECT_EQ(RowText(1, 0, columns), std::string(static_cast<size_t>(columns), ' '));
    screen_->Type("k");
    EXPECT_EQ(view_->ReadKey(2000), (PcKey{'k', 0})) << "keys still arrive";
    view_->Present(cells, 3, 3);  // the program goes on presenting meanwhile
    EXPECT_EQ(RowText(0, 0, shown), std::string(kTooSmallNotice.substr(0, static_cast<size_t>(shown))));
  }

  Resize(30, 100);
  EXPECT_EQ(getcury(stdscr), 2);
  EXPECT_EQ(getcurx(stdscr), 2);
  EXPECT_EQ(RowText(0, 0, 80), std::string(80, 'x'));
  EXPECT_EQ(RowText(0, 80, 20), std::string(20, ' ')) << "right of the screen is blank";
  EXPECT_EQ(RowText(24, 79, 1), "E");
  EXPECT_EQ(RowText(25, 0, 100), std::string(100, ' '));
}


// --- The whole terminal, on a pseudo-terminal, in a child process ---

enum class ChildPlan { kRestoreTwice, kCrash, kReadKeys };

struct ChildRun {
  std::string Output;  // everything the child sent to its terminal
  int Status = 0;
  struct termios Before {};
  struct termios After {};
};

constexpr std::string_view kReady = "READY!";

[[noreturn]] void ChildMain(ChildPlan plan, int slave) {
  // The pseudo-terminal becomes the child's controlling terminal, so that with
  // the line discipline's signal keys still on, Ctrl-C would be SIGINT.
  ::setsid();
  ::ioctl(slave, TIOCSCTTY, 0);
  ::dup2(slave, STDIN_FILENO);
  ::dup2(slave, STDOUT_FILENO);
  const struct rlimit noCore {0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  ::setenv("TERM", "xterm", 1);
  ::unsetenv("LINES");
  ::unsetenv("COLUMNS");
  std::setlocale(LC_ALL, "C.UTF-8");
  std::string error;
  auto terminal = CursesTerminal::Open(error);
  if (!terminal) ::_exit(100);
  ScreenCells cells{};
  for (size_t x = 0; x < kReady.size(); ++x) cells[x] = Cell{static_cast<uint8_t>(kReady[x]), 0x07};
  terminal->Present(cells, 1, 2);
  switch (plan) {
    case ChildPlan::kRestoreTwice:
      terminal->Restore();
      terminal->Restore();
      ::_exit(0);
    case ChildPlan::kCrash:
      std::raise(SIGSEGV);
      ::_exit(101);
    case ChildPlan::kReadKeys: {
      std::string keys;
      for (int waits = 0; waits < 50; ++waits) {
        const auto key = terminal->WaitKey();
        if (!key) continue;
        if (*key == PcKey{'q', 0}) break;
        keys += "KEY " + std::to_string(key->Code) + " " + std::to_string(key->Scan) + ";";
      }
      terminal->Restore();
      std::printf("%s", keys.c_str());
      std::fflush(stdout);
      ::_exit(0);
    }
  }
  ::_exit(102);
}

ChildRun RunOnPseudoTerminal(ChildPlan plan, std::string_view keys = {}) {
  ChildRun run;
  int master = -1, slave = -1;
  struct winsize size {};
  size.ws_row = kScreenHeight;
  size.ws_col = kScreenWidth;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return run;
  }
  ::tcgetattr(slave, &run.Before);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ChildMain(plan, slave);
  }
  bool typed = false, exited = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    struct pollfd ready {master, POLLIN, 0};
    if (::poll(&ready, 1, 50) > 0 && (ready.revents & POLLIN) != 0) {
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) run.Output.append(buffer, static_cast<size_t>(n));
      continue;  // drain before looking at the child again
    }
    if (exited) break;
    if (!typed && run.Output.find(kReady) != std::string::npos) {
      if (!keys.empty() && ::write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        ADD_FAILURE() << "could not type";
      }
      typed = true;
    }
    exited = ::waitpid(pid, &run.Status, WNOHANG) == pid;
  }
  if (!exited) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &run.Status, 0);
    ADD_FAILURE() << "the child did not end";
  }
  ::tcgetattr(slave, &run.After);
  ::close(master);
  ::close(slave);
  return run;
}

struct TerminfoStrings {
  std::string EnterAlternate, LeaveAlternate, NormalCursor;
  std::string F1, CtrlHome, PgDn;  // what the keys send
};

TerminfoStrings XtermStrings() {
  CursesPipeScreen screen("xterm");
  const auto get = test::TerminfoString;
  return TerminfoStrings{get("smcup"), get("rmcup"), get("cnorm"), get("kf1"), get("kHOM5"), get("knp")};
}

void ExpectModesBack(const ChildRun& run) {
  EXPECT_EQ(run.After.c_lflag, run.Before.c_lflag);
  EXPECT_EQ(run.After.c_iflag, run.Before.c_iflag);
  EXPECT_EQ(run.After.c_oflag, run.Before.c_oflag);
  EXPECT_NE(run.After.c_lflag & ICANON, 0u);
  EXPECT_NE(run.After.c_lflag & ECHO, 0u);
}

// What was sent after the screen was shown.
std::string AfterScreen(const ChildRun& run) {
  const size_t at = run.Output.rfind(kReady);
  return at == std::string::npos ? std::string() : run.Output.substr(at);
}

TEST(RenderTerminal, OpensTheAlternateScreenAndRestoresOnce) {
  const TerminfoStrings xterm = XtermStrings();
  ASSERT_FALSE(xterm.LeaveAlternate.empty());
  const ChildRun run = RunOnPseudoTerminal(ChildPlan::kRestoreTwice);
  ASSERT_TRUE(WIFEXITED(run.Status)) << run.Status;
  EXPECT_EQ(WEXITSTATUS(run.Status), 0);
  const size_t enter = run.Output.find(xterm.EnterAlternate);
  ASSERT_NE(enter, std::string::npos);
  EXPECT_LT(enter, run.Output.find(kReady)) << "the screen is drawn on the alternate screen";
  const std::string after = AfterScreen(run);
  const size_t leave = after.find(xterm.LeaveAlternate);
  EXPECT_NE(leave, std::string::npos);
  EXPECT_EQ(after.find(xterm.LeaveAlternate, leave + 1), std::string::npos) << "restored once only";
  ExpectModesBack(run);
}

TEST(RenderTerminal, ACrashRestoresTheTerminalFirst) {
  const TerminfoStrings xterm = XtermStrings();
  const ChildRun run = RunOnPseudoTerminal(ChildPlan::kCrash);
  ASSERT_TRUE(WIFSIGNALED(run.Status)) << run.Status;
  EXPECT_EQ(WTERMSIG(run.Status), SIGSEGV);
  const std::string after = AfterScreen(run);
  EXPECT_NE(after.find(xterm.LeaveAlternate), std::string::npos);
  EXPECT_NE(after.find(xterm.NormalCursor), std::string::npos);
  ExpectModesBack(run);
}

TEST(RenderTerminal, KeysArriveRawFromTheTerminal) {
  // Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q would be taken by the line discipline
  // (signals, flow control) unless the terminal is raw.
  const TerminfoStrings xterm = XtermStrings();
  ASSERT_FALSE(xterm.F1.empty() || xterm.CtrlHome.empty() || xterm.PgDn.empty());
  const ChildRun run =
      RunOnPseudoTerminal(ChildPlan::kReadKeys, xterm.F1 + "\x03\x1a\x13\x11" + xterm.CtrlHome + xterm.PgDn + "q");
  ASSERT_TRUE(WIFEXITED(run.Status)) << run.Status;
  EXPECT_NE(run.Output.find("KEY 0 59;KEY 3 0;KEY 26 0;KEY 19 0;KEY 17 0;KEY 0 119;KEY 0 81;"), std::string::npos)
      << AfterScreen(run);
  ExpectModesBack(run);
}

}  // namespace
}  // namespace quor
