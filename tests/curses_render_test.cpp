// SPDX-License-Identifier: MIT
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

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/curses_terminal.h"
#include "console/curses_view.h"
#include "console/glyph_attrs.h"
#include "core/cp437.h"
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

}  // namespace

void PrintTo(const PairColours& colours, std::ostream* os) {
  *os << "(" << colours.Foreground << " on " << colours.Background << ")";
}

namespace {

// Whether the bytes set a foreground or background colour, in the form the
// current screen's terminfo entry gives for it.
bool SendsColour(const std::string& sent) {
  for (const char* capability : {"setaf", "setab", "setf", "setb"}) {
    char* format = tigetstr(capability);
    if (format == nullptr || format == reinterpret_cast<char*>(-1)) continue;
    for (int colour = 0; colour < std::max(COLORS, 8); ++colour) {
      if (sent.find(tiparm(format, colour)) != std::string::npos) return true;
    }
  }
  return false;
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

TEST(AttrMapping, PairsStartAtOneWhereThereIsAPairToSpare) {
  struct Case {
    ColourMode Mode;
    int Pairs;
    Palette Expected;
  };
  const Case cases[] = {
      {ColourMode::kSixteen, 65536, {ColourMode::kSixteen, 1}}, {ColourMode::kSixteen, 129, {ColourMode::kSixteen, 1}},
      {ColourMode::kSixteen, 128, {ColourMode::kSixteen, 0}},   {ColourMode::kEight, 64, {ColourMode::kEight, 0}},
      {ColourMode::kEight, 65, {ColourMode::kEight, 1}},        {ColourMode::kNone, 65536, {ColourMode::kNone, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(PaletteFor(c.Mode, c.Pairs), c.Expected) << c.Pairs << " pairs";
}

const Palette kSixteen{ColourMode::kSixteen, 1};
const Palette kEight{ColourMode::kEight, 0};
const Palette kMono{};

TEST(AttrMapping, AttributeBytesAsColoursAndVideoAttributes) {
  struct Case {
    uint8_t Attr;
    Palette Colours;
    std::optional<PairColours> Shown;  // what the pair shows, as PC colours
    unsigned Attrs;
  };
  const unsigned kBold = A_BOLD, kReverse = A_REVERSE, kUnderline = A_UNDERLINE;
  const Case cases[] = {
      // 16 colours: everything in the pair, nothing else.
      {0x07, kSixteen, PairColours{7, 0}, 0},
      {0x1F, kSixteen, PairColours{15, 1}, 0},
      {0x70, kSixteen, PairColours{0, 7}, 0},
      {0x4E, kSixteen, PairColours{14, 4}, 0},
      {0x08, kSixteen, PairColours{8, 0}, 0},
      {0x00, kSixteen, PairColours{0, 0}, 0},
      {0xF7, kSixteen, PairColours{7, 7}, 0},
      {0x9E, kSixteen, PairColours{14, 1}, 0},  // blink is not shown
      {0x01, kSixteen, PairColours{1, 0}, 0},
      // 8 colours: the bright foreground becomes bold.
      {0x07, kEight, PairColours{7, 0}, 0},
      {0x0F, kEight, PairColours{7, 0}, kBold},
      {0x1F, kEight, PairColours{7, 1}, kBold},
      {0x17, kEight, PairColours{7, 1}, 0},
      {0x70, kEight, PairColours{0, 7}, 0},
      {0x4E, kEight, PairColours{6, 4}, kBold},
      {0x08, kEight, PairColours{0, 0}, kBold},
      {0x9E, kEight, PairColours{6, 1}, kBold},
      {0x09, kEight, PairColours{1, 0}, kBold},
      // No colour: a background other than black is reverse video, bright is
      // bold, and blue (the cursor cells of the other columns) is underlined.
      {0x07, kMono, std::nullopt, 0},
      {0x0F, kMono, std::nullopt, kBold},
      {0x17, kMono, std::nullopt, kReverse},
      {0x1F, kMono, std::nullopt, kReverse | kBold},
      {0x70, kMono, std::nullopt, kReverse},
      {0x78, kMono, std::nullopt, kReverse | kBold},
      {0x02, kMono, std::nullopt, 0},
      {0x87, kMono, std::nullopt, 0},
      {0x8A, kMono, std::nullopt, kBold},
      {0x01, kMono, std::nullopt, kUnderline},
      {0x09, kMono, std::nullopt, kUnderline | kBold},
      {0x71, kMono, std::nullopt, kReverse | kUnderline},
      // A red background, the mark of a byte that differs, is underlined too.
      {0x47, kMono, std::nullopt, kReverse | kUnderline},
      {0x4F, kMono, std::nullopt, kReverse | kUnderline | kBold},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ModeName(c.Colours.Mode)) + ", attribute " + std::to_string(c.Attr));
    const CursesLook look = LookFor(c.Attr, c.Colours);
    EXPECT_EQ(ColoursOfPair(look.Pair, c.Colours), c.Shown);
    EXPECT_EQ(look.Attrs, c.Attrs);
    if (c.Colours.Mode == ColourMode::kNone) {
      EXPECT_EQ(look.Pair, 0);
    }
  }
}

// The mark of a byte that differs from the compared file looks like nothing
// else the screen shows, on every kind of terminal, and still tells a changed
// byte from an unchanged one; in colour it also keeps the cursor cell apart.
TEST(AttrMapping, TheDifferenceMarkLooksLikeNothingElse) {
  const uint8_t designed[] = {0x07, 0x0F, 0x78, 0x01, 0x09};
  const uint8_t marked[] = {0x47, 0x4F, 0x41, 0x49};
  for (const Palette& palette : {kSixteen, kEight, kMono}) {
    SCOPED_TRACE(ModeName(palette.Mode));
    for (const uint8_t mark : marked) {
      for (const uint8_t other : designed) {
        EXPECT_NE(LookFor(mark, palette), LookFor(other, palette)) << int{mark} << " looks like " << int{other};
      }
    }
    EXPECT_NE(LookFor(0x47, palette), LookFor(0x4F, palette)) << "changed or not";
    EXPECT_NE(LookFor(0x41, palette), LookFor(0x49, palette)) << "changed or not, under the cursor";
    if (palette.Mode != ColourMode::kNone) {
      EXPECT_NE(LookFor(0x47, palette), LookFor(0x41, palette)) << "the cursor on a marked byte";
    }
  }
}

// Every attribute gets a pair within the table the palette asks for, different
// colours never share one, and where pairs start at 1 pair 0 (the terminal's
// own colours) is never used.
TEST(AttrMapping, PairsFitTheirTableAndNeverMixColours) {
  struct Case {
    Palette Colours;
    int Pairs;
    int ForegroundMask;
  };
  const Case cases[] = {
      {{ColourMode::kSixteen, 1}, kPairsForSixteen, 15},
      {{ColourMode::kSixteen, 0}, kPairsForSixteen, 15},
      {{ColourMode::kEight, 1}, kPairsForEight, 7},
      {{ColourMode::kEight, 0}, kPairsForEight, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ModeName(c.Colours.Mode)) + " from pair " + std::to_string(c.Colours.FirstPair));
    std::map<int, std::set<std::pair<int, int>>> coloursOfPair;
    for (int attr = 0; attr < 256; ++attr) {
      const CursesLook look = LookFor(static_cast<uint8_t>(attr), c.Colours);
      ASSERT_GE(look.Pair, c.Colours.FirstPair) << "attribute " << attr;
      ASSERT_LT(look.Pair, c.Colours.FirstPair + c.Pairs) << "attribute " << attr;
      const PairColours expected{attr & c.ForegroundMask, (attr >> 4) & 7};
      EXPECT_EQ(ColoursOfPair(look.Pair, c.Colours), expected) << "attribute " << attr;
      coloursOfPair[look.Pair].insert({expected.Foreground, expected.Background});
    }
    EXPECT_EQ(coloursOfPair.size(), static_cast<size_t>(c.Pairs));
    for (const auto& [pair, colours] : coloursOfPair) EXPECT_EQ(colours.size(), 1u) << "pair " << pair;
    if (c.Colours.FirstPair == 1) {
      EXPECT_EQ(ColoursOfPair(0, c.Colours), std::nullopt);
    }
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
  void Open(const char* terminal, bool unicode = true) {
    view_.reset();
    screen_.reset();
    screen_.emplace(terminal, CursesPipeScreen::Output::kKept);
    palette_ = StartColours();
    view_.emplace(stdscr, screen_->InputFd(), unicode, palette_);
    Resize(kScreenHeight, kScreenWidth);
  }
  // As the terminal would: curses learns the size and queues KEY_RESIZE.
  void Resize(int lines, int columns) {
    resizeterm(lines, columns);
    EXPECT_EQ(view_->ReadKey(0), std::nullopt) << "a resize gives no key";
  }
  void Present(const ScreenCells& cells, RowMarks rows = kAllRows, int column = 1, int row = 1) {
    view_->Present(cells, rows, column, row);
  }
  // What was sent to the terminal by the call of what.
  template <typename What>
  std::string SentBy(What what) {
    const size_t before = screen_->SentBytes();
    what();
    return screen_->Sent().substr(before);
  }
  void TearDown() override {
    view_.reset();
    screen_.reset();
  }

  std::optional<CursesPipeScreen> screen_;
  Palette palette_;
  std::optional<CursesView> view_;
};

const PlacedCell kSampleCells[] = {
    {1, 1, {'A', 0x07}},   {2, 1, {130, 0x1F}}, {3, 1, {196, 0x70}}, {4, 1, {0, 0x4E}},
    {5, 1, {1, 0x0F}},     {6, 1, {176, 0x08}}, {7, 1, {255, 0x07}}, {8, 1, {201, 0x9E}},
    {80, 25, {'Z', 0x17}}, {1, 25, {'a', 0x07}}, {80, 1, {219, 0x07}},
};

// Every cell of the window holds the glyph and look of the screen's cell.
void ExpectWindowShows(const ScreenCells& cells, const Palette& palette) {
  int wrong = 0;
  for (int row = 1; row <= kScreenHeight; ++row) {
    for (int column = 1; column <= kScreenWidth; ++column) {
      const Cell& cell = cells[static_cast<size_t>((row - 1) * kScreenWidth + column - 1)];
      const CursesLook look = LookFor(cell.Attr, palette);
      const std::wstring glyph(1, static_cast<wchar_t>(Cp437ToUnicode(cell.Code)));
      if (WideCellAt(row - 1, column - 1) != (Drawn{glyph, look.Attrs, look.Pair}) && ++wrong <= 5) {
        ADD_FAILURE() << "column " << column << ", row " << row << ": " << WideCellAt(row - 1, column - 1);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A screen whose every row says which it is: row r holds the letter 'a' + r - 1 at column 40.
ScreenCells MarkedScreen(uint8_t attr) {
  ScreenCells cells{};
  for (Cell& cell : cells) cell = Cell{'.', attr};
  for (int row = 1; row <= kScreenHeight; ++row) At(cells, 40, row) = Cell{static_cast<uint8_t>('a' + row - 1), attr};
  return cells;
}

// Every row's letter reached the terminal: the whole screen was sent.
void ExpectWholeScreenIn(const std::string& sent) {
  for (int row = 1; row <= kScreenHeight; ++row) {
    EXPECT_NE(sent.find(static_cast<char>('a' + row - 1)), std::string::npos) << "row " << row;
  }
}

TEST_F(RenderTest, UnicodeGlyphsWithTheirColours) {
  Open("xterm-256color");
  ASSERT_EQ(palette_, (Palette{ColourMode::kSixteen, 1}));
  ScreenCells cells{};
  for (const PlacedCell& p : kSampleCells) At(cells, p.Column, p.Row) = p.Value;
  Present(cells, kAllRows, 17, 5);
  // Reading cells back moves the window's cursor, so it is looked at first.
  EXPECT_EQ(getcury(stdscr), 4);
  EXPECT_EQ(getcurx(stdscr), 16);

  const std::pair<int, const wchar_t*> glyphs[] = {
      {0, L"A"}, {1, L"\u00E9"}, {2, L"\u2500"}, {3, L" "}, {4, L"\u263A"}, {5, L"\u2591"}, {6, L"\u00A0"},
      {7, L"\u2554"}, {79, L"\u2588"}, {8, L" "}};
  for (const auto& [x, text] : glyphs) {
    const Cell& cell = At(cells, x + 1, 1);
    const CursesLook look = LookFor(cell.Attr, palette_);
    EXPECT_EQ(WideCellAt(0, x), (Drawn{text, look.Attrs, look.Pair})) << "column " << x + 1;
  }
  EXPECT_EQ(WideCellAt(24, 79), (Drawn{L"Z", 0, LookFor(0x17, palette_).Pair}));
  EXPECT_EQ(RowText(24, 0, 3), "a  ");
}

TEST_F(RenderTest, ColourPairsHoldTheirColours) {
  const struct {
    const char* Terminal;
    Palette Expected;
    short PairZeroForeground, PairZeroBackground;  // -1: the terminal's own
  } terminals[] = {
      {"xterm-256color", {ColourMode::kSixteen, 1}, -1, -1},
      {"xterm", {ColourMode::kEight, 0}, COLOR_BLACK, COLOR_BLACK},
      {"vt100", {ColourMode::kNone, 0}, 0, 0},
  };
  for (const auto& t : terminals) {
    SCOPED_TRACE(t.Terminal);
    Open(t.Terminal);
    EXPECT_EQ(palette_, t.Expected);
    if (t.Expected.Mode == ColourMode::kNone) continue;
    // Each pair is set when its attribute is first drawn.
    ScreenCells cells{};
    for (int attr = 0; attr < 256; ++attr) cells[static_cast<size_t>(attr)] = Cell{'A', static_cast<uint8_t>(attr)};
    Present(cells);
    for (int attr = 0; attr < 256; ++attr) {
      const CursesLook look = LookFor(static_cast<uint8_t>(attr), palette_);
      const PairColours pc = ColoursOfPair(look.Pair, palette_).value();
      short foreground = -2, background = -2;
      ASSERT_EQ(pair_content(look.Pair, &foreground, &background), OK);
      EXPECT_EQ(foreground, CursesColour(pc.Foreground)) << "attribute " << attr;
      EXPECT_EQ(background, CursesColour(pc.Background)) << "attribute " << attr;
    }
    short foreground = -2, background = -2;
    ASSERT_EQ(pair_content(0, &foreground, &background), OK);
    EXPECT_EQ(foreground, t.PairZeroForeground);
    EXPECT_EQ(background, t.PairZeroBackground);
  }
}

TEST_F(RenderTest, WithoutUnicodeBoxesUseLineDrawingAndTheRestIsAscii) {
  Open("xterm", false);
  ScreenCells cells{};
  for (const PlacedCell& p : kSampleCells) At(cells, p.Column, p.Row) = p.Value;
  At(cells, 9, 1) = Cell{27, 0x07};  // ESC as data: a glyph, never the byte
  Present(cells);

  const chtype kShown = A_CHARTEXT | A_ALTCHARSET;
  const std::pair<int, chtype> expected[] = {
      {0, 'A'}, {1, '?'}, {2, ACS_HLINE}, {3, ' '}, {4, '?'}, {5, ACS_BOARD}, {6, ' '},
      {7, ACS_ULCORNER}, {8, ACS_LARROW}, {79, ACS_BLOCK}};
  for (const auto& [x, ch] : expected) {
    EXPECT_EQ(mvwinch(stdscr, 0, x) & kShown, ch & kShown) << "column " << x + 1;
  }
  const chtype blue = mvwinch(stdscr, 0, 1);
  EXPECT_EQ(static_cast<short>(PAIR_NUMBER(blue)), LookFor(0x1F, palette_).Pair);
  EXPECT_EQ(blue & A_BOLD, static_cast<chtype>(A_BOLD)) << "bright white with 8 colours is bold";
}

// The editor's attributes as each kind of terminal draws them: the grid's
// text (7), changed bytes (15), the cursor in the edit column (0x78) and in
// the other two columns (1, or 9 when changed); and the same four on a byte
// that differs from the compared file (0x47, 0x4F, 0x41, 0x49).
TEST_F(RenderTest, TheEditorsAttributesOnColourMonochromeAndNoColour) {
  const unsigned kBold = A_BOLD, kReverse = A_REVERSE, kUnderline = A_UNDERLINE;
  const unsigned kMarked = kReverse | kUnderline;
  constexpr int kCount = 9;
  struct Case {
    const char* Terminal;
    const char* NoColour;  // NO_COLOR's value, or nullptr to leave it unset
    ColourMode Mode;
    unsigned Attrs[kCount];
  };
  // What every terminal without colour shows, NO_COLOR's among them.
  const unsigned kWithoutColour[kCount] = {0,       kBold,           kReverse | kBold, kUnderline, kUnderline | kBold,
                                           kMarked, kMarked | kBold, kMarked,          kMarked | kBold};
  const Case cases[] = {
      {"xterm-256color", nullptr, ColourMode::kSixteen, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"xterm-256color", "", ColourMode::kSixteen, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"xterm", nullptr, ColourMode::kEight, {0, kBold, kBold, 0, kBold, 0, kBold, 0, kBold}},
      {"vt100", nullptr, ColourMode::kNone, {}},
      {"xterm-256color", "1", ColourMode::kNone, {}},
      {"xterm", "yes", ColourMode::kNone, {}},
  };
  const uint8_t attrs[kCount] = {0x07, 0x0F, 0x78, 0x01, 0x09, 0x47, 0x4F, 0x41, 0x49};
  const char* saved = std::getenv("NO_COLOR");
  const std::string savedValue = saved != nullptr ? saved : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Terminal) + ", NO_COLOR " + (c.NoColour != nullptr ? "'" + std::string(c.NoColour) + "'" : "unset"));
    if (c.NoColour != nullptr) {
      ::setenv("NO_COLOR", c.NoColour, 1);
    } else {
      ::unsetenv("NO_COLOR");
    }
    Open(c.Terminal);
    EXPECT_EQ(palette_.Mode, c.Mode);
    ScreenCells cells{};
    for (int k = 0; k < kCount; ++k) At(cells, 10 + k, 7) = Cell{'4', attrs[k]};
    const std::string sent = SentBy([&] { Present(cells); });
    for (int k = 0; k < kCount; ++k) {
      const Drawn drawn = WideCellAt(6, 9 + k);
      const unsigned expected = c.Mode == ColourMode::kNone ? kWithoutColour[k] : c.Attrs[k];
      EXPECT_EQ(drawn.Attrs, expected) << "attribute " << int{attrs[k]};
      EXPECT_EQ(drawn.Pair, LookFor(attrs[k], palette_).Pair) << "attribute " << int{attrs[k]};
    }
    EXPECT_EQ(SendsColour(sent), c.Mode != ColourMode::kNone);
  }
  if (saved != nullptr) {
    ::setenv("NO_COLOR", savedValue.c_str(), 1);
  } else {
    ::unsetenv("NO_COLOR");
  }
}

TEST_F(RenderTest, OnlyTheCellsThatChangedAreHandedToCurses) {
  Open("xterm-256color");
  ScreenCells cells = MarkedScreen(0x07);
  Present(cells);
  EXPECT_EQ(view_->CellsDrawnLastTime(), kScreenWidth * kScreenHeight);

  At(cells, 5, 10) = Cell{'X', 0x78};
  At(cells, 6, 10) = Cell{'Y', 0x01};
  At(cells, 70, 24) = Cell{'Z', 0x0F};
  const std::string sent = SentBy([&] { Present(cells, (RowMarks{1} << 9) | (RowMarks{1} << 23)); });
  EXPECT_EQ(view_->CellsDrawnLastTime(), 3);
  ExpectWindowShows(cells, palette_);
  EXPECT_LT(sent.size(), 80u) << "three cells in two runs, not their rows";

  Present(cells);  // every row marked, none changed
  EXPECT_EQ(view_->CellsDrawnLastTime(), 0);
}

// Over a network each write is a packet of its own.
TEST(RenderWrites, EachPresentReachesTheTerminalInOneWrite) {
  CursesPipeScreen screen("xterm-256color", CursesPipeScreen::Output::kWritesApart);
  resizeterm(kScreenHeight, kScreenWidth);
  CursesView view(stdscr, screen.InputFd(), true, StartColours());
  ScreenCells cells = MarkedScreen(0x07);
  view.Present(cells, kAllRows, 1, 1);
  screen.Writes();
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // Changes far apart on several rows, each run reached by a cursor move.
    for (int row : {3, 9, 17, 24}) At(cells, 5 + 20 * step, row) = Cell{static_cast<uint8_t>('0' + step), 0x78};
    view.Present(cells, kAllRows, 70, 25 - step);
    EXPECT_EQ(screen.Writes().size(), 1u);
  }
}

// A question drops every key already typed by looking until nothing is left: an
// Alt-x, which gives no key, must not hide the key typed after it.
TEST_F(RenderTest, ALookAtTypedKeysPassesOverWhatGivesNoKey) {
  Open("xterm-256color");
  screen_->Type("\x1bxy");
  EXPECT_EQ(view_->ReadKey(0), (PcKey{'y', 0}));
  EXPECT_EQ(view_->ReadKey(0), std::nullopt);
}

// While only the notice shows, a key would act on a screen nobody can see:
// every key but the break (Ctrl-C) is dropped until the screen is back.
TEST_F(RenderTest, TooSmallShowsTheNoticeDropsKeysAndComesBackExactly) {
  Open("xterm-256color");
  ScreenCells cells = MarkedScreen(0x07);
  Present(cells, kAllRows, 3, 3);

  const struct {
    int lines, columns;
    std::vector<std::string> notice;  // its rows, from the top
  } sizes[] = {
      {24, 80, {"Quorlin needs a terminal of at least 80 x 25; this one is 80 x 24."}},
      {25, 79, {"Quorlin needs a terminal of at least 80 x 25; this one is 79 x 25."}},
      {10, 30, {"Quorlin needs a terminal of at", "this one is 30 x 10."}},
  };
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.lines));
    Resize(size.lines, size.columns);
    const auto shows = [&] {
      for (size_t row = 0; row < size.notice.size(); ++row) {
        EXPECT_EQ(RowText(static_cast<int>(row), 0, size.columns),
                  size.notice[row] + std::string(static_cast<size_t>(size.columns) - size.notice[row].size(), ' '));
      }
      EXPECT_EQ(RowText(static_cast<int>(size.notice.size()), 0, size.columns),
                std::string(static_cast<size_t>(size.columns), ' '));
    };
    shows();
    EXPECT_EQ(WideCellAt(0, 0).Pair, LookFor(0x07, palette_).Pair) << "the notice is light grey on black";
    // A character, an arrow key and Alt-1 (F1) give nothing; the break still comes through.
    screen_->Type("k\x1b[A\x1b" "1");
    EXPECT_EQ(view_->ReadKey(0), std::nullopt);
    screen_->Type("k\x03");
    EXPECT_EQ(view_->ReadKey(2000), (Plain(kKeyBreak))) << "the break is not dropped";
    // The program goes on presenting meanwhile, marking only what it changed.
    At(cells, 10, size.lines) = Cell{static_cast<uint8_t>('0' + size.columns % 10), 0x1E};
    Present(cells, RowMarks{1} << (size.lines - 1), 3, 3);
    shows();
  }

