// SPDX-License-Identifier: MIT
#pragma once
// How a cell's code and attribute byte become what curses draws: pure mappings,
// so that they can be checked without a terminal.
#include <cstdint>
#include <optional>

namespace quor {

// What the terminal can do with colour.
enum class ColourMode {
  kNone,     // no colour: reverse video and bold only
  kEight,    // 8 colours; a bright foreground becomes bold
  kSixteen,  // 16 foreground colours given directly
};

// The colour pairs each mode needs for the PC's colours.
constexpr int kPairsForEight = 64;
constexpr int kPairsForSixteen = 128;

ColourMode ColourModeFor(bool hasColours, int colours, int colourPairs);

// Where the PC colours sit among the terminal's colour pairs. curses goes back
// to pair 0 after every refresh, which costs one short reset only while pair 0
// is the terminal's own colours; so where there is a pair to spare, every PC
// colour pair gets a number of its own from 1 up and pair 0 is never drawn.
// Otherwise the pairs start at 0, and pair 0 is black on black.
struct Palette {
  ColourMode Mode = ColourMode::kNone;
  int FirstPair = 0;
  bool operator==(const Palette&) const = default;
};

Palette PaletteFor(ColourMode mode, int colourPairs);

// A curses colour number for a PC colour index (0..15: black, blue, green,
// cyan, red, magenta, brown, light grey, then the bright ones).
short CursesColour(int pcColour);

// The colour pair and video attributes of an attribute byte.
struct CursesLook {
  short Pair = 0;
  unsigned Attrs = 0;  // an attr_t: A_BOLD, A_REVERSE, A_UNDERLINE or nothing
  bool operator==(const CursesLook&) const = default;
};

CursesLook LookFor(uint8_t attr, const Palette& palette);

// The PC colours (foreground, background) that a pair of this palette shows;
// nothing for a pair it does not use, such as the terminal's own pair 0.
struct PairColours {
  int Foreground = 7;
  int Background = 0;
  bool operator==(const PairColours&) const = default;
};
std::optional<PairColours> ColoursOfPair(int pair, const Palette& palette);

// The glyph of a code where the locale cannot show Unicode: printable ASCII as
// it is, a curses line-drawing character (named by its acs_map letter, as in
// NCURSES_ACS) where one looks alike, '?' for the rest.
struct FallbackGlyph {
  char Ch = '?';
  bool Acs = false;  // Ch is an acs_map letter, not a plain character
  bool operator==(const FallbackGlyph&) const = default;
};
FallbackGlyph FallbackGlyphFor(uint8_t code);

// Starts the colours of the current curses screen and gives the palette they
// allow: none when NO_COLOR is set and not empty. The pairs themselves are set
// by InitPair, each before its first use: setting all of them at once was a
// tenth of the start-up's work.
Palette StartColours();
void InitPair(short pair, const Palette& palette);

}  // namespace quor