  const std::string sent = SentBy([&] { Resize(30, 100); });
  EXPECT_EQ(getcury(stdscr), 2);
  EXPECT_EQ(getcurx(stdscr), 2);
  ExpectWindowShows(cells, palette_);
  ExpectWholeScreenIn(sent);
  EXPECT_EQ(RowText(0, 80, 20), std::string(20, ' ')) << "right of the screen is blank";
  EXPECT_EQ(RowText(25, 0, 100), std::string(100, ' '));
  EXPECT_EQ(WideCellAt(25, 0).Pair, LookFor(0x07, palette_).Pair) << "below the screen is black";
  screen_->Type("k");
  EXPECT_EQ(view_->ReadKey(2000), (PcKey{'k', 0})) << "keys arrive again";
}

TEST_F(RenderTest, EveryResizeSendsTheWholeScreenAgain) {
  Open("xterm-256color");
  const ScreenCells cells = MarkedScreen(0x17);
  Present(cells);
  const std::string sent = SentBy([&] { Resize(40, 120); });
  ExpectWholeScreenIn(sent);
  ExpectWindowShows(cells, palette_);
}

TEST_F(RenderTest, AfterTheAlternateScreenComesBackAllOfItIsSent) {
  Open("xterm-256color");
  ScreenCells cells = MarkedScreen(0x07);
  Present(cells);
  const std::string enterAlternate = test::TerminfoString("smcup");
  ASSERT_FALSE(enterAlternate.empty());
  endwin();  // as for a stop signal: the shell's screen is shown meanwhile
  At(cells, 1, 1) = Cell{'!', 0x0F};
  const std::string sent = SentBy([&] { Present(cells, RowMarks{1}); });
  EXPECT_NE(sent.find(enterAlternate), std::string::npos);
  ExpectWholeScreenIn(sent);
  ExpectWindowShows(cells, palette_);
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
  terminal->Present(cells, kAllRows, 1, 2);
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
  // Ctrl-C, Ctrl-Z, Ctrl-S, Ctrl-Q and Ctrl-R would be taken by the line
  // discipline (signals, flow control, reprint) unless the terminal is raw.
  const TerminfoStrings xterm = XtermStrings();
  ASSERT_FALSE(xterm.F1.empty() || xterm.CtrlHome.empty() || xterm.PgDn.empty());
  const ChildRun run =
      RunOnPseudoTerminal(ChildPlan::kReadKeys,
                          xterm.F1 + "\x03\x1a\x13\x11\x0e\x12" + xterm.CtrlHome + xterm.PgDn + "\xc3\xa9\xe9" + "q");
  ASSERT_TRUE(WIFEXITED(run.Status)) << run.Status;
  // e-acute in UTF-8 gives its code-page-437 code; a Latin-1 byte gives nothing.
  EXPECT_NE(run.Output.find("KEY 0 59;KEY 3 0;KEY 26 0;KEY 19 0;KEY 17 0;KEY 14 0;KEY 18 0;KEY 0 119;KEY 0 81;KEY 130 0;"),
            std::string::npos)
      << AfterScreen(run);
  ExpectModesBack(run);
}

}  // namespace
}  // namespace quor
